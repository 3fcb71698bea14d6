#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks every file a desktop looks
# for: the programs, the menu entry, the icons at each size, the metainfo and
# the MIME type, with the freedesktop validators; the manual pages and the
# package's documents; that the form font resolves to the family asked for
# with only the fonts the package depends on; and, in a hardened build, the
# marks Debian's hardening flags leave in the programs; and that every place
# that states the version states the project's. Exits 77 (skipped) with a
# message where a tool or a font package is not installed.
set -euo pipefail
cmake=$1 build=$2 id=$3 with_cli=$4 form_font_check=$5 font_packages=$6 hardened=$7 version=$8

for tool in desktop-file-validate appstreamcli update-mime-database identify fc-match dpkg-query readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed; run tools/setup" >&2
    exit 77
  fi
done

prefix=$(mktemp -d) scratch=$(mktemp -d)
trap 'rm -rf "$prefix" "$scratch"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
has() { [ -f "$prefix/$1" ] || fail "$1 is not installed"; }

has bin/bitloom
[ -x "$prefix/bin/bitloom" ] || fail "bin/bitloom cannot be run"
programs=(bin/bitloom)
if [ "$with_cli" = 1 ]; then
  has bin/bitloom-cli
  programs+=(bin/bitloom-cli)
fi

# Debian wants manual pages and the changelog compressed, and a copyright file
# in the machine-readable format.
for page in bitloom bitloom-cli; do
  has "share/man/man1/$page.1.gz"
  gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "share/man/man1/$page.1.gz is not gzip"
done
has share/doc/bitloom/changelog.gz
top=$(zcat "$prefix/share/doc/bitloom/changelog.gz" | head -n 1)
[[ "$top" == "bitloom ($version) "* ]] || fail "the changelog does not begin with $version: $top"
has share/doc/bitloom/copyright
head -n 1 "$prefix/share/doc/bitloom/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"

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

# The installed programs run, and every text that states the version states
# the project's; nothing is left unconfigured.
said=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/bitloom" --version)
[ "$said" = "bitloom $version" ] || fail "bin/bitloom --version said: $said"
if [ "$with_cli" = 1 ]; then
  said=$("$prefix/bin/bitloom-cli" --version)
  [ "$said" = "bitloom-cli $version" ] || fail "bin/bitloom-cli --version said: $said"
fi
for page in bitloom bitloom-cli; do
  th=$(zcat "$prefix/share/man/man1/$page.1.gz" | head -n 1)
  [[ "$th" == *" \"Bitloom $version\" "* ]] || fail "$page.1 is headed: $th"
done
newest=$(grep -o -m 1 '<release version="[^"]*"' "$prefix/$metainfo")
[ "$newest" = "<release version=\"$version\"" ] || fail "the metainfo's newest release is: $newest"
left=$({
  grep -rlIE '@[A-Z_]+@' "$prefix"
  find "$prefix" -name '*.gz' -exec sh -c 'zcat "$1" | grep -qE "@[A-Z_]+@" && echo "$1"' _ {} \;
} || true)
[ -z "$left" ] || fail "not configured: $left"

# The form font on a minimal system: only the fonts of the packages the package
# depends on, and DejaVu in any case: fontconfig brings it to a minimal Debian,
# and it is the wider sans the windows fall back to when the form font is
# missing. fontconfig and Qt must both give the family the forms ask for.
fonts=$scratch/fonts.conf
{
  echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
  for package in ${font_packages//;/ }; do
    files=$(dpkg-query -L "$package" 2>/dev/null | grep -E '\.(ttf|otf)$') || {
      echo "SKIPPED: the font package $package is not installed; run tools/setup" >&2
      exit 77
    }
    sed 's|/[^/]*$||' <<<"$files" | sort -u | sed 's|.*|<dir>&</dir>|'
  done
  [ ! -d /usr/share/fonts/truetype/dejavu ] || echo '<dir>/usr/share/fonts/truetype/dejavu</dir>'
  echo "<cachedir>$scratch/cache</cachedir>"
  echo '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>'
} >"$fonts"
alone() { env HOME="$scratch" XDG_CONFIG_HOME="$scratch" XDG_DATA_HOME="$scratch" FONTCONFIG_FILE="$fonts" "$@"; }
families=$(alone QT_QPA_PLATFORM=offscreen "$form_font_check") || fail "the form font check failed: $families"
asked=$(sed -n 1p <<<"$families") resolved=$(sed -n 2p <<<"$families")
[ -n "$asked" ] || fail "the form font check printed nothing"
matched=$(alone fc-match -f '%{family[0]}' "$asked")
[ "$matched" = "$asked" ] || fail "with the package's fonts, fontconfig gives $matched for $asked"
[ "$resolved" = "$asked" ] || fail "with the package's fonts, the windows get $resolved for $asked"

# Debian's hardening flags leave their marks: position-independent, relocations
# read-only and bound at start, stack canaries, checked copies of the C functions.
if [ "$hardened" = 1 ]; then
  for program in "${programs[@]}"; do
    elf=$(readelf -W --file-header --program-headers --dynamic --dyn-syms "$prefix/$program")
    grep -Eq 'Type: +DYN' <<<"$elf" || fail "$program is not position-independent"
    grep -q GNU_RELRO <<<"$elf" || fail "$program has no read-only relocations"
    grep -q BIND_NOW <<<"$elf" || fail "$program does not bind its symbols at start"
    grep -q __stack_chk_fail <<<"$elf" || fail "$program has no stack protector"
    grep -Eq '__[a-z0-9_]+_chk@' <<<"$elf" || fail "$program uses no checked C functions (_FORTIFY_SOURCE)"
  done
fi

echo "install tree in order: $(cd "$prefix" && find . -type f | wc -l) files"
