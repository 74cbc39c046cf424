#!/usr/bin/env bash
# Checks that the launcher configures with the tests off when no test-only package can be found
# (GoogleTest, Google Benchmark, by CMake's own switch), and that nothing it would build links a
# test-only library (XTest, XFixes, GoogleTest, Google Benchmark). libpng is a build package: the
# launcher's description may name PNG pictures. Configures the release preset in a scratch build
# tree and removes it.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d "${TMPDIR:-/tmp}/setup-tests-off.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
hidden=()
for package in GTest benchmark; do
  hidden+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
done
if ! cmake --preset release -B "$scratch" "${hidden[@]}" >"$scratch.log" 2>&1; then
  cat "$scratch.log" >&2
  rm -f "$scratch.log"
  echo "check-tests-off: configuring without the tests needs a test-only package (above)" >&2
  exit 1
fi
rm -f "$scratch.log"
if used=$(grep -oE "lib(Xtst|Xfixes|gtest[a-z_]*|benchmark[a-z_]*)\.(so|a)" "$scratch/build.ninja" | sort -u) &&
   [ -n "$used" ]; then
  echo "check-tests-off: the build without tests links test-only libraries: $used" >&2
  exit 1
fi
echo "check-tests-off: configuring without the tests needs no test-only package"
