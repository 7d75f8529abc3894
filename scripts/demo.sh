#!/usr/bin/env bash
# Builds the engine and runs the sample program on its built-in scene.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target kiro_info
./build/default/examples/kiro_info
