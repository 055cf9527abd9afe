#!/usr/bin/env bash
# Pictures of the lap chart after a real three-lap race of level 1 (tools/level1-race.input), offscreen:
#   tools/lap_chart_screenshots.sh [OUT_DIR] [GAME_EXE] [SIZES...]
# Writes OUT_DIR/lap-chart-<W>x<H>.png (the level end window with its chart open) for each size
# (default 2340x1080 1024x768 800x480) and, at the first size, OUT_DIR/level-end-<W>x<H>.png (the
# window itself, with the chart's button). The 3.7-minute race runs undrawn; only its last half
# second is drawn (--draw-frames), so a picture takes seconds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-/tmp/lap-chart-shots}"
exe="${2:-$here/build/release/app/countersteer}"
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(2340x1080 1024x768 800x480)
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The race ends about 216.6 s in and the level end window opens a second later.
frames=13260
pids=()
for size in "${sizes[@]}"; do
  w=${size%x*} h=${size#*x}
  shots=(lap-chart)
  [ "$size" = "${sizes[0]}" ] && shots+=(level-end)
  for shot in "${shots[@]}"; do
    # The script taps the middle of a 1280x720 window to start; here the middle of this one.
    sed "s/^0.50 tap 640 360$/0.50 tap $((w / 2)) $((h / 2))/" "$here/tools/level1-race.input" >"$work/$shot-$size.in"
    [ "$shot" = lap-chart ] && echo "219.00 click LapChartButton" >>"$work/$shot-$size.in"
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_GLES_VERSION_OVERRIDE=3.0 \
      "$exe" --scene Game --seed 1 --data-dir "$work/data-$shot-$size" --pref CurrentLevel=int:1 --pref SelectedVehicle=int:0 \
      --pref ControlType=int:2 --pref SpeedType=int:2 --ads-fill 0 --input-script "$work/$shot-$size.in" \
      --screenshot "$out/$shot-$size.png" --size "$size" --frames $frames --draw-frames 30 >"$work/$shot-$size.log" 2>&1 &
    pids+=($!)
  done
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
[ $status -eq 0 ] || { tail -n 5 "$work"/*.log >&2; exit 1; }
echo "wrote $(ls "$out"/*.png | wc -l) pictures to $out"
