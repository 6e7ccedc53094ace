#!/usr/bin/env bash
# Makes the benchmark's inputs in DIR (default: $WORK or /dev/shm/lumetra-compare), reproducibly:
#   photo.jpg   6000 x 4000 (24 MP), JPEG quality 90, 4:2:0: a diagonal two-colour gradient, a soft radial
#               light and fine Gaussian grain (ImageMagick, fixed seed), so the encoder sees photo-like detail
#   Example/Logos/bench-logo.png  600 x 300 logo with a soft-edged alpha channel
#   logo70.png  the same logo with its alpha at 70 %, for the tools that cannot change opacity on the fly
set -euo pipefail
DIR=${1:-${WORK:-/dev/shm/lumetra-compare}}
mkdir -p "$DIR/Example/Logos"
cd "$DIR"
FONT_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
if [[ ! -s photo.jpg ]]; then
  convert -seed 4242 -size 6000x4000 gradient:'#24476b-#d9a25f' -rotate 0 \
    \( -size 6000x4000 radial-gradient:'#ffffff-#303030' \) -compose soft-light -composite \
    -attenuate 0.6 +noise Gaussian \
    -sampling-factor 2x2 -quality 90 photo.jpg
fi
if [[ ! -s Example/Logos/bench-logo.png ]]; then
  convert -size 600x300 xc:none -fill '#1d6fb8' -draw 'roundrectangle 10,10 590,290 40,40' \
    -fill white -font "$FONT_BOLD" -pointsize 110 -gravity center -annotate +0+0 'LOGO' \
    \( +clone -alpha extract -blur 0x4 \) -alpha off -compose copy-opacity -composite \
    Example/Logos/bench-logo.png
fi
if [[ ! -s logo70.png ]]; then
  convert Example/Logos/bench-logo.png -channel A -evaluate multiply 0.7 +channel logo70.png
fi
