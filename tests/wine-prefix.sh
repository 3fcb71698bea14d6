#!/bin/sh
# Makes the Wine prefix the Windows tests run in, and returns only once it is
# wholly up. wineboot returns while the prefix's own services are still
# settling, and a program started then can fail to start inside Wine (an
# internal error of Wine's, not of the program): waiting for the server to
# finish leaves the first test a prefix at rest.
set -eu
wine=$1
wineserver=$2
"$wine" wineboot --init
"$wineserver" -w
