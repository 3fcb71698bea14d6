#!/bin/sh
# Makes the Wine prefix the Windows tests run in, and returns only once it is
# wholly up. wineboot returns while the prefix's own services are still
# settling, and a program started then can fail to start inside Wine (an
# internal error of Wine's, not of the program): waiting for the server to
# finish leaves the first test a prefix at rest.
#
# Wine installed without its own fonts (fonts-wine would hide Cyrillic behind
# a Latin-only bitmap font) knows none of the Windows faces the windows and
# Qt ask for: it takes a font of its own choosing, serif for Latin and another
# for Cyrillic. The test prefix names Debian's fonts in their place, for the
# tests only: Arial (the About window's title) by its metric twin Liberation
# Sans, MS Sans Serif (the forms' face) by Liberation Sans too, whose widths
# keep the captions inside their places as Microsoft Sans Serif does (DejaVu
# Sans runs wider and cuts them), and Tahoma (Wine's face for menus and tool
# tips) by DejaVu Sans.
set -eu
wine=$1
wineserver=$2
"$wine" wineboot --init
replacements='HKCU\Software\Wine\Fonts\Replacements'
"$wine" reg add "$replacements" /v "Arial" /t REG_SZ /d "Liberation Sans" /f
"$wine" reg add "$replacements" /v "MS Sans Serif" /t REG_SZ /d "Liberation Sans" /f
"$wine" reg add "$replacements" /v "Tahoma" /t REG_SZ /d "DejaVu Sans" /f
"$wineserver" -w
