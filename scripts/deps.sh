#!/usr/bin/env bash
# Installs the Debian packages the project needs that are missing. Usage: scripts/deps.sh run|test
set -euo pipefail
# Building the launcher and its tools; zlib is for the screenshot's PNG (it comes with FreeType's);
# libpng and the wordmark face are for making the launcher from its description (tools/launcherc).
build=(cmake ninja-build g++ pkg-config libx11-dev libx11-xcb-dev libfreetype-dev zlib1g-dev fonts-paratype libpng-dev fonts-texgyre)
# Tests, benchmarks (with the slow medium's FUSE), fuzzing, the medium image and the portable build's
# Debian 11 userland.
tools=(libgtest-dev libbenchmark-dev libfuse3-dev fuse3 libxtst-dev libxfixes-dev xvfb xdotool x11-utils openbox strace valgrind clang libclang-rt-14-dev xorriso debootstrap)
# The Windows launcher: mingw-w64 builds setup.exe, Wine runs it in its tests.
tools+=(g++-mingw-w64-x86-64-posix wine64)
# The window managers the launcher is tested under (tests/e2e/wm): those that start without a session bus.
tools+=(icewm jwm fluxbox twm fvwm metacity i3-wm awesome)
case "${1:-run}" in
  run) wanted=("${build[@]}" xvfb) ;;  # Xvfb for the screenshot when there is no display
  test) wanted=("${build[@]}" "${tools[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
