#!/usr/bin/env bash
# Runs a program under a private Xvfb, saves a screenshot of its window once the window shows, then
# ends the program. Usage: scripts/xvfb-shot.sh PROGRAM OUT.png WINDOW_NAME
# xshot is taken from the build tree the program was built in.
set -euo pipefail
program=$1
out=$2
name=$3
xshot=$(dirname "$program")/tools/xshot/xshot
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
if ! read -r -u 3 display; then
  echo "xvfb-shot: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$display
"$program" &
pid=$!
status=0
"$xshot" "$out" "$name" || status=$?
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
exit "$status"
