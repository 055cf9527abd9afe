#!/usr/bin/env bash
# Pictures of the garage's screens, offscreen, at the shapes players have:
#   tools/garage_screenshots.sh [OUT_DIR] [GAME_EXE]
# Writes OUT_DIR/<screen>-<W>x<H>.png for the main window, the car selection, a purchase
# confirmation, paint, camber (from in front and from behind), upgrades, tracks and settings, each
# from a fresh store with money, some experience and one best lap, with a video loaded.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-/tmp/garage-shots}"
exe="${2:-$here/build/debug/app/countersteer}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
declare -A clicks=(
  [main]=""
  [cars]="0.2 click CarsButton|0.4 click NextButton|0.6 click NextButton"
  [purchase]="0.2 click CarsButton|0.4 click NextButton|0.6 click PurchaseButton"
  [paint]="0.3 click PaintButton"
  [camber]="0.3 click CamberButton"
  [camber-rear]="0.3 click CamberButton|0.5 click RearText"
  [upgrade]="0.3 click UpgradeButton"
  [track]="0.3 click PlayButton"
  [settings]="0.3 click TopPanel/SettingsButton"
)
for size in 2340x1080 1280x720 1024x768; do
  for screen in "${!clicks[@]}"; do
    tr '|' '\n' <<<"${clicks[$screen]}" >"$work/$screen.in"
    rm -rf "$work/data"
    SDL_VIDEODRIVER=offscreen "$exe" --scene MainMenu --data-dir "$work/data" --pref Money=int:15250 --pref XP=int:25 --ads-latency 0.1 \
      --pref "Harbour Loop_BestLap=float:83.456" --input-script "$work/$screen.in" \
      --screenshot "$out/$screen-$size.png" --size "$size" --frames 70 >/dev/null 2>"$work/log" ||
      { echo "$screen at $size failed:" >&2; cat "$work/log" >&2; exit 1; }
  done
done
echo "wrote $(ls "$out"/*.png | wc -l) pictures to $out"
