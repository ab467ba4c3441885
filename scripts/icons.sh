#!/usr/bin/env bash
# Redraws the icon's PNG sizes from its SVG (needs rsvg-convert, Debian's
# librsvg2-bin). The PNGs are committed, so building does not need it.
set -euo pipefail
cd "$(dirname "$0")/../data/icons/hicolor"
svg=scalable/apps/org.raffolo.Raffolo.svg
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "${size}x${size}/apps/org.raffolo.Raffolo.png"
done
