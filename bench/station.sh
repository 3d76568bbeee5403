# A line station of the bench scripts' own, sourced by them (bash):
#
#   bench_station NAME       a folder /tmp/overta-NAME.XXXXXX ($work) holding
#                            copies of the programs of $BUILD_DIR (default
#                            build), the tools' folder ($home, with devcon
#                            and oVerta8350Suite beside the update tool) and
#                            the ovsim socket path ($socket); sets $ovsim,
#                            $ovimage, $update, $suite, $devcon.
#   bench_images             two 6810 images of versions 5.20 and 5.21 in
#                            $home; sets args[0] and args[1] to the update
#                            tool's switches for each.
#
# The programs run from copies, so a rebuild during an hour-long run changes
# nothing under it. The tools bind their single-instance names in a lock
# namespace of this run's own (it neither blocks nor waits for a real copy on
# the machine) and record into a run history of their own, never the
# station's file or the line's server.

bench_station() {
  local name=$1 root build program
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
  work=$(mktemp -d "/tmp/overta-$name.XXXXXX")
  mkdir -p "$work/bin"
  for program in ovsim ovimage oVertaUpdate oVerta8350Suite devcon; do
    local found
    found=$(find "$build/apps" -maxdepth 2 -type f -name "$program" -perm -u+x | head -n 1)
    [[ -x "$found" ]] || { echo "$name: build first ($build)" >&2; rm -rf "$work"; exit 2; }
    cp "$found" "$work/bin/"
  done
  # The modules the tools load: the window front end when the windows are
  # chosen, the line server's side when records go to a server.
  for module in liboverta_gui.so liboverta_history_server.so; do
    cp "$build/apps/oVertaUpdate/$module" "$work/bin/" 2>/dev/null || true
  done
  ovsim=$work/bin/ovsim; ovimage=$work/bin/ovimage; update=$work/bin/oVertaUpdate
  suite=$work/bin/oVerta8350Suite; devcon=$work/bin/devcon
  home="$work/home"; mkdir -p "$home"
  socket="$work/ovsim.sock"
  export OVERTA_DEVICE="sim:$socket" OVERTA_HOME="$home" OVERTA_UI=console
  export OVERTA_LOCK_NAMESPACE="overta-bench-$$"
  export XDG_STATE_HOME="$work/state-home"; unset OVERTA_HISTORY
  ln -s "$devcon" "$home/devcon"
  ln -s "$suite" "$home/oVerta8350Suite"
}

bench_images() {
  local v summary crc
  args=()
  # The target identity of each image comes from ovimage's summary.
  for v in 5.20 5.21; do
    summary=$("$ovimage" build "$home/img$v.681p" --records 2048 --model 6810 --version "$v" \
      --identity-model P6810-8350 --param-crc 0x1234 --param-version 1.2)
    crc=$(grep -o 'firmware CRC 0x[0-9A-F]\{4\}' <<< "$summary" | awk '{print $3}')
    args+=("-fu1 -inimg$v.681p -tmP6810-8350 -tv$v -tc$crc -tpc0x1234 -tpv01.02")
  done
}
