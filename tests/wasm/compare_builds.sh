#!/usr/bin/env bash
# Runs the native kiro_frame_hashes and the WebAssembly one under node and compares their lines: every
# frame, sequence and sweep must give the same hash. Exit 77 (skipped) without a WebAssembly build.
#   compare_builds.sh NATIVE_PROGRAM WASM_SCRIPT
set -euo pipefail
native=$1
wasm=$2
if [ ! -f "$wasm" ]; then
  echo "no WebAssembly build at $wasm: scripts/test.sh builds it (cmake --preset wasm)"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native" > "$out/native.txt" &
native_pid=$!
# Emscripten's own JavaScript modules are in the folder of Debian's node modules.
NODE_PATH=${NODE_PATH:-/usr/share/nodejs} node "$wasm" > "$out/wasm.txt"
wait "$native_pid"
lines=$(wc -l < "$out/native.txt")
if ! diff "$out/native.txt" "$out/wasm.txt" > "$out/diff.txt"; then
  echo "the WebAssembly build differs from the native one (< native, > WebAssembly; after a change of the" \
    "engine, cmake --build --preset wasm brings it up to date):"
  cat "$out/diff.txt"
  exit 1
fi
grep -q "^frame " "$out/native.txt" && grep -q "^sequence " "$out/native.txt" || { echo "no frames compared"; exit 1; }
if grep -q " failed: " "$out/native.txt"; then
  grep " failed: " "$out/native.txt"
  exit 1
fi
echo "$lines results identical in both builds ($(grep -c '^frame ' "$out/native.txt") frames)"
