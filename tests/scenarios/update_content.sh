#!/bin/sh
# Builds the content of an update: version 1 of the sample is what the client ships (OUT/app), and
# version 2, whose version text differs, is what the content server offers (OUT/server).
# usage: update_content.sh VELK_CONTENT SAMPLE OUT
set -eu
content_tool=$1
sample=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
cp -r "$sample" "$out/source"
"$content_tool" "$out/source" "$out/build" 1 >/dev/null
cp -r "$out/build/app" "$out/app-1"
sed -i 's/content 1"/content 2"/' "$out/source/scripts/Define/Version.lua"
grep -q 'content 2"' "$out/source/scripts/Define/Version.lua"
"$content_tool" "$out/source" "$out/build" 2 >/dev/null
mkdir -p "$out/client"
mv "$out/app-1" "$out/client/app"
mv "$out/build/server" "$out/client/server"
