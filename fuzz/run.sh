#!/bin/sh
# Builds every fuzz target with clang (address and undefined-behaviour
# sanitizers) and runs each for N seconds (default 30), two at a time.
# Exits non-zero when a target fails to build, finds a crash, a leak or
# undefined behaviour, or hangs on one input.
#   fuzz/run.sh [SECONDS]
# BUILD_DIR (default build-fuzz) is the clang build folder; CORPUS_DIR
# (default $BUILD_DIR/corpus) keeps each target's corpus between runs. Every
# target starts from its seeds in fuzz/AREA/corpus/TARGET (read, never
# written); an area with a make-corpus.sh adds seeds made by ovimage, the
# same on every run. FUZZ_JOBS (default 2) is how many targets run at
# once. Each target's output goes to $BUILD_DIR/fuzz-logs/TARGET.log and a
# crashing input to $BUILD_DIR/fuzz-artifacts/TARGET-*. FUZZ_MAX_LEN (default
# 20000) is the longest input: long enough for an image's extension tables
# and sections to span several reads.
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
corpus=${CORPUS_DIR:-$build/corpus}
jobs=${FUZZ_JOBS:-2}
max_len=${FUZZ_MAX_LEN:-20000}
logs=$build/fuzz-logs
artifacts=$build/fuzz-artifacts

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVERTA_FUZZ=ON > /dev/null
targets=${FUZZ_TARGETS:-$(sed -n 's/^ *overta_add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' "$root"/fuzz/*/CMakeLists.txt)}
cmake --build "$build" -j2 --target $targets ovimage

for script in "$root"/fuzz/*/make-corpus.sh; do
  [ -x "$script" ] && "$script" "$build/apps/ovimage/ovimage" "$corpus"
done
mkdir -p "$logs" "$artifacts"

# One target: its corpus, a time limit per input well inside the run (a hang
# is a failure too), its log. Prints the verdict line.
run_target() {
  target=$1
  exe=$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n 1)
  seeds=$(find "$root/fuzz" -type d -path "*/corpus/$target" | head -n 1)
  mkdir -p "$corpus/$target"
  if nice -n "${FUZZ_NICE:-0}" "$exe" -max_total_time="$seconds" -max_len="$max_len" -timeout=25 -print_final_stats=1 \
       -artifact_prefix="$artifacts/$target-" "$corpus/$target" $seeds > "$logs/$target.log" 2>&1; then
    echo "== $target: $(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log") inputs in $seconds s, clean"
  else
    echo "== $target: FAILED (log $logs/$target.log)"
    tail -n 40 "$logs/$target.log"
    return 1
  fi
}

status=0
pids=""
running=0
for target in $targets; do
  run_target "$target" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    for pid in $pids; do wait "$pid" || status=1; done
    pids=""
    running=0
  fi
done
for pid in $pids; do wait "$pid" || status=1; done
exit $status
