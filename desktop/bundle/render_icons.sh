#!/usr/bin/env bash
# Renders the program's icon from icons/icon.svg into the PNG sizes kept beside it (the window's
# icons and the ones installed for the desktop). Run after a change of the drawing and commit the
# PNGs; the build only reads them. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 32 128 256; do
  name=${size}x${size}.png
  [[ $size == 256 ]] && name=128x128@2x.png
  rsvg-convert --width "$size" --height "$size" icon.svg --output "$name"
done
