#!/bin/bash
# Pictures of every track: the player's view from the grid as the game draws it at 2340x1080 (the
# quality step 4), a corner of each from bench_track_views, and, when python3 has PIL, one sheet
# of the grid views side by side.
#
#   tools/track_screenshots.sh [OUT_DIR] [PRESET]    (default /tmp/shots-tracks, release)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-/tmp/shots-tracks}"
build="$here/build/${2:-release}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export MESA_GLES_VERSION_OVERRIDE="${MESA_GLES_VERSION_OVERRIDE:-3.0}"
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
levels=(1 2 3 4 5 7 8 9 10 11)
for n in "${levels[@]}"; do
  nn=$(printf %02d "$n")
  rm -rf "$data/prefs"
  "$build/app/countersteer" --data-dir "$data/prefs" --scene Game --pref "CurrentLevel=int:$n" --pref Quality=int:4 \
    --screenshot "$out/$nn-grid.png" --size 2340x1080 --frames 60 2>/dev/null
done
mkdir -p "$data/bench"
"$build/bench/bench_track_views" --shots "$data/bench" --size 2340x1080 >/dev/null
cp "$data/bench/"*-corner.png "$out/"
python3 - "$out" "${levels[@]}" <<'PY' || echo "track_screenshots: no sheet (python3 without PIL)" >&2
import sys
from PIL import Image
out, levels = sys.argv[1], sys.argv[2:]
w, h = 1170, 540
sheet = Image.new("RGB", (2 * w, h * ((len(levels) + 1) // 2)))
for i, n in enumerate(levels):
    im = Image.open(f"{out}/{int(n):02d}-grid.png").convert("RGB").resize((w, h))
    sheet.paste(im, ((i % 2) * w, (i // 2) * h))
sheet.save(f"{out}/grid-sheet.png")
PY
echo "track_screenshots: pictures in $out"
