#!/bin/sh
# Makes the zip's sample dump and catalogue with the Windows build of the
# sample maker, run under Wine: the catalogue's Cyrillic names and its
# Windows-1251 descriptions are then written by the code that runs on Windows.
# The folder OUT appears whole or not at all.
#   make-sample.sh OUT WINE WINESERVER MKSAMPLE.exe   (WINEPREFIX from the caller)
set -eu
out=$1
wine=$2
wineserver=$3
mksample=$4
rm -rf "$out.part"
mkdir -p "$out.part"
# The prefix may not exist yet on a fresh build; wineboot makes it and does
# nothing when it is there.
"$wine" wineboot --init
"$wine" "$mksample" "Z:$out.part"
"$wineserver" -w
test -s "$out.part/sample.bin"
test -d "$out.part/menu"
rm -rf "$out"
mv "$out.part" "$out"
