#!/usr/bin/env bash
# Runs a program under a private Xvfb, saves a screenshot once its window shows, then closes it.
# Usage: scripts/xvfb-shot.sh PROGRAM OUT.png
set -euo pipefail
program=$1
out=$2
xshot=$(dirname "$program")/tools/xshot/xshot
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
read -r -u 3 display
export DISPLAY=:$display
"$program" &
pid=$!
sleep 1.5
"$xshot" "$out"
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
