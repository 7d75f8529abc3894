#!/usr/bin/env bash
# The main job on the built-in sample scene: builds the engine library, the four exporter builds, the stand-in
# host program kirohost, kirocheck and the wizard, then lets kirohost open the exporter on the sample, play its
# preview and save the files (build/kirohost/ unless --out says otherwise). Any kirohost option may follow:
#   scripts/main_job.sh [--host 3|4|5|6] [--scene FILE.json] [--wizard] [--help] ...
# With --wizard the set-up also installs xvfb-run, and where no display is set kirohost runs under it.
# The set-up and the build show a line per stage (the build with its own percentage); what they print goes to
# build/main_job.log (scripts/script_output.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
wizard=no
for argument in "$@"; do
  [ "$argument" = "--" ] && break
  [ "$argument" = "--wizard" ] && wizard=yes
  # Its help needs no build: this usage, and kirohost's options where kirohost is built already.
  if [ "$argument" = "--help" ] || [ "$argument" = "-h" ]; then
    sed -n '2,/^[^#]/{/^#/!d;s/^# \{0,1\}//;p;}' scripts/main_job.sh
    if [ -x build/default/tools/kirohost/kirohost ]; then
      echo
      exec ./build/default/tools/kirohost/kirohost --help
    fi
    echo "kirohost --help lists kirohost's options once the job has built it."
    exit 0
  fi
done
. scripts/script_output.sh
progress_begin main_job.sh build/main_job.log "the set-up and the build"
if [ "$wizard" = yes ]; then
  progress_stage "installing the packages it needs, with xvfb-run for the wizard" \
    bash scripts/setup.sh build tests bench wizard display
else
  progress_stage "installing the packages it needs" bash scripts/setup.sh
fi
progress_stage "configuring the build (cmake --preset default)" cmake --preset default
progress_build "building the engine library, the plug-in's four builds, kirohost, kirocheck and the wizard" \
  cmake --build --preset default --target kiroengine kirohost kirocheck kirowizard
if [ "$wizard" = yes ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "main_job.sh: no display is set: the wizard runs under xvfb-run, where nobody sees it;" \
    "end it with kill and the process number kirohost prints" >&2
  exec xvfb-run -a ./build/default/tools/kirohost/kirohost "$@"
fi
exec ./build/default/tools/kirohost/kirohost "$@"
