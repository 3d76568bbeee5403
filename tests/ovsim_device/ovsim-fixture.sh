#!/usr/bin/env bash
# Starts and stops the Linux ovsim that the Windows tests reach over TCP
# (CTest's fixture around them):
#
#   ovsim-fixture.sh start OVSIM FOLDER   serve one 6810 ("main") with its
#                                         socket and state in FOLDER, TCP on
#                                         a port of the kernel's choice,
#                                         written to FOLDER/ovsim.port
#   ovsim-fixture.sh stop FOLDER          end it (it saves and exits)
#
# FOLDER is the build's own, made afresh at every start: nothing of a
# station's ovsim (its socket, its state, a fixed port) is touched.
set -euo pipefail

case "${1:-}" in
  start)
    [ $# -eq 3 ] || { echo "usage: $0 start OVSIM FOLDER" >&2; exit 2; }
    ovsim=$2 folder=$3
    if [ -e "$folder/ovsim.pid" ]; then "$0" stop "$folder" || true; fi
    rm -rf "$folder"
    mkdir -p "$folder"
    # Its own session: CTest waits for the start test's output streams to
    # close, so the server keeps none of them.
    setsid "$ovsim" serve --socket "$folder/ovsim.sock" --state "$folder/state" \
      --listen-tcp 127.0.0.1:0 --port-file "$folder/ovsim.port" --save-delay 20 \
      --controller main=6810 < /dev/null > "$folder/ovsim.out" 2> "$folder/ovsim.err" &
    echo $! > "$folder/ovsim.pid"
    for _ in $(seq 1 500); do
      if [ -s "$folder/ovsim.port" ]; then
        echo "ovsim serving on tcp:127.0.0.1:$(cat "$folder/ovsim.port")"
        exit 0
      fi
      kill -0 "$(cat "$folder/ovsim.pid")" 2> /dev/null || break
      sleep 0.02
    done
    echo "$0: ovsim did not start:" >&2
    cat "$folder/ovsim.err" >&2
    exit 1 ;;
  stop)
    [ $# -eq 2 ] || { echo "usage: $0 stop FOLDER" >&2; exit 2; }
    folder=$2
    [ -e "$folder/ovsim.pid" ] || exit 0
    pid=$(cat "$folder/ovsim.pid")
    rm -f "$folder/ovsim.pid"
    kill -TERM "$pid" 2> /dev/null || exit 0
    for _ in $(seq 1 250); do
      kill -0 "$pid" 2> /dev/null || exit 0
      sleep 0.02
    done
    kill -KILL "$pid" 2> /dev/null || true ;;
  *)
    echo "usage: $0 start OVSIM FOLDER | stop FOLDER" >&2
    exit 2 ;;
esac
