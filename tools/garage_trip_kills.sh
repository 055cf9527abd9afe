#!/usr/bin/env bash
# Kills the game at every rename of the scripted garage trip (buy the second car, paint it, one
# step of each upgrade, race track 2, back to the garage) and of a daily claim in the garage, and
# checks each store it leaves: every deal must be in it whole or not at all. Money the store lacks
# must have bought something, a race's payout must come with its experience, and a day marked
# claimed must have paid its coins and counted them in the reward total.
#   tools/garage_trip_kills.sh COUNTERSTEER_EXE [LAST_N [RANDOM_KILLS]]
# kills at renames 1..LAST_N (default 45) of the trip and 1..12 of the claim; then, if asked,
# RANDOM_KILLS trips killed at a random moment of their run (at any system call, not only renames).
# Prints one line per inconsistent store and figure lines; exits 1 when any store is inconsistent,
# 77 (a skip for CTest) when strace cannot trace here (ptrace forbidden, strace missing) or no
# run was killed. A cross-built game runs under the emulator named in COUNTERSTEER_EMULATOR.
set -uo pipefail
exe="${1:?usage: garage_trip_kills.sh COUNTERSTEER_EXE [LAST_N [RANDOM_KILLS]]}"
last="${2:-45}"
random_kills="${3:-0}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
trip="$here/tests/app/scripts/garage_loop.input"
claim="$here/tests/app/scripts/daily_claim.input"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

readonly start_money=20000 race_xp=12  # the trip's starting money; track 2's experience
readonly car_price=12000               # the second car
readonly claim_coins=100               # the first day of the shipped calendar
# shellcheck disable=SC2206  # the emulator's words are separate arguments
run=(${COUNTERSTEER_EMULATOR:-} "$exe")
trip_args=(--pref Money=int:$start_money --dev --input-script "$trip" --seconds 22)
claim_args=(--pref Coins=int:0 --input-script "$claim" --seconds 2)

if ! command -v strace >/dev/null 2>&1; then
  echo "skipped: strace is not installed (scripts/setup installs it)"
  exit 77
fi
if ! strace -f -o /dev/null -e trace=rename true 2>"$work/strace.txt"; then
  echo "skipped: strace cannot trace here ($(head -n1 "$work/strace.txt"))"
  exit 77
fi

killed=0
dump=""
# What the next start finds after a run in DATA: the store dumped through a scene that writes
# nothing, into $dump. False when that store does not open.
reopen() {  # DATA
  dump="$1/dump.txt"
  "${run[@]}" --headless --scene WidgetGallery --data-dir "$1" --seconds 0 --dump-prefs >"$dump" 2>"$1/reopen.txt"
}
# Runs the game from the garage in DATA, killed at rename N, and reopens the store it leaves.
killed_at_rename() {  # N DATA ARGS...
  local n="$1" data="$2" status
  shift 2
  mkdir -p "$data"
  # In a subshell of its own, whose report of the killed job goes nowhere.
  status="$( (strace -f -o /dev/null -e trace=rename -e inject=rename:signal=KILL:when="$n" \
    "${run[@]}" --headless --scene MainMenu --data-dir "$data" "$@" >/dev/null 2>"$data/log.txt"
    echo $?) 2>/dev/null)"
  [ "$status" -ne 0 ] && killed=$((killed + 1))
  reopen "$data"
}

value() {  # KEY DEFAULT, from the dump in $dump
  local v
  v="$(sed -n "s/^pref: $1 [a-z]* //p" "$dump")"
  echo "${v:-$2}"
}

# Whole steps of one upgrade bought so far cost step * n (n + 1) / 2: the price of step n is n * step.
upgrade_cost() {  # LEVEL STEP_PRICE
  local n="${1%%.*}"
  echo $(($2 * n * (n + 1) / 2))
}

