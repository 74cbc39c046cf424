#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer in
# build-asan (the asan preset) and runs the tests there. Any sanitizer report aborts the test that
# made it, so the script exits non-zero.
# Usage: scripts/sanitize.sh [extra ctest arguments]
#
# The asan test preset runs the unit and headless labels, launcherc's readers among them. The
# end-to-end tests drive the release program under Xvfb with real timing; a sanitized build is
# several times slower and proves nothing more there. The description tests are the exception: they
# run launcherc itself on hostile descriptions and pictures and need no display, so they run here
# too. Valgrind cannot run a sanitized program: the memcheck session (label valgrind) belongs to the
# plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-asan
cmake --preset asan >/dev/null
cmake --build --preset asan

log=$out/Testing/sanitize.log
mkdir -p "$(dirname "$log")"
status=0
ctest --preset asan -j "$(nproc)" "$@" 2>&1 | tee "$log" || status=$?
ctest --preset asan-description -j "$(nproc)" "$@" 2>&1 | tee -a "$log" || status=$?
# A report from a process whose failure a test tolerated (a child it started) still counts.
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|:[0-9]+:[0-9]+: runtime error:" "$log"; then
  echo "sanitize.sh: sanitizer reports in the test output (see $log)" >&2
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
