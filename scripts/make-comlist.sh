#!/bin/sh
# Regenerates data/comlist.sys (CP932, CR LF) from its UTF-8 source scripts/comlist.txt.
set -eu
cd "$(dirname "$0")/.."
sed 's/$/\r/' scripts/comlist.txt | iconv -f UTF-8 -t CP932 > data/comlist.sys
