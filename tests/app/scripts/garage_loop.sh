#!/usr/bin/env bash
# The game's whole loop, headless, from an empty store: the garage's buttons buy, paint and upgrade
# the second car, the track window starts track 2, the race is finished with the developer keys,
# and the level end leads back to the garage. The store must then hold exactly what the garage and
# the race wrote.
#   garage_loop.sh COUNTERSTEER_EXE
# A cross-built game runs under the emulator named in COUNTERSTEER_EMULATOR (CTest sets it).
set -euo pipefail
exe="${1:?usage: garage_loop.sh COUNTERSTEER_EXE}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

status=0
# shellcheck disable=SC2086  # the emulator's words are separate arguments
${COUNTERSTEER_EMULATOR:-} "$exe" --headless --scene MainMenu --data-dir "$data" --pref Money=int:13000 --dev \
  --input-script "$here/garage_loop.input" --seconds 22 --dump-prefs >"$data/out.txt" 2>"$data/log.txt" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the run ended with status $status (a click found nothing to press?):" >&2
  grep -E '^\[(error|warning)\]' "$data/log.txt" >&2 || true
  exit 1
fi

fail=0
expect() {  # KEY TYPE VALUE
  local line
  line="$(grep -E "^pref: $1 $2 " "$data/out.txt" || true)"
  if [ "$line" != "pref: $1 $2 $3" ]; then
    echo "expected \"pref: $1 $2 $3\", got \"${line:-nothing}\"" >&2
    fail=1
  fi
}
# The purchase, the choice and the hand-over of the race.
expect Kaiju_Owned int 1
expect SelectedVehicle int 1
expect SelectedTestVehicle int -1
expect CurrentLevel int 2
expect CurrentTestLevel int -1
# The paint: the body's green and the rims' red set to the middle of their sliders.
expect Kaiju_Stock int 0
expect Kaiju_BodyColor_G float 0.5
expect Kaiju_RimsColor_R float 0.5
# One step of each upgrade.
expect Kaiju_TopSpeedUpgrade float 1
expect Kaiju_AccelerationUpgrade float 1
expect Kaiju_BrakesUpgrade float 1
# Level 2's experience, and a lap time under the track's name.
expect XP int 12
grep -qE '^pref: Harbour Loop_BestLap float [0-9.]+$' "$data/out.txt" || { echo "no best lap stored for Harbour Loop" >&2; fail=1; }
# 13,000 less the car (12,000) and the upgrades (100 + 100 + 50), plus what the race paid.
money="$(sed -n 's/^pref: Money int //p' "$data/out.txt")"
if [ -z "$money" ] || [ "$money" -le 750 ]; then
  echo "expected the race's earnings on top of 750 money, got \"${money:-nothing}\"" >&2
  fail=1
fi
grep -q 'scene "MainMenu" loaded' <(grep -n 'Level Completed' -A100 "$data/log.txt") ||
  { echo "the garage did not come back after the race" >&2; fail=1; }
[ "$fail" -eq 0 ] && echo "garage loop: money $money"
exit "$fail"
