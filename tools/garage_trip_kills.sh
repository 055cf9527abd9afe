#!/usr/bin/env bash
# Kills the game at every rename of the scripted garage trip (buy the second car, paint it, one
# step of each upgrade, race track 2, back to the garage) and checks each store it leaves: every
# deal must be in it whole or not at all. Money the store lacks must have bought something, and
# a race's payout must come with its experience.
#   tools/garage_trip_kills.sh COUNTERSTEER_EXE [LAST_N]     kills at renames 1..LAST_N (default 45)
# Prints one line per inconsistent store and a figure line; exits 1 when any store is inconsistent,
# 77 (a skip for CTest) when strace cannot trace here (ptrace forbidden, strace missing).
# A cross-built game runs under the emulator named in COUNTERSTEER_EMULATOR.
set -uo pipefail
exe="${1:?usage: garage_trip_kills.sh COUNTERSTEER_EXE [LAST_N]}"
last="${2:-45}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
script="$here/tests/app/scripts/garage_loop.input"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

readonly start_money=20000 race_xp=12   # the trip's starting money; track 2's experience
readonly car_price=12000                # the second car
# shellcheck disable=SC2206  # the emulator's words are separate arguments
run=(${COUNTERSTEER_EMULATOR:-} "$exe")

if ! command -v strace >/dev/null 2>&1; then
  echo "skipped: strace is not installed (scripts/setup installs it)"
  exit 77
fi
if ! strace -f -o /dev/null -e trace=rename true 2>"$work/strace.txt"; then
  echo "skipped: strace cannot trace here ($(head -n1 "$work/strace.txt"))"
  exit 77
fi

# Whole steps of one upgrade bought so far cost step * n (n + 1) / 2: the price of step n is n * step.
upgrade_cost() {  # LEVEL STEP_PRICE
  local n="${1%%.*}"
  echo $((${2} * n * (n + 1) / 2))
}

value() {  # KEY DEFAULT, from the dump in $dump
  local v
  v="$(sed -n "s/^pref: $1 [a-z]* //p" "$dump")"
  echo "${v:-$2}"
}

inconsistent=0
killed=0
for n in $(seq 1 "$last"); do
  data="$work/run$n"
  mkdir -p "$data"
  # In a subshell of its own, whose report of the killed job goes nowhere.
  status="$( (strace -f -o /dev/null -e trace=rename -e inject=rename:signal=KILL:when="$n" \
    "${run[@]}" --headless --scene MainMenu --data-dir "$data" --pref Money=int:$start_money --dev \
    --input-script "$script" --seconds 22 >/dev/null 2>"$data/log.txt"
    echo $?) 2>/dev/null)"
  [ "$status" -ne 0 ] && killed=$((killed + 1))
  # What the next start finds: a scene that writes nothing, and the store as it was left.
  dump="$data/dump.txt"
  if ! "${run[@]}" --headless --scene WidgetGallery --data-dir "$data" --seconds 0 --dump-prefs >"$dump" 2>"$data/reopen.txt"; then
    echo "N=$n: the store left by the kill does not reopen"
    inconsistent=$((inconsistent + 1))
    continue
  fi
  if ! grep -q '^pref: Money ' "$dump"; then
    continue  # killed before the first save: nothing was bought or paid
  fi
  money="$(value Money 0)"
  xp="$(value XP 0)"
  owned="$(value Kaiju_Owned 0)"
  cost=$((owned == 1 ? car_price : 0))
  cost=$((cost + $(upgrade_cost "$(value Kaiju_TopSpeedUpgrade 0)" 100)))
  cost=$((cost + $(upgrade_cost "$(value Kaiju_AccelerationUpgrade 0)" 100)))
  cost=$((cost + $(upgrade_cost "$(value Kaiju_BrakesUpgrade 0)" 50)))
  base=$((start_money - cost))
  problem=""
  if [ "$money" -lt "$base" ]; then
    problem="$((base - money)) paid for nothing (money $money, owned $owned, goods worth $cost)"
  elif [ "$xp" -eq 0 ] && [ "$money" -gt "$base" ]; then
    problem="a payout of $((money - base)) without its experience"
  elif [ "$xp" -eq "$race_xp" ] && [ "$money" -eq "$base" ]; then
    problem="the race's experience without its payout"
  elif [ "$xp" -ne 0 ] && [ "$xp" -ne "$race_xp" ]; then
    problem="experience $xp is no sum of what the trip pays"
  elif [ "$owned" != 1 ] && [ "$cost" -gt 0 ]; then
    problem="upgrades on a car that is not owned"
  fi
  if [ -n "$problem" ]; then
    echo "N=$n: $problem"
    inconsistent=$((inconsistent + 1))
  fi
done
if [ "$killed" -eq 0 ]; then
  # An emulated game renames through renameat, which this count does not see: nothing was tested.
  echo "skipped: no run was killed (the game's renames are no rename calls here)"
  exit 77
fi
echo "figure: garage_trip_inconsistent_stores $inconsistent of $last kills ($killed runs ended by the kill)"
[ "$inconsistent" -eq 0 ]
