#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks every file a desktop looks
# for: the programs, the menu entry, the icons at each size, the metainfo and
# the MIME type, with the freedesktop validators. Exits 77 (skipped) with a
# message where a validator is not installed.
set -euo pipefail
cmake=$1 build=$2 id=$3 with_cli=$4 source=$5

for tool in desktop-file-validate appstreamcli update-mime-database identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed; run tools/setup" >&2
    exit 77
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
has() { [ -f "$prefix/$1" ] || fail "$1 is not installed"; }

has bin/bitloom
[ -x "$prefix/bin/bitloom" ] || fail "bin/bitloom cannot be run"
if [ "$with_cli" = 1 ]; then has bin/bitloom-cli; fi
if [ -f "$source/docs/bitloom-cli.1" ]; then has share/man/man1/bitloom-cli.1; fi

desktop=share/applications/$id.desktop
metainfo=share/metainfo/$id.metainfo.xml
has "$desktop"
has "$metainfo"
has "share/mime/packages/$id.xml"
has "share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 24 32 48 64 128 256; do
  icon=share/icons/hicolor/${size}x${size}/apps/$id.png
  has "$icon"
  got=$(identify -format '%wx%h %[channels]' "$prefix/$icon")
  [ "$got" = "${size}x${size} srgba" ] || fail "$icon is $got, not ${size}x${size} with transparency"
done

# The validators: any remark from desktop-file-validate counts.
remarks=$(desktop-file-validate "$prefix/$desktop" 2>&1) || fail "desktop-file-validate: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
appstreamcli validate --no-net "$prefix/$metainfo" >/dev/null 2>&1 ||
  fail "appstreamcli: $(appstreamcli validate --no-net "$prefix/$metainfo" 2>&1)"

# One id everywhere, and the menu entry starts the installed program with the file.
grep -qx "Icon=$id" "$prefix/$desktop" || fail "the menu entry's icon is not $id"
grep -qx "Exec=bitloom %f" "$prefix/$desktop" || fail "the menu entry does not pass the file"
grep -q "<id>$id</id>" "$prefix/$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/$metainfo" ||
  fail "the metainfo does not launch $id.desktop"

# The MIME database built from our package alone knows *.bif, and the menu entry takes it.
update-mime-database "$prefix/share/mime" 2>/dev/null
type=$(awk -F: '$3 == "*.bif" { print $2 }' "$prefix/share/mime/globs2")
[ -n "$type" ] || fail "*.bif has no MIME type"
grep -q "^MimeType=.*$type;" "$prefix/$desktop" || fail "the menu entry does not open $type"
grep -q '^MimeType=.*application/octet-stream;' "$prefix/$desktop" || fail ".bin dumps are not offered"

# The installed program runs.
version=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/bitloom" --version)
[ "$version" = "bitloom 4.02" ] || fail "bin/bitloom --version said: $version"
echo "install tree in order: $(cd "$prefix" && find . -type f | wc -l) files"
