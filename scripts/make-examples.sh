#!/usr/bin/env bash
# Makes the bundled example photos and the program's picture folders (logo, texture, pattern frame) with
# ImageMagick and exiftool. Deterministic (fixed seeds), so running it again gives the same pictures.
# The results are checked in; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/.."
photos=examples/photos
mkdir -p "$photos" data/Example/Logos data/Texture data/Pattern

# Photo-like pictures: smooth gradients, soft shapes and fine grain.
make_photo() {  # name size seed colours...
  local name=$1 size=$2 seed=$3 from=$4 to=$5 sun=$6
  convert -seed "$seed" -size "$size" gradient:"$from"-"$to" \
    \( -size "$size" xc:none -fill "$sun" -draw "circle 700,250 760,250" -blur 0x18 \) -composite \
    \( -size "$size" plasma:fractal -blur 0x6 -colorspace gray -auto-level \) \
    -compose softlight -composite \
    -attenuate 0.25 +noise gaussian -quality 88 -sampling-factor 2x2 -strip "$photos/$name"
}
make_photo lake.jpg 1200x800 11 '#1d4e89' '#7fb7be' '#fff4c2'
make_photo dunes.jpg 1200x800 12 '#f2c57c' '#8c4a2f' '#ffffff'
make_photo forest.jpg 800x1200 13 '#0b3d2e' '#a3c9a8' '#fffbe0'

exiftool -q -overwrite_original -Make="Lumetra" -Model="Example Camera X1" -Artist="Lumetra Studio" \
  -Copyright="Example photos, CC0" -ExposureTime=0.004 -FNumber=8 -ISO=200 -FocalLength=35 \
  -DateTimeOriginal="2024:06:21 18:42:07" -DateTime="2024:06:21 18:42:07" "$photos/lake.jpg"
exiftool -q -overwrite_original -Make="Lumetra" -Model="Example Camera X1" -ExposureTime=0.3 -FNumber=11 \
  -ISO=100 -FocalLength=50 -DateTimeOriginal="2024:09:02 07:15:30" -DateTime="2024:09:02 07:15:30" \
  "$photos/dunes.jpg"
exiftool -q -overwrite_original -Make="Lumetra" -Model="Example Camera Z7" -ExposureTime=0.0166666 \
  -FNumber=2.8 -ISO=800 -FocalLength=24 -DateTimeOriginal="2025:01:12 12:00:00" \
  -DateTime="2025:01:12 12:00:00" "$photos/forest.jpg"

# A logo with soft transparent edges.
convert -size 360x140 xc:none -fill '#ffffffee' -stroke '#1d4e89' -strokewidth 6 \
  -draw "roundrectangle 8,8 352,132 24,24" -fill '#1d4e89' -stroke none \
  -draw "circle 70,70 70,30" -fill white -draw "polygon 52,90 70,45 88,90" \
  -fill '#1d4e89' -font DejaVu-Sans-Bold -pointsize 44 -annotate +120+86 'Lumetra' \
  -strip data/Example/Logos/lumetra-logo.png

# A paper texture and a pattern frame (opaque border, transparent middle).
convert -seed 21 -size 256x256 plasma:'#efe6d2'-'#d8c9a8' -blur 0x1 -attenuate 0.3 +noise gaussian \
  -quality 90 -strip data/Texture/paper.jpg
convert -size 600x400 xc:none -fill '#5a3a1a' -draw "rectangle 0,0 599,399" \
  -fill '#c8a165' -draw "rectangle 10,10 589,389" -fill '#5a3a1a' -draw "rectangle 24,24 575,375" \
  -alpha set -region 552x352+24+24 -alpha transparent +region -strip data/Pattern/wood-frame.png
ls -l "$photos" data/*/ data/Example/Logos
