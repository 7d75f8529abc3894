#!/usr/bin/env bash
# Builds the engine and runs the sample programs on their built-in scenes; the frames go to build/demo/.
#   scripts/demo.sh       (it takes no word but -h or --help)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/script_output.sh
script_words scripts/demo.sh "$@"
script_most demo.sh 0 "$@"
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target scene_sample textured_sample lit_cube
mkdir -p build/demo
./build/default/examples/scene_sample build/demo
./build/default/examples/textured_sample build/demo
./build/default/examples/lit_cube build/demo/lit_cube.png
