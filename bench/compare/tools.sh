#!/usr/bin/env bash
# The jobs as each tool does them: tools.sh TOOL ARGS... runs TOOL_job ARGS (run.sh times these runs).
# Needs INPUTS (make_inputs.sh's folder); lumetra also LUMETRA, DESIGNS and OUTDIR.
# The equivalents are as close as each tool's command line allows; the differences are listed in
# docs/benchmarks.md.

FONT_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
FONT_REG=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
COPY_TEXT='© 2026 Lumetra Bench'
TILE_TEXT='LUMETRA PREVIEW'
# Scratch files of the multi-step tools, per process.
SCRATCH=${SCRATCH:-/dev/shm/lumetra-compare/scratch}

# The floor: libjpeg-turbo decode and encode of the photo alone.
floor_job() { djpeg "$1" | cjpeg -quality 90 >"$2"; }

lumetra_job() {  # JOB JOBS IN... (output folder $OUTDIR)
  local job=$1 jobs=$2; shift 2
  "$LUMETRA" run --project "$DESIGNS/job-$job.wtl" -o "$OUTDIR" --jobs "$jobs" --quality 90 \
    --on-clash overwrite --program-folder "$INPUTS" "$@" >/dev/null 2>&1
}

# ImageMagick: text and blurred shadow drawn on a transparent layer, logo alpha scaled on the fly.
im_job() {  # JOB IN OUT
  local resize=()
  [[ $1 == c ]] && resize=(-resize 2048x2048)
  case $1 in
    a|c)
      convert "$2" \
        \( -size 1900x240 xc:none -font "$FONT_BOLD" -pointsize 128 \
           -fill black -annotate +13+173 "$COPY_TEXT" -blur 0x3 \
           -fill white -annotate +10+170 "$COPY_TEXT" \) \
        -gravity southeast -geometry +1200+240 -compose over -composite \
        \( "$INPUTS/Example/Logos/bench-logo.png" -channel A -evaluate multiply 0.7 +channel \) \
        -gravity northwest -geometry +300+200 -composite \
        "${resize[@]}" -quality 90 "$3" ;;
    b)
      convert -size 1700x1000 xc:none -font "$FONT_REG" -pointsize 160 -fill 'rgba(255,255,255,0.4)' \
        -gravity center -annotate 30x30+0+0 "$TILE_TEXT" -write mpr:tile +delete \
        "$2" \( -clone 0 -fill mpr:tile -draw 'color 0,0 reset' \) -compose over -composite \
        -quality 90 "$3" ;;
  esac
}

# GraphicsMagick: no sub-image stacks, so the shadow is a hard offset copy and the logo comes pre-faded.
gm_job() {  # JOB IN OUT
  local resize=()
  [[ $1 == c ]] && resize=(-resize 2048x2048)
  case $1 in
    a|c)
      gm convert "$2" -font "$FONT_BOLD" -pointsize 128 \
        -fill black -draw "text 3003,3763 '$COPY_TEXT'" -fill white -draw "text 3000,3760 '$COPY_TEXT'" \
        -draw "image Over 300,200 0,0 '$INPUTS/logo70.png'" "${resize[@]}" -quality 90 "$3" ;;
    b)
      mkdir -p "$SCRATCH"
      local tile="$SCRATCH/gm-tile-$$.png"
      gm convert -size 1700x400 xc:transparent -font "$FONT_REG" -pointsize 160 -fill '#ffffff' \
        -draw "text 40,250 '$TILE_TEXT'" -background transparent -rotate 30 "$tile"
      gm composite -dissolve 40 -tile "$tile" "$2" -quality 90 "$3"
      rm -f "$tile" ;;
  esac
}

# libvips: one command per operation, with small intermediate .v files in $SCRATCH.
vips_job() {  # JOB IN OUT
  mkdir -p "$SCRATCH"
  local s="$SCRATCH/vips-$$"
  case $1 in
    a|c)
      vips text "$s-t.v" "<span foreground=\"white\">$COPY_TEXT</span>" --font "DejaVu Sans Bold 96" --rgba
      vips text "$s-k.v" "<span foreground=\"black\">$COPY_TEXT</span>" --font "DejaVu Sans Bold 96" --rgba
      vips gaussblur "$s-k.v" "$s-s.v" 1.5
      if [[ $1 == a ]]; then
        vips composite "$2 $s-s.v $s-t.v $INPUTS/logo70.png" "$3[Q=90]" "2 2 2" \
          --x "3003 3000 300" --y "3523 3520 200"
      else
        vips composite "$2 $s-s.v $s-t.v $INPUTS/logo70.png" "$s-c.v" "2 2 2" \
          --x "3003 3000 300" --y "3523 3520 200"
        vips resize "$s-c.v" "$3[Q=90]" 0.34133
      fi ;;
    b)
      vips text "$s-t.v" "<span foreground=\"white\" alpha=\"40%\">$TILE_TEXT</span>" \
        --font "Liberation Sans 120" --rgba
      vips embed "$s-t.v" "$s-e.v" 100 100 1500 400
      vips rotate "$s-e.v" "$s-r.v" 30
      vips replicate "$s-r.v" "$s-p.v" 6 5
      vips composite2 "$2" "$s-p.v" "$3[Q=90]" over ;;
  esac
  rm -f "$s"-*.v
}

set -eo pipefail
"$1_job" "${@:2}"
