#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer in
# build-asan and runs the tests there. Any sanitizer report aborts the test that made it, so the
# script exits non-zero. Tests that check the release program's own link (its static C++ runtime,
# the libraries it needs) are left out: this build is not that program.
# Usage: scripts/sanitize.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-asan
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
# The groups (ctest names) that check the release link of build/setup: desktop_e2e_tests holds
# LauncherBinary (ldd: no libstdc++) and LauncherFootprint (files opened), which a sanitized program
# cannot pass. The rest of that group runs on its own below, without those two suites.
exclude='^desktop_e2e_tests$'
release_only='LauncherBinary.*:LauncherFootprint.*'

cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSETUP_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$out" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=$out/Testing/sanitize.log
mkdir -p "$(dirname "$log")"
status=0
other=0
# The rest of the release-link group runs beside the others.
# (Only for a full run: extra ctest arguments choose the tests.)
if [ $# -eq 0 ] && ctest --test-dir "$out" -N -R "$exclude" | grep -q "Test *#"; then
  GTEST_FILTER="-$release_only" ctest --test-dir "$out" --output-on-failure -R "$exclude" \
    >"$log.desktop" 2>&1 &
  other=$!
fi
ctest --test-dir "$out" --output-on-failure -j "$(nproc)" -E "$exclude" "$@" 2>&1 | tee "$log" || status=$?
if [ "$other" -ne 0 ]; then
  wait "$other" || status=$?
  tee -a "$log" <"$log.desktop"
fi
# A report from a process whose failure a test tolerated (a child it started) still counts.
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|:[0-9]+:[0-9]+: runtime error:" "$log"; then
  echo "sanitize.sh: sanitizer reports in the test output (see $log)" >&2
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
