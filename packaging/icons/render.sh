#!/bin/sh
# Renders lumora.svg into the hicolor PNG sizes beside it.
# Needs gm (graphicsmagick); run from anywhere: sh packaging/icons/render.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 32 48 64 128 256; do
  gm convert -background none -density 288 "$here/lumora.svg" -resize "${size}x${size}" \
    "PNG32:$here/lumora-$size.png"
done
