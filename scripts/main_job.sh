#!/usr/bin/env bash
# The main job on the built-in sample scene: builds the four exporter builds, the stand-in host program
# kirohost, kirocheck and the wizard, then lets kirohost open the exporter on the sample, play its preview
# and save the files (build/kirohost/ unless --out says otherwise). Any kirohost option may follow:
#   scripts/main_job.sh [--host 3|4|5|6] [--scene FILE.json] [--wizard] [--help] ...
# With --wizard the set-up also installs xvfb-run, and where no display is set kirohost runs under it.
set -euo pipefail
cd "$(dirname "$0")/.."
wizard=no
for argument in "$@"; do
  [ "$argument" = "--wizard" ] && wizard=yes
done
if [ "$wizard" = yes ]; then
  bash scripts/setup.sh build tests bench wizard display
else
  bash scripts/setup.sh
fi
cmake --preset default > /dev/null
cmake --build --preset default --target kirohost kirocheck kirowizard
if [ "$wizard" = yes ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "main_job.sh: no display is set: the wizard runs under xvfb-run, where nobody sees it;" \
    "end it with kill and the process number kirohost prints" >&2
  exec xvfb-run -a ./build/default/tools/kirohost/kirohost "$@"
fi
exec ./build/default/tools/kirohost/kirohost "$@"
