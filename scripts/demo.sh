#!/usr/bin/env bash
# Builds the engine and runs the sample program: it renders a small scene (a cube hierarchy, a
# billboard and a skinned strip) depth-sorted and depth-buffered and writes both frames as PNG files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target scene_sample
mkdir -p build/demo
./build/default/examples/scene_sample build/demo
