#!/usr/bin/env bash
# Plays a fixture scene (a box moving over a floor) for two seconds through the real exporter window, headless,
# and saves every frame the window shows as build/exporter_window/frame_NNNNNN.png (the Win32 stand-in's frame
# saving, KIRO_FRAME_FOLDER). Usage: scripts/play_exporter_window.sh [host build 3..4] [every n-th frame]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/script_output.sh
script_words "scripts/$(basename "$0")" "$@"
script_most play_exporter_window.sh 2 "$@"
host="${1:-4}"
every="${2:-1}"
script_number play_exporter_window.sh "the host build" "$host" 3 4
script_number play_exporter_window.sh "the frame step" "$every" 1
folder="$PWD/build/exporter_window"
# The configure and the build show a line per stage and the build's percentage; what they print goes to
# build/play_exporter_window.log.
progress_begin play_exporter_window.sh build/play_exporter_window.log "the configure and the build"
progress_stage "configuring the build (cmake --preset default)" cmake --preset default
progress_build "building kiro_exporter_ui_host${host}_tests" \
  cmake --build --preset default --target "kiro_exporter_ui_host${host}_tests" -- -j3
rm -rf "$folder"
mkdir -p "$folder"
KIRO_FRAME_FOLDER="$folder" KIRO_FRAME_EVERY="$every" \
  "./build/default/tests/exporter/kiro_exporter_ui_host${host}_tests" \
  --gtest_filter='PlayTest.AFixtureScenePlaysForTwoSecondsInTheRealWindow'
echo "frames in $(printable "$folder"): $(ls "$folder" | wc -l)"
