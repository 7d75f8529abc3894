#!/usr/bin/env bash
# Installs the Debian 12 packages of the named groups that are missing (as root); with no group, what
# the build, the tests and the benchmarks need:
#   scripts/setup.sh [group ...]
# Groups: build, tests, bench, wizard, web (Emscripten and node, for the WebAssembly build, and Chromium, in
# which the tests play the published page), display (xvfb-run, for the wizard on a machine without a
# display), format, screenshots (all but display, format and screenshots by default).
set -euo pipefail
. "$(dirname "$0")/script_output.sh"
script_words "$0" "$@"

packages_of() {
  case "$1" in
    build) echo cmake ninja-build g++ binutils libstb-dev nlohmann-json3-dev ;;
    tests) echo libgtest-dev libgmock-dev pkgconf ;;
    bench) echo libbenchmark-dev libosmesa6-dev ;;
    wizard) echo qt6-base-dev ;;
    web) echo emscripten clang-14 nodejs node-acorn chromium ;;
    display) echo xvfb xauth ;;
    format) echo clang-format ;;
    screenshots) echo xvfb xauth x11-apps imagemagick xdotool ;;
    *) echo "setup.sh: no package group '$(printable "$1")'" >&2; return 1 ;;
  esac
}

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build tests bench wizard web)
# Every group is known before anything is looked up or installed.
for group in "${groups[@]}"; do packages_of "$group" >/dev/null || exit 2; done
packages=()
for group in "${groups[@]}"; do
  listed_text=$(packages_of "$group")
  read -r -a listed <<<"$listed_text"
  packages+=("${listed[@]}")
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
