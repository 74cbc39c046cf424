#!/usr/bin/env bash
# Installs the Debian packages the project needs that are missing. Usage: scripts/deps.sh run|medium|test
#   run     building and running the launcher here
#   medium  also the portable launchers that media carry (cmake --install, scripts/make-medium)
#   test    everything the tests need
set -euo pipefail
# Building the launcher and its tools; zlib is for the screenshot's PNG (it comes with FreeType's);
# libpng and the wordmark face are for making the launcher from its description (tools/launcherc).
build=(cmake ninja-build g++ pkg-config libx11-dev libx11-xcb-dev libfreetype-dev zlib1g-dev fonts-paratype libpng-dev fonts-texgyre)
# The launchers media carry (scripts/portable-build): this machine's clang and lld against Debian 11
# sysroots, which apt fetches (its keyring checks them), stripped by LLVM's strip.
portable=(clang lld llvm debian-archive-keyring)
# Tests, benchmarks (with the slow medium's FUSE), fuzzing, the medium image, the arm64 launcher's runs
# (qemu-aarch64) and the optional Debian 11 userland the portable launcher can also be tried in.
tools=(libgtest-dev libbenchmark-dev libfuse3-dev fuse3 libxtst-dev libxfixes-dev libxdamage-dev xvfb xdotool x11-utils openbox strace valgrind libclang-rt-14-dev xorriso qemu-user debootstrap)
# The window managers the launcher is tested under (tests/e2e/wm); xfwm4 and marco run under a session
# bus of their own (dbus-run-session), marco with the MATE settings' schemas.
tools+=(icewm jwm fluxbox twm fvwm metacity i3-wm awesome herbstluftwm bspwm xfwm4 dbus-daemon marco mate-settings-daemon-common)
# The layout check and the static checks (scripts/format, scripts/tidy), pinned to Debian 12's LLVM 14.
tools+=(clang-format-14 clang-tidy-14)
# Faces for the tests of descriptions that name one (Font =): CJK, and Greek.
tools+=(fonts-ipafont-gothic fonts-dejavu-core)
# The Windows launcher: mingw-w64 builds setup.exe, Wine runs it in its tests.
tools+=(g++-mingw-w64-x86-64-posix wine64)
case "${1:-run}" in
  run) wanted=("${build[@]}" xvfb) ;;  # Xvfb for the screenshot when there is no display
  medium) wanted=("${build[@]}" "${portable[@]}" xorriso) ;;
  test) wanted=("${build[@]}" "${portable[@]}" "${tools[@]}") ;;
  *) echo "usage: $0 run|medium|test" >&2; exit 2 ;;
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
