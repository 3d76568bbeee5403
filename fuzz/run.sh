#!/bin/sh
# Builds every fuzz target with clang (address and undefined-behaviour
# sanitizers) and runs each for N seconds (default 30).
#   fuzz/run.sh [SECONDS]
# BUILD_DIR (default build-fuzz) is the clang build folder; CORPUS_DIR
# (default $BUILD_DIR/corpus) keeps each target's corpus between runs. An
# area with a make-corpus.sh seeds its targets' corpora from ovimage.
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
corpus=${CORPUS_DIR:-$build/corpus}

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVERTA_FUZZ=ON > /dev/null
targets=$(sed -n 's/^ *overta_add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' "$root"/fuzz/*/CMakeLists.txt)
cmake --build "$build" -j2 --target $targets ovimage

for script in "$root"/fuzz/*/make-corpus.sh; do
  [ -x "$script" ] && "$script" "$build/apps/ovimage/ovimage" "$corpus"
done

status=0
for target in $targets; do
  exe=$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n 1)
  mkdir -p "$corpus/$target"
  echo "== $target: $seconds s"
  "$exe" -max_total_time="$seconds" -print_final_stats=1 "$corpus/$target" || status=1
done
exit $status
