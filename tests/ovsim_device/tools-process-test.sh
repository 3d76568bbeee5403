#!/usr/bin/env bash
# The real Windows programs under Wine, beside the tests' HidBridge.dll and
# devcon.exe, as a station holds them with the maker's:
#
#   update MODEL    a whole unattended update of a fresh simulated MODEL,
#                   once by the Linux oVertaUpdate over the ovsim socket and
#                   once by oVertaUpdate.exe over TCP through HidBridge.dll;
#                   both end with exit code 1, and FW_UpdateResult.txt and
#                   TS_Log.txt are byte for byte the same. A model that
#                   builds a uniformity table runs oVerta8350Suite.exe from
#                   the tool's folder, which must build it. The run that
#                   oVertaUpdate.exe keeps in its station history file reads
#                   the same through ovhistory.exe as through the Linux
#                   ovhistory: every listing, record and export, byte for
#                   byte.
#   ovhistory       ovhistory.exe refuses what the Windows build lacks (sync,
#                   serve, a postgresql:// history) with one line and exit
#                   code 1, and a wrong command line as the Linux one does.
#   running         a second oVertaUpdate.exe says the first is running and
#                   ends with 0; the first runs on until asked to end.
#   broken          a HidBridge.dll that lacks an ordinal or is no library:
#                   one line naming the file, then the tool runs with no
#                   controller and ends normally when asked to.
#
# Usage: tools-process-test.sh CASE [MODEL] with the environment
#   HOST_BUILD      the Linux build folder (ovsim, oVertaUpdate, ovimage,
#                   devcon, oVerta8350Suite, ovhistory)
#   UPDATE_EXE, SUITE_EXE, OVIMAGE_EXE, OVHISTORY_EXE   the Windows tools
#   DEVICE_FOLDER   the folder of the tests' HidBridge.dll and devcon.exe
#   LACKING_DLL     a HidBridge.dll that lacks one ordinal
#   WINE_RUN, WINE_PREFIX   scripts/wine-run.sh and the build's prefix
# Everything it makes is in a folder of its own under the build's temporary
# folder (TMPDIR), removed at the end unless the case failed.
set -euo pipefail