# What is wrong with the store in $dump after a garage trip; nothing when it is consistent.
trip_problem() {
  grep -q '^pref: Money ' "$dump" || return 0  # killed before the first save: nothing bought or paid
  local money xp owned cost base
  money="$(value Money 0)"
  xp="$(value XP 0)"
  owned="$(value Kaiju_Owned 0)"
  cost=$((owned == 1 ? car_price : 0))
  cost=$((cost + $(upgrade_cost "$(value Kaiju_TopSpeedUpgrade 0)" 100)))
  cost=$((cost + $(upgrade_cost "$(value Kaiju_AccelerationUpgrade 0)" 100)))
  cost=$((cost + $(upgrade_cost "$(value Kaiju_BrakesUpgrade 0)" 50)))
  base=$((start_money - cost))
  if [ "$money" -lt "$base" ]; then
    echo "$((base - money)) paid for nothing (money $money, car owned $owned, goods worth $cost)"
  elif [ "$xp" -eq 0 ] && [ "$money" -gt "$base" ]; then
    echo "a payout of $((money - base)) without its experience"
  elif [ "$xp" -eq "$race_xp" ] && [ "$money" -eq "$base" ]; then
    echo "the race's experience without its payout"
  elif [ "$xp" -ne 0 ] && [ "$xp" -ne "$race_xp" ]; then
    echo "experience $xp is no sum of what the trip pays"
  elif [ "$owned" != 1 ] && [ "$cost" -gt 0 ]; then
    echo "upgrades on a car that is not owned"
  fi
}

# The same after a daily claim: its day, its coins and the reward total go together.
claim_problem() {
  local coins total
  coins="$(value Coins 0)"
  total="$(value MY_REWARD_KEY 0)"
  if grep -q '^pref: LastRewardTime ' "$dump"; then
    [ "$coins" -eq "$claim_coins" ] && [ "$total" -eq "$claim_coins" ] && return 0
    echo "the day is marked claimed with $coins coins and a reward total of $total"
  else
    [ "$coins" -eq 0 ] && [ "$total" -eq 0 ] && return 0
    echo "$coins coins and a reward total of $total without a claim"
  fi
}

# Counts a store that does not reopen, or that the checker named, as inconsistent.
judge() {  # LABEL REOPENED CHECKER  -> increments $bad
  local problem
  if [ "$2" -ne 0 ]; then
    echo "$1: the store left by the kill does not reopen"
    bad=$((bad + 1))
    return
  fi
  problem="$($3)"
  if [ -n "$problem" ]; then
    echo "$1: $problem"
    bad=$((bad + 1))
  fi
}

bad=0
for n in $(seq 1 "$last"); do
  killed_at_rename "$n" "$work/trip$n" "${trip_args[@]}"
  judge "trip N=$n" $? trip_problem
done
trip_bad=$bad

bad=0
for n in $(seq 1 12); do
  killed_at_rename "$n" "$work/claim$n" "${claim_args[@]}"
  judge "claim N=$n" $? claim_problem
done
claim_bad=$bad

if [ "$killed" -eq 0 ]; then
  # An emulated game renames through renameat, which this count does not see: nothing was tested.
  echo "skipped: no run was killed (the game's renames are no rename calls here)"
  exit 77
fi
echo "figure: garage_trip_inconsistent_stores $trip_bad of $last kills at renames"
echo "figure: daily_claim_inconsistent_stores $claim_bad of 12 kills at renames"
echo "figure: rename_kill_runs_ended_by_the_kill $killed of $((last + 12))"

random_bad=0
if [ "$random_kills" -gt 0 ]; then
  # A whole trip's wall time, so the kills spread over all of it.
  start_ns="$(date +%s%N)"
  mkdir -p "$work/whole"
  "${run[@]}" --headless --scene MainMenu --data-dir "$work/whole" "${trip_args[@]}" >/dev/null 2>&1
  whole_ms=$((($(date +%s%N) - start_ns) / 1000000 + 1))
  bad=0
  RANDOM=20270104
  for i in $(seq 1 "$random_kills"); do
    data="$work/random$i"
    mkdir -p "$data"
    delay_ms=$(((RANDOM * 32768 + RANDOM) % whole_ms))
    "${run[@]}" --headless --scene MainMenu --data-dir "$data" "${trip_args[@]}" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    reopen "$data"
    judge "random kill $i after $delay_ms ms" $? trip_problem
    rm -rf "$data"
  done
  random_bad=$bad
  echo "figure: garage_trip_inconsistent_stores_random $random_bad of $random_kills kills in a ${whole_ms} ms trip"
fi
[ $((trip_bad + claim_bad + random_bad)) -eq 0 ]
