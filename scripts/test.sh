#!/usr/bin/env bash
# Builds the engine, the wizard and the tests with one preset (default or asan) and runs the test suite:
#   scripts/test.sh [default|asan]    (default: default)
# KIRO_UNITY_TESTS=ON in the environment compiles the tests as unity builds (as CI does), OFF as single files;
# unset, the build folder keeps what it was configured with (single files at first).
# The WebAssembly build (the wasm preset) comes first: the suite compares its frames with the native ones.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/script_output.sh
script_words scripts/test.sh "$@"
script_most test.sh 1 "$@"
preset="${1:-default}"
case $preset in
  default | asan) ;;
  *) echo "test.sh: no preset '$(printable "$preset")': default or asan" >&2; exit 2 ;;
esac
bash scripts/setup.sh
cmake --preset wasm
cmake --build --preset wasm
cmake --preset "$preset" ${KIRO_UNITY_TESTS:+"-DKIRO_UNITY_TESTS=$KIRO_UNITY_TESTS"}
cmake --build --preset "$preset"
# A preset can name only a fixed number of jobs: the machine's processors are counted here, unless
# CTEST_PARALLEL_LEVEL already says how many tests run at once.
if [ -n "${CTEST_PARALLEL_LEVEL:-}" ]; then
  ctest --preset "$preset"
else
  ctest --preset "$preset" -j "$(nproc)"
fi