case_name=${1:?usage: $0 update MODEL | running | broken | ovhistory}
work=$(mktemp -d "${TMPDIR:-/tmp}/overta-tools-process.XXXXXX")
ovsim_pid=
failed=1
# Both systems' tools: the console front end, the debugger's lines on
# stderr, no run history (the Windows one would go into the prefix's
# application data, the Linux one into the user's).
export OVERTA_UI=console OVERTA_DEBUG=stderr OVERTA_HISTORY=
# Single-instance names of this run's own: tests beside it, and a station's
# real copies, hold theirs.
export OVERTA_LOCK_NAMESPACE=overta-tools-process-$$
cleanup() {
  if [ -n "$ovsim_pid" ]; then kill -TERM "$ovsim_pid" 2> /dev/null || true; wait "$ovsim_pid" 2> /dev/null || true; fi
  if [ $failed = 0 ]; then rm -rf "$work"; else echo "kept for reading: $work" >&2; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A fresh ovsim serving one controller of MODEL named "unit": its Unix
# socket for the Linux tool, a loopback port for the DLL.
start_ovsim() {
  rm -rf "$work/sim"
  mkdir -p "$work/sim"
  setsid "$HOST_BUILD/apps/ovsim/ovsim" serve --socket "$work/sim/ovsim.sock" --state "$work/sim/state" \
    --listen-tcp 127.0.0.1:0 --port-file "$work/sim/ovsim.port" --controller "unit=$1" \
    < /dev/null > "$work/sim/out" 2> "$work/sim/err" &
  ovsim_pid=$!
  for _ in $(seq 1 500); do
    [ -s "$work/sim/ovsim.port" ] && return 0
    kill -0 "$ovsim_pid" 2> /dev/null || break
    sleep 0.02
  done
  cat "$work/sim/err" >&2
  fail "ovsim did not start"
}
stop_ovsim() {
  kill -TERM "$ovsim_pid"
  wait "$ovsim_pid" || true
  ovsim_pid=
}

# A station folder of the Windows tools with `dll` as its HidBridge.dll.
windows_station() {
  local folder=$1 dll=$2
  mkdir -p "$folder"
  cp "$UPDATE_EXE" "$SUITE_EXE" "$DEVICE_FOLDER"/devcon.exe "$folder"/
  cp "$dll" "$folder"/HidBridge.dll
}

# Starts oVertaUpdate.exe of `folder` in the background, in that folder,
# its output in OUT and ERR (its console front end reads nothing); `tool`
# is then its Linux process, which is Wine's program
# itself (every step execs the next), so a signal reaches the tool.
start_windows_tool() {
  local folder=$1 out=$2 err=$3
  shift 3
  (cd "$folder" && exec "$WINE_RUN" "$WINE_PREFIX" ./oVertaUpdate.exe "$@" < /dev/null > "$out" 2> "$err") &
  tool=$!
  started+=("$tool")
}

# Runs oVertaUpdate.exe of `folder` to its end (OUT, ERR and arguments as
# for start_windows_tool); its exit code is this function's.
run_windows_tool() {
  start_windows_tool "$@"
  wait "$tool"
}

# Wine turns SIGINT into the console's Ctrl+C, which the tool takes as its
# quit request: it ends with exit code 0.
tool_ended_by_interrupt() {
  local pid=$1 err=$2 code=0
  kill -INT "$pid" 2> /dev/null || true
  wait "$pid" || code=$?
  [ $code = 0 ] || fail "ended with $code, not by its quit request: $(cat "$err")"
}

wait_for_text() {
  local file=$1 text=$2
  for _ in $(seq 1 1500); do
    grep -qF -- "$text" "$file" 2> /dev/null && return 0
    sleep 0.02
  done
  fail "no \"$text\" in $file: $(cat "$file")"
}

case $case_name in
  update)
    model=${2:?usage: $0 update MODEL}
    # The image of ovimage's default kernel for the model, by the Linux
    # ovimage; ovimage.exe must write the very same bytes.
    # A 6100 shows its device string after its model, and is compared so.
    shown_after=
    case $model in
      6810) extension=681p ;;
      6100) extension=ovtp shown_after='(Rev.6100)' ;;
      *) fail "no image extension known for $model" ;;
    esac
    image=img.$extension
    mkdir -p "$work/linux" "$work/image"
    built=$("$HOST_BUILD/apps/ovimage/ovimage" build "$work/image/$image" --model "$model" --records 200 \
      --param-crc 0x1234 --param-version 1.2)
    [[ $built =~ firmware\ CRC\ (0x[0-9A-F]{4}),\ identity\ ([^ ]+)\ ([^ ]+) ]] || fail "ovimage said: $built"
    target=(-fu1 "-in$image" "-tm${BASH_REMATCH[2]}$shown_after" "-tv${BASH_REMATCH[3]}" "-tc${BASH_REMATCH[1]}" -tpc0x1234 -tpv01.02)
    windows_station "$work/windows" "$DEVICE_FOLDER/HidBridge.dll"
    (cd "$work/windows" && "$WINE_RUN" "$WINE_PREFIX" "$OVIMAGE_EXE" build "$image" --model "$model" \
      --records 200 --param-crc 0x1234 --param-version 1.2 > /dev/null)
    cmp "$work/image/$image" "$work/windows/$image" || fail "ovimage.exe wrote another image"

    start_ovsim "$model"
    cp "$work/image/$image" "$work/linux/"
    ln -s "$HOST_BUILD/apps/devcon/devcon" "$work/linux/devcon"
    ln -s "$HOST_BUILD/apps/oVerta8350Suite/oVerta8350Suite" "$work/linux/oVerta8350Suite"
    code=0
    (cd "$work/linux" && OVERTA_HOME=$work/linux XDG_CONFIG_HOME=$work/linux/config XDG_STATE_HOME=$work/linux/state \
      OVERTA_DEVICE="sim:$work/sim/ovsim.sock" timeout 120 "$HOST_BUILD/apps/oVertaUpdate/oVertaUpdate" "${target[@]}" < /dev/null > ../linux.out 2>&1) || code=$?
    [ $code = 1 ] || fail "the Linux run ended with $code: $(cat "$work/linux.out")"
    "$HOST_BUILD/apps/ovsim/ovsim" --socket "$work/sim/ovsim.sock" show unit > "$work/linux.controller"
    stop_ovsim

    start_ovsim "$model"
    code=0
    # The Windows run keeps its history in the station folder (a path as
    # Windows names it: Wine's drive Z: is the Linux root).
    history=$work/windows/history.sqlite
    OVERTA_HISTORY="sqlite:Z:$history" OVSIM_SOCKET="tcp:127.0.0.1:$(cat "$work/sim/ovsim.port")" \
      run_windows_tool "$work/windows" "$work/windows.out" "$work/windows.err" "${target[@]}" || code=$?
    [ $code = 1 ] || fail "the Windows run ended with $code: $(cat "$work/windows.out" "$work/windows.err")"
    grep -qF "Status: Firmware Update Success!" "$work/windows.out" || fail "no success: $(cat "$work/windows.out")"
    for file in FW_UpdateResult.txt TS_Log.txt; do
      cmp "$work/linux/$file" "$work/windows/$file" || fail "$file differs: $(diff "$work/linux/$file" "$work/windows/$file")"
    done
    # The controller ends in the same state, memory, tables and all: the
    # same firmware, and the uniformity table (for a model that has one)
    # built by oVerta8350Suite.exe as by the Linux one.
    "$HOST_BUILD/apps/ovsim/ovsim" --socket "$work/sim/ovsim.sock" show unit > "$work/windows.controller"
    grep -qF "version \"${BASH_REMATCH[3]}\"" "$work/windows.controller" \
      || fail "the controller does not run ${BASH_REMATCH[3]}: $(cat "$work/windows.controller")"
    cmp "$work/linux.controller" "$work/windows.controller" \
      || fail "the controllers differ: $(diff "$work/linux.controller" "$work/windows.controller")"

    # The run as oVertaUpdate.exe kept it, read by both ovhistory programs
    # from the same file.
    [ -s "$history" ] || fail "oVertaUpdate.exe kept no history in $history"
    linux_history() { OVERTA_HISTORY="sqlite:$history" "$HOST_BUILD/apps/ovhistory/ovhistory" "$@"; }
    windows_history() { OVERTA_HISTORY="sqlite:Z:$history" "$WINE_RUN" "$WINE_PREFIX" "$OVHISTORY_EXE" "$@"; }
    listed=$(linux_history list --csv) || fail "ovhistory list failed on the file oVertaUpdate.exe kept"
    [ "$(printf '%s\n' "$listed" | grep -c .)" = 2 ] || fail "not one run listed: $listed"
    [[ $(printf '%s\n' "$listed" | sed -n 2p) == *",pass,"* ]] || fail "the run is not listed as passed: $listed"
    run_id=$(linux_history list --json | sed -n 's/.*"runId": "\([^"]*\)".*/\1/p')
    [ -n "$run_id" ] || fail "no run id listed"
    readings=("list --csv" "list --table" "list --json --full-ids" "list --csv --verdict pass --unit nobody"
      "show $run_id" "show ${run_id:0:8} --json" "export --csv" "export --json" "stats --csv" "stats --json")
    for reading in "${readings[@]}"; do
      read -r -a words <<< "$reading"
      linux_code=0 windows_code=0
      linux_history "${words[@]}" > "$work/read.linux" 2> "$work/read.linux.err" || linux_code=$?
      windows_history "${words[@]}" > "$work/read.windows" 2> "$work/read.windows.err" || windows_code=$?
      [ $linux_code = 0 ] || fail "ovhistory $reading ended with $linux_code: $(cat "$work/read.linux.err")"
      [ $windows_code = 0 ] || fail "ovhistory.exe $reading ended with $windows_code: $(cat "$work/read.windows.err")"
      [ -s "$work/read.linux" ] || fail "ovhistory $reading printed nothing"
      cmp "$work/read.linux" "$work/read.windows" \
        || fail "ovhistory.exe $reading differs: $(diff "$work/read.linux" "$work/read.windows")"
    done ;;

  ovhistory)
    mkdir -p "$work/station"
    cd "$work/station"
    # What the Windows build lacks: one line saying so and where it is done
    # instead, exit code 1.
    lacking=("sync|sync is not available in the Windows build" \
      "sync --to postgresql://line/runs|sync is not available in the Windows build" \
      "serve|serve is not available in the Windows build" \
      "serve --listen 127.0.0.1:0|serve is not available in the Windows build" \
      "list --history postgresql://line/runs|a postgresql:// history is not available in the Windows build")
    for refused in "${lacking[@]}"; do
      read -r -a words <<< "${refused%%|*}"
      code=0
      "$WINE_RUN" "$WINE_PREFIX" "$OVHISTORY_EXE" "${words[@]}" > out 2> err || code=$?
      [ $code = 1 ] || fail "ovhistory.exe ${refused%%|*} ended with $code: $(cat out err)"
      [ ! -s out ] || fail "ovhistory.exe ${refused%%|*} printed: $(cat out)"
      said=$(tr -d '\r' < err)
      [ "$(printf '%s\n' "$said" | grep -c .)" = 1 ] || fail "ovhistory.exe ${refused%%|*} said more than a line: $said"
      [[ $said == "ovhistory: ${refused#*|}"* && $said == *"Linux machine"* ]] \
        || fail "ovhistory.exe ${refused%%|*} said: $said"
    done
    # A command line either program refuses: the same exit code and words
    # (a Windows program ends its error lines with CR LF).
    for wrong in "export" "export --csv --json" "list --from yesterday" "frobnicate" "list --history mysql://x" \
        "show 0b6c --history sqlite:missing.sqlite"; do
      read -r -a words <<< "$wrong"
      linux_code=0 windows_code=0
      "$HOST_BUILD/apps/ovhistory/ovhistory" "${words[@]}" > /dev/null 2> err.linux || linux_code=$?
      "$WINE_RUN" "$WINE_PREFIX" "$OVHISTORY_EXE" "${words[@]}" > /dev/null 2> err.windows || windows_code=$?
      [ $linux_code != 0 ] || fail "ovhistory $wrong was not refused"
      [ $windows_code = $linux_code ] || fail "ovhistory.exe $wrong ended with $windows_code, not $linux_code"
      [ "$(tr -d '\r' < err.windows)" = "$(cat err.linux)" ] \
        || fail "ovhistory.exe $wrong said: $(cat err.windows), not: $(cat err.linux)"
    done
    [ ! -e missing.sqlite ] || fail "reading a missing history made the file" ;;

  running)
    windows_station "$work/station" "$DEVICE_FOLDER/HidBridge.dll"
    # No ovsim: the first copy waits for a controller.
    start_windows_tool "$work/station" "$work/first.out" "$work/first.err" -fu1
    first=$tool
    wait_for_text "$work/first.out" "No Link"
    # A Windows console program ends its lines with CR LF.
    run_windows_tool "$work/station" "$work/second.out" "$work/second.err" -fu1 || fail "the second copy ended with $?"
    second=$(cat "$work/second.out" "$work/second.err")
    [ "$second" = $'[Warning!] OVERTA_UPDATE is already running\r' ] || fail "the second copy said: $second"
    kill -0 "$first" 2> /dev/null || fail "the first copy ended: $(cat "$work/first.out")"
    tool_ended_by_interrupt "$first" "$work/first.err" ;;

  broken)
    printf 'This file is a note about a device library, not a device library itself.\n' > "$work/note.dll"
    # Each library and the end of the line that says why it is refused.
    for refused in "$LACKING_DLL|: lacks ordinal 71 (DevIAPWriteBlock); no controller can be reached" \
                   "$work/note.dll|: cannot be loaded: "; do
      dll=${refused%%|*} why=${refused#*|}
      rm -rf "$work/station"
      windows_station "$work/station" "$dll"
      start_windows_tool "$work/station" "$work/out" "$work/err" -fu1
      wait_for_text "$work/out" "Title: oVertaUpdate v2.3.2.7 For ZK-Demo - No Link"
      tool_ended_by_interrupt "$tool" "$work/err"
      said=$(grep "oVertaUpdate: device library .*HidBridge.dll: " "$work/err" || true)
      [ "$(printf '%s' "$said" | grep -c .)" = 1 ] || fail "not said once why $dll is refused: $(cat "$work/err")"
      [[ $said == *"$why"* ]] || fail "$dll refused with: $said"
      grep -qF "[oVertaUpdate] Exit." "$work/err" || fail "no normal end: $(cat "$work/err")"
    done ;;

  *) fail "no case $case_name" ;;
esac
failed=0
echo "PASS: $case_name ${2:-}"
