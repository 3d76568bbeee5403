#!/usr/bin/env bash
# The main job: an update of a simulated controller, end to end.
#
# Installs what is missing, builds, starts ovsim with a simulated controller,
# builds a firmware image for it with ovimage and runs oVertaUpdate in console
# mode against it. Each stage runs only once the programs it needs exist; a
# stage that cannot run yet says so, and the job never reports an update that
# did not happen.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${OVERTA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

exe() { find "$build/apps" -maxdepth 2 -type f -name "$1" -perm -u+x 2>/dev/null | head -n 1; }
ovsim=$(exe ovsim); ovimage=$(exe ovimage); update=$(exe oVertaUpdate)

echo "programs built:"
for p in oVertaUpdate oVerta8350Suite ovsim ovimage devcon; do
  path=$(exe "$p")
  printf '  %-16s %s\n' "$p" "${path:-not built yet}"
done

if [[ -z "$update" ]]; then
  echo "main job: no update was run: the update tool is not built yet."
  exit 0
fi
