#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer in
# build-asan and runs the tests there. Any sanitizer report aborts the test that made it, so the
# script exits non-zero.
# Usage: scripts/sanitize.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-asan
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
# The unit and headless groups run here. The end-to-end groups drive the release program under
# Xvfb with real timing; a sanitized build is several times slower and proves nothing more there.
# Valgrind cannot run a sanitized program: the memcheck session belongs to the plain build.
exclude='^(x11_backend_test|app_e2e_tests|desktop_e2e_tests|wm_e2e_tests|e2e_faults_test|medium_e2e_tests|session_memcheck)$'

cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSETUP_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$out" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=$out/Testing/sanitize.log
mkdir -p "$(dirname "$log")"
status=0
ctest --test-dir "$out" --output-on-failure -j "$(nproc)" -E "$exclude" "$@" 2>&1 | tee "$log" || status=$?
# A report from a process whose failure a test tolerated (a child it started) still counts.
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|:[0-9]+:[0-9]+: runtime error:" "$log"; then
  echo "sanitize.sh: sanitizer reports in the test output (see $log)" >&2
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
