#!/usr/bin/env bash
# The main job on the built-in sample scene: builds the engine library, the four exporter builds, the stand-in
# host program kirohost, kirocheck and the wizard, then lets kirohost open the exporter on the sample, play its
# preview and save the files (build/kirohost/ unless --out says otherwise). Any kirohost option may follow:
#   scripts/main_job.sh [--host 3|4|5|6] [--scene FILE.json] [--wizard] [--help] ...
# With --wizard the set-up also installs xvfb-run, and where no display is set kirohost runs under it.
# The set-up and the build show a line per stage (the build with its own percentage); what they print goes to
# build/main_job.log.
set -euo pipefail
cd "$(dirname "$0")/.."
wizard=no
for argument in "$@"; do
  [ "$argument" = "--wizard" ] && wizard=yes
done
log=build/main_job.log
mkdir -p build
: >"$log"

# A failed stage shows the end of the log, where its error is.
failed() {
  echo >&2
  tail -n 40 "$log" >&2
  echo "main_job.sh: $1 failed; the whole output is in $log" >&2
  exit 1
}

# Runs a stage with its output in the log.
stage() {
  local title=$1
  shift
  echo "main_job.sh: $title"
  "$@" >>"$log" 2>&1 || failed "$title"
}

# Copies the build's output into the log and shows its percentage: rewritten in place on a terminal, else each
# further tenth once.
show_percentage() {
  local line percent shown=-1
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    # The check of the globbed folders runs on every build, even one with nothing to do.
    [[ $line == *"Re-checking globbed directories"* ]] && continue
    [[ $line =~ ^\[\ *([0-9]+)%\]\  ]] || continue
    percent=${BASH_REMATCH[1]}
    if [ -t 1 ]; then
      printf '\r  %3d%%' "$percent"
    elif [ $((percent / 10)) -gt $((shown / 10)) ] || [ "$shown" -lt 0 ]; then
      printf ' %d%%' "$percent"
    fi
    shown=$percent
  done
  [ "$shown" -ge 0 ] || printf '  nothing to build'
  echo
}

echo "main_job.sh: the output of the set-up and the build goes to $log"
if [ "$wizard" = yes ]; then
  stage "installing the packages it needs, with xvfb-run for the wizard" \
    bash scripts/setup.sh build tests bench wizard display
else
  stage "installing the packages it needs" bash scripts/setup.sh
fi
stage "configuring the build (cmake --preset default)" cmake --preset default
echo "main_job.sh: building the engine library, the plug-in's four builds, kirohost, kirocheck and the wizard"
NINJA_STATUS='[%p] ' cmake --build --preset default --target kiroengine kirohost kirocheck kirowizard 2>&1 |
  show_percentage || failed "the build"
if [ "$wizard" = yes ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "main_job.sh: no display is set: the wizard runs under xvfb-run, where nobody sees it;" \
    "end it with kill and the process number kirohost prints" >&2
  exec xvfb-run -a ./build/default/tools/kirohost/kirohost "$@"
fi
exec ./build/default/tools/kirohost/kirohost "$@"
