#!/usr/bin/env bash
# The main job: an update of a simulated controller, end to end.
#
# Installs what is missing, builds, starts ovsim with a simulated controller,
# builds a firmware image for it with ovimage and runs oVertaUpdate in console
# mode against it, as a line station would: unattended (-fu1), with the
# image and its identity named as the target, then shows the run the history
# kept (ovhistory show). Exits 0 only when the tool reports a passed update
# (its exit code 1).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${OVERTA_BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target oVertaUpdate oVerta8350Suite ovsim ovimage devcon ovhistory

exe() { find "$build/apps" -maxdepth 2 -type f -name "$1" -perm -u+x 2>/dev/null | head -n 1; }
ovsim=$(exe ovsim); ovimage=$(exe ovimage); update=$(exe oVertaUpdate); ovhistory=$(exe ovhistory)

echo "programs built:"
for p in oVertaUpdate oVerta8350Suite ovsim ovimage devcon ovhistory; do
  path=$(exe "$p")
  printf '  %-16s %s\n' "$p" "${path:-not built yet}"
done

for p in oVertaUpdate oVerta8350Suite ovsim ovimage devcon ovhistory; do
  [[ -n "$(exe "$p")" ]] || { echo "main job: no update was run: $p is not built." >&2; exit 1; }
done
suite=$(exe oVerta8350Suite); devcon=$(exe devcon)
abs() { readlink -f "$1"; }

# A folder of its own: the simulator's socket and state, the image, and the
# update tool's home (settings-free, with devcon and the suite beside it).
work=$(mktemp -d /tmp/overta-main-job.XXXXXX)
home="$work/home"; mkdir -p "$home" "$work/state"
socket="$work/ovsim.sock"
# The run history stays in the job's folder too (the station file of a real
# line lives in $XDG_STATE_HOME/overta); OVERTA_UNIT names the unit.
export OVERTA_DEVICE="sim:$socket" OVERTA_HOME="$home" OVERTA_UI=console
export XDG_STATE_HOME="$work/xdg-state" OVERTA_HISTORY= OVERTA_UNIT=MAIN-JOB-0001
ln -s "$(abs "$devcon")" "$home/devcon"
ln -s "$(abs "$suite")" "$home/oVerta8350Suite"

"$(abs "$ovsim")" serve --socket "$socket" --state "$work/state" --controller line1=6810 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 500); do [[ -S "$socket" ]] && break; sleep 0.01; done

echo "== the controller before the update"
"$ovsim" show line1 | sed -n 1,12p

echo "== the firmware image"
summary=$("$ovimage" build "$home/img.681p" --records 2048 --model 6810 --version 5.20 \
  --identity-model P6810-8350 --param-crc 0x1234 --param-version 1.2)
echo "$summary"
crc=$(grep -o 'firmware CRC 0x[0-9A-F]\{4\}' <<<"$summary" | awk '{print $3}')

echo "== oVertaUpdate -fu1 -inimg.681p -tmP6810-8350 -tv5.20 -tc$crc -tpc0x1234 -tpv01.02"
set +e
"$update" -fu1 -inimg.681p -tmP6810-8350 -tv5.20 "-tc$crc" -tpc0x1234 -tpv01.02 </dev/null
code=$?
set -e

echo "== the controller after the update"
"$ovsim" show line1 | sed -n 1,12p
echo "== FW_UpdateResult.txt"
[[ -f "$home/FW_UpdateResult.txt" ]] && { tr -d '\r' <"$home/FW_UpdateResult.txt"; echo; }

echo "== the run in the history (ovhistory list, then ovhistory show)"
"$ovhistory" list --table --full-ids || true
run=$( (grep -o '"runId": "[0-9a-f-]*"' "$home/FW_UpdateResult.json" 2>/dev/null || true) | head -n 1 | cut -d'"' -f4)
if [[ -n "$run" ]]; then "$ovhistory" show "$run" || true; else echo "(no run recorded)"; fi

if [[ $code -eq 1 ]]; then
  echo "main job: the update passed (oVertaUpdate exit code 1)."
  exit 0
fi
echo "main job: the update did not pass (oVertaUpdate exit code $code)." >&2
exit 1
