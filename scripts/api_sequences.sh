#!/bin/sh
# Long runs of the random API-sequence tests before a release, in the AddressSanitizer build:
#   scripts/api_sequences.sh [seeds] [steps] [first-seed] [build-dir]
# (defaults: 100 seeds of 5000 steps from seed 1000, build/asan; a build dir not configured yet is configured
# there with the asan preset). Each seed runs twice: as a careful client, and as one whose renderer calls get
# values that are not numbers, infinities and huge values; both start and release the engine again between
# calls and use their scenes on. Every seed starts the engine afresh, checks the guard
# bands after every call and that every block came back; a failing seed is printed with the call that
# broke it, and a call of the hostile client that runs longer than 10 s ends the run, naming it.
# KIRO_SEQUENCE_TRACE=1 in the environment prints every call before it is made, for a seed that crashes.
# Not part of ctest or the CI: 100 seeds take a few minutes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/script_output.sh"
script_words "$0" "$@"
script_most api_sequences.sh 4 "$@"
seeds=${1:-100}
steps=${2:-5000}
first=${3:-1000}
build=${4:-$root/build/asan}
script_number api_sequences.sh "the number of seeds" "$seeds" 1
script_number api_sequences.sh "the number of steps" "$steps" 1
script_number api_sequences.sh "the first seed" "$first" 0
# A relative build dir is the caller's, not the source tree's, for the configure below as for the build.
case $build in /*) ;; *) build=$PWD/$build ;; esac
# The configure and the build show a line per stage and the build's percentage (a first build in a fresh
# folder takes several minutes); what they print goes to the log beside the build.
progress_begin api_sequences.sh "$build/api_sequences.log" "the configure and the build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  progress_stage "configuring $(printable "$build") with the asan preset" \
    sh -c 'cd "$1" && shift && exec "$@"' sh "$root" cmake --preset asan -B "$build"
fi
progress_build "building kiro_stress_tests in $(printable "$build")" \
  cmake --build "$build" --target kiro_stress_tests -- -j4
echo "api_sequences.sh: running $seeds seeds of $steps steps"
start=$(date +%s)
status=0
KIRO_SEQUENCE_SEEDS=$seeds KIRO_SEQUENCE_STEPS=$steps KIRO_SEQUENCE_FIRST_SEED=$first \
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$build/tests/stress/kiro_stress_tests" --gtest_filter='ApiSequence.ManySeeds' || status=$?
echo "ran $seeds seeds of $steps steps in $(( $(date +%s) - start )) s"
exit $status
