#!/usr/bin/env bash
# State never torn: SIGKILL at random moments of many updates.
#
#   bench/kill-during-updates.sh [RUNS]          (default 50 of each)
#
# 1. ovsim killed: each round starts ovsim on the same state folder, starts an
#    update (alternating two images), and kills ovsim with SIGKILL at a random
#    moment of it (and then the tool, which has lost its controller). The next
#    round's start must load the state folder (ovsim refuses a damaged file
#    and exits), and no temporary file may survive that start. At the end a
#    clean update must bring the controller to the target.
# 2. oVertaUpdate killed: ovsim stays up; each round kills the tool (with its
#    child, as a crashed station would lose both) at a random moment around
#    the end of its run, where it writes its result files. They must then be
#    the previous ones or whole new ones (each ends with its verdict), and the
#    next run of the tool must leave no temporary file behind. The script
#    counts the rounds that kept the old files, that left new ones and that
#    caught a temporary file (the kill landed inside a write). A final clean
#    update must pass.
# The ovsim kills spread over the length of one clean update, the tool kills
# over the 0.6 s before and the 0.3 s after the moment the latest
# complete run wrote its result files; both are measured first. BUILD_DIR (default build);
# SEED (default the time) makes it repeat.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-50}
seed=${SEED:-$(date +%s)}
RANDOM=$seed
# shellcheck source=bench/station.sh
source "$root/bench/station.sh"
bench_station kill
state="$work/state"; mkdir -p "$state"
echo "seed $seed, folder $work"

sim_pid=""
start_ovsim() {
  rm -f "$socket"
  "$ovsim" serve --socket "$socket" --state "$state" --save-delay 20 --controller line=6810 >> "$work/ovsim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 500); do
    [[ -S "$socket" ]] && return 0
    kill -0 "$sim_pid" 2> /dev/null || { echo "ovsim did not start on its state folder:"; tail -n 3 "$work/ovsim.log"; return 1; }
    sleep 0.01
  done
  echo "ovsim did not start in 5 s"; return 1
}
# As an operator would, start a tool only once the unit is on the bus: a
# restarted ovsim may bring it back in the middle of a reset, and a tool that
# starts with no controller begins no run until its Go!.
wait_present() {
  for _ in $(seq 3000); do
    "$ovsim" --socket "$socket" list 2> /dev/null | grep -q ' present' && return 0
    sleep 0.01
  done
  echo "the controller did not come back on the bus in 30 s"; return 1
}
stop_ovsim() { kill -TERM "$sim_pid" 2> /dev/null || true; wait "$sim_pid" 2> /dev/null || true; }
trap 'kill -KILL "$sim_pid" 2> /dev/null || true' EXIT

bench_images

# Runs the tool in a process group of its own (so its child goes with it);
# sets tool_pid.
tool_pid=""
start_tool() {
  wait_present || return 1
  # shellcheck disable=SC2086
  setsid "$update" ${args[$(($1 % 2))]} < /dev/null > "$work/update.out" 2>&1 &
  tool_pid=$!
}
clean_update() {
  local code=0
  wait_present || return 1
  # shellcheck disable=SC2086
  timeout 180 "$update" ${args[$(($1 % 2))]} < /dev/null > "$work/update.out" 2>&1 || code=$?
  [[ $code -eq 1 ]] || { echo "a clean update did not pass (exit code $code):"; tail -n 5 "$work/update.out"; return 1; }
}
temporaries() { find "$1" -maxdepth 1 -name '.tmp-*' | wc -l; }

status=0
start_ovsim
began=$(date +%s%N)
clean_update 0
length_ms=$(( ($(date +%s%N) - began) / 1000000 ))
written_ms=$(( ($(date -r "$home/FW_UpdateResult.txt" +%s%N) - began) / 1000000 ))
echo "one clean update: $length_ms ms, result files written after $written_ms ms"

