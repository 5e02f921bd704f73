#!/usr/bin/env bash
# Draws the program's icon with ImageMagick and writes resources/vestrel.ico (16, 32 and 48
# pixels): a report page with text lines on a blue square, a red mark on the first line.
# The output is committed; run this again only to change the icon.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drawn at 192 pixels and scaled down for each size, so that every size has the same shape.
convert -size 192x192 xc:none \
  -fill '#2f5fa8' -draw 'roundrectangle 8,8 183,183 28,28' \
  -fill white -draw 'rectangle 44,28 148,164' \
  -fill '#2f5fa8' \
  -draw 'rectangle 60,52 132,62' -draw 'rectangle 60,78 132,88' \
  -draw 'rectangle 60,104 132,114' -draw 'rectangle 60,130 112,140' \
  -fill '#d42a2a' -draw 'rectangle 56,66 136,72' \
  "$work/master.png"

for size in 16 32 48; do
  convert "$work/master.png" -filter Lanczos -resize "${size}x${size}" \
    -define png:exclude-chunks=date,time "$work/icon-$size.png"
done
convert "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png" resources/vestrel.ico
echo "wrote resources/vestrel.ico"
