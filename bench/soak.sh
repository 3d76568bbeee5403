#!/usr/bin/env bash
# Soak: many oVertaUpdate processes, then many oVerta8350Suite creates,
# against one running ovsim, as a line station runs them all day.
#
#   bench/soak.sh [UPDATES [CREATES]]      (default 300 and 300)
#
# The updates alternate between two images of different versions, so every
# run really erases and flashes; each must pass (the tool's exit code 1), and
# each create must pass (exit code 0 and no box shown). ovsim's resident memory and open file
# descriptors are taken after the tenth run and after the last of all; the
# script prints both and fails when the last is more than 5 % above the
# tenth. BUILD_DIR (default build) names the build; a sanitizer build
# (build-asan, made by OVERTA_SANITIZE=1 scripts/test.sh) runs everything
# under LeakSanitizer, and a leak report of ovsim or of any tool fails the
# soak too. Everything lives in a temporary folder of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
updates=${1:-300}
creates=${2:-300}
# shellcheck source=bench/station.sh
source "$root/bench/station.sh"
bench_station soak
mkdir -p "$work/state" "$work/sanitizer"
export ASAN_OPTIONS="detect_leaks=1:log_path=$work/sanitizer/asan"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$work/sanitizer/ubsan"
"$ovsim" serve --socket "$socket" --state "$work/state" --controller soak=6810 > "$work/ovsim.log" 2>&1 &
sim_pid=$!
cleanup() { kill "$sim_pid" 2> /dev/null || true; wait "$sim_pid" 2> /dev/null || true; }
trap cleanup EXIT
for _ in $(seq 500); do [[ -S "$socket" ]] && break; sleep 0.01; done

bench_images

rss() { awk '/^VmRSS/ {print $2}' "/proc/$sim_pid/status"; }
fds() { ls "/proc/$sim_pid/fd" | wc -l; }
tenth_rss=""; tenth_fds=""
take_tenth() { if [[ $1 -eq 10 && -z "$tenth_rss" ]]; then tenth_rss=$(rss); tenth_fds=$(fds); fi; }
# A line every 50 runs shows whether ovsim's memory settles or keeps growing.
progress() { if (( $1 % 50 == 0 )); then echo "run $1: ovsim $(rss) kB, $(fds) descriptors"; fi; }

failures=0
start=$SECONDS
for i in $(seq "$updates"); do
  set +e
  # shellcheck disable=SC2086
  "$update" ${args[$((i % 2))]} < /dev/null > "$work/update.out" 2>&1
  code=$?
  set -e
  if [[ $code -ne 1 ]]; then
    failures=$((failures + 1))
    echo "update $i: exit code $code"; tail -n 5 "$work/update.out"
  fi
  take_tenth "$i"; progress "$i"
done
echo "updates: $updates in $((SECONDS - start)) s, $failures failed"

create_failures=0
start=$SECONDS
for i in $(seq "$creates"); do
  set +e
  (cd "$home" && "$suite" -cCreateUniformityTable -v15 -disableWarning < /dev/null > "$work/suite.out" 2>&1)
  code=$?
  set -e
  # A create that stored no table may still end with 0, but never silently:
  # it shows a box ("[CAPTION] text" on the terminal). A pass is 0 and no box.
  if [[ $code -ne 0 ]] || grep -q '^\[' "$work/suite.out"; then
    create_failures=$((create_failures + 1))
    echo "create $i: exit code $code"; tail -n 5 "$work/suite.out"
  fi
  take_tenth "$((updates + i))"; progress "$((updates + i))"
done
echo "creates: $creates in $((SECONDS - start)) s, $create_failures failed"
rm -f "$home"/UniformityTableLog-* 

last_rss=$(rss); last_fds=$(fds)
[[ -n "$tenth_rss" ]] || { tenth_rss=$last_rss; tenth_fds=$last_fds; }
echo "ovsim resident memory: $tenth_rss kB after run 10, $last_rss kB after the last"
echo "ovsim open descriptors: $tenth_fds after run 10, $last_fds after the last"

status=0
[[ $failures -eq 0 && $create_failures -eq 0 ]] || status=1
# Within 5 %: last * 100 <= tenth * 105.
if (( last_rss * 100 > tenth_rss * 105 )); then echo "soak: ovsim memory grew more than 5 %"; status=1; fi
if (( last_fds * 100 > tenth_fds * 105 )); then echo "soak: ovsim descriptors grew more than 5 %"; status=1; fi

# ovsim ends on SIGTERM and saves; LeakSanitizer reports at its exit.
kill -TERM "$sim_pid"; wait "$sim_pid" || { echo "soak: ovsim ended with $?"; status=1; }
trap - EXIT
reports=$(find "$work/sanitizer" -type f | wc -l)
echo "sanitizer reports: $reports"
if [[ $reports -gt 0 ]]; then head -n 40 "$work"/sanitizer/*; status=1; fi
[[ $status -eq 0 ]] && rm -rf "$work" || echo "kept $work"
exit $status