# 1. ovsim killed.
loads=0; left=0
for i in $(seq "$runs"); do
  start_tool "$i" || { status=1; break; }
  sleep "$(awk -v r=$((RANDOM % (length_ms + 1))) 'BEGIN { printf "%.3f", r / 1000 }')"
  kill -KILL "$sim_pid"; wait "$sim_pid" 2> /dev/null || true
  kill -KILL -- "-$tool_pid" 2> /dev/null || true; wait "$tool_pid" 2> /dev/null || true
  leftovers=$(find "$state" -maxdepth 1 -name '.tmp-*')
  left=$((left + $(temporaries "$state")))
  if start_ovsim; then loads=$((loads + 1)); else status=1; break; fi
  # The new ovsim may be saving already; only the kill's leftovers must be gone.
  for f in $leftovers; do
    if [[ -e "$f" ]]; then echo "round $i: $f survived ovsim's start"; status=1; fi
  done
done
echo "ovsim killed $runs times: the state folder loaded $loads times; $left temporary files found after kills"
clean_update 1 || status=1

# 2. the update tool killed.
torn=0; seen_tmp=0; stayed=0; absent=0; kept=0; renewed=0
whole() {  # a file that exists must end with its verdict
  local file=$1; shift
  [[ -f "$file" ]] || return 0
  local tail_text; tail_text=$(tail -c 40 "$file" | tr -d '\r\n ')
  for verdict in "$@"; do [[ "$tail_text" == *"$verdict" ]] && return 0; done
  return 1
}
results=("$home/FW_UpdateResult.txt" "$home/TS_Log.txt" "$home/FW_UpdateResult.json")
fingerprint() { { cat "${results[@]}" 2> /dev/null || true; } | cksum; }
for i in $(seq "$runs"); do
  before=$(fingerprint)
  round_began=$(date +%s%N)
  start_tool "$i" || { status=1; break; }
  sleep "$(awk -v r=$((written_ms - 600 + RANDOM % 900)) 'BEGIN { printf "%.3f", (r < 0 ? 0 : r) / 1000 }')"
  kill -KILL -- "-$tool_pid" 2> /dev/null || true; wait "$tool_pid" 2> /dev/null || true
  if ! whole "$home/FW_UpdateResult.txt" "Result:PASS!" "Result:FAIL!" ||
     ! whole "$home/TS_Log.txt" "Result:Pass" "Result:Fail" ||
     ! whole "$home/FW_UpdateResult.json" "}"; then
    echo "round $i: a torn result file"; torn=$((torn + 1)); status=1
  fi
  # Start-up removes an earlier run's result files, so a run killed before
  # it wrote its own leaves none.
  if [[ ! -e "$home/FW_UpdateResult.txt" ]]; then absent=$((absent + 1))
  elif [[ $(fingerprint) == "$before" ]]; then kept=$((kept + 1))
  else
    renewed=$((renewed + 1))
    # The moment of the write drifts from run to run: aim the next kills at
    # the latest one seen.
    written_ms=$(( ($(date -r "$home/FW_UpdateResult.txt" +%s%N) - round_began) / 1000000 ))
  fi
  [[ -n "${KILL_VERBOSE:-}" ]] && echo "round $i: none $absent, old $kept, new $renewed; written after $written_ms ms"
  # What this kill left must be gone once the next copy holds its name (the
  # next round's tool, or the final clean update).
  [[ -n "${leftovers:-}" ]] && for f in $leftovers; do [[ -e "$f" ]] && stayed=$((stayed + 1)); done
  leftovers=$(find "$home" -maxdepth 1 -name '.tmp-*')
  seen_tmp=$((seen_tmp + $(temporaries "$home")))
  # A controller killed inside its download is left in its loader: the next
  # run finds it there and programs it.
done
clean_update 0 || status=1
for f in ${leftovers:-}; do [[ -e "$f" ]] && stayed=$((stayed + 1)); done
if [[ $(temporaries "$home") -ne 0 || $stayed -ne 0 ]]; then echo "temporary files stayed in the tool's folder ($stayed)"; status=1; fi
echo "oVertaUpdate killed $runs times: $torn torn result files; result files none $absent, old $kept, new $renewed times; $seen_tmp temporary files found after kills, $stayed left after the next run"
stop_ovsim
trap - EXIT
[[ $status -eq 0 ]] && rm -rf "$work" || echo "kept $work"
exit $status
