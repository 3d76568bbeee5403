#!/usr/bin/env bash
# oVertaUpdate.exe with its windows under Wine on a display of its own,
# updating a fresh simulated 6810 through the tests' HidBridge.dll as a
# station does, watched and photographed by WindowRunObserver.exe (the
# disclaimer, the sheet's page, mid-download, the uniformity popup of
# oVerta8350Suite.exe, the download's end). The station's settings ask for
# the disclaimer, which the observer accepts as an operator would.
#
# Environment:
#   HOST_BUILD      the Linux build folder (ovsim, ovimage)
#   UPDATE_EXE, SUITE_EXE, OBSERVER_EXE   the Windows programs
#   DEVICE_FOLDER   the folder of the tests' HidBridge.dll and devcon.exe
#   WINE_WITH_DISPLAY, DISPLAY_PREFIX   scripts/wine-with-display.sh and
#                   the build's prefix for programs with a display
#   PICTURE         optional: where to write the sheet mid-download as PNG
#                   (ImageMagick's convert), the README's picture
# Everything it makes is in a folder of its own under TMPDIR, removed at the
# end unless the test failed (the photographs are there: photos/*.bmp).
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/overta-window-process.XXXXXX")
# A 6810 of its own, served over TCP as for the other Windows tests.
fixture=$(dirname "$0")/../ovsim_device/ovsim-fixture.sh
failed=1
export OVERTA_DEBUG=stderr OVERTA_HISTORY=
unset OVERTA_UI
export OVERTA_LOCK_NAMESPACE=overta-window-process-$$
cleanup() {
  "$fixture" stop "$work/sim" || true
  if [ $failed = 0 ]; then rm -rf "$work"; else echo "kept for reading: $work" >&2; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/station" "$work/photos"
"$fixture" start "$HOST_BUILD/apps/ovsim/ovsim" "$work/sim" > /dev/null || fail "ovsim did not start"

station=$work/station
cp "$UPDATE_EXE" "$SUITE_EXE" "$DEVICE_FOLDER/devcon.exe" "$DEVICE_FOLDER/HidBridge.dll" "$station/"
# An image long enough that the download is seen under way.
built=$("$HOST_BUILD/apps/ovimage/ovimage" build "$station/img.681p" --model 6810 --records 2000 \
  --param-crc 0x1234 --param-version 1.2)
[[ $built =~ firmware\ CRC\ (0x[0-9A-F]{4}),\ identity\ ([^ ]+)\ ([^ ]+) ]] || fail "ovimage said: $built"
printf '[FW_UPDATE_PARAM]\r\nShowDeclaration=1\r\n' > "$station/oVertaUpdate.ini"

code=0
OVSIM_SOCKET="tcp:127.0.0.1:$(cat "$work/sim/ovsim.port")" timeout 280 "$WINE_WITH_DISPLAY" "$DISPLAY_PREFIX" \
  "$OBSERVER_EXE" "Z:$work/photos" "Z:$station" -fu1 -inimg.681p "-tm${BASH_REMATCH[2]}" \
  "-tv${BASH_REMATCH[3]}" "-tc${BASH_REMATCH[1]}" -tpc0x1234 -tpv01.02 > "$work/observer.out" 2> "$work/tool.err" \
  || code=$?
cat "$work/observer.out"
[ $code = 0 ] || fail "the observer ended with $code: $(grep FAIL "$work/observer.out"; tail -5 "$work/tool.err")"
grep -q '^ok: the tool ended with 1' "$work/observer.out" || fail "the observer did not see the end"
# What the run leaves beside the tool, as without windows.
for file in FW_UpdateResult.txt TS_Log.txt; do
  [ -s "$station/$file" ] || fail "no $file in the station folder"
done
tr -d '\r' < "$station/FW_UpdateResult.txt" | grep -q ' Pass$' || fail "the result file says no pass: $(cat "$station/FW_UpdateResult.txt")"
grep -q '^Result: Pass' "$station/TS_Log.txt" || fail "the log says no pass"
for photo in screen-disclaimer screen-mid-download sheet-mid-download screen-download-end sheet-download-end screen-uniformity; do
  [ -s "$work/photos/$photo.bmp" ] || fail "no photograph $photo"
done
if [ -n "${PICTURE:-}" ]; then
  convert "$work/photos/sheet-mid-download.bmp" "$PICTURE"
  echo "wrote $PICTURE"
fi
failed=0
