#!/usr/bin/env bash
# The main job on the built-in sample scene: builds the four exporter builds, the stand-in host program
# kirohost, kirocheck and the wizard, then lets kirohost open the exporter on the sample, play its preview
# and save the files (build/kirohost/ unless --out says otherwise). Any kirohost option may follow:
#   scripts/main_job.sh [--host 3|4|5|6] [--scene FILE.json] [--wizard] [--help] ...
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default > /dev/null
cmake --build --preset default --target kirohost kirocheck kirowizard
./build/default/tools/kirohost/kirohost "$@"
