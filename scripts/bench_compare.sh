#!/bin/sh
# This engine beside Mesa's software GL (OSMesa) on the same frames, with the ratio table:
#   scripts/bench_compare.sh [build-dir] [rounds]
# (default build dir: build/default; a build dir not configured yet is configured there with the default
# preset; 5 rounds). Needs libosmesa6-dev at configure time. Each Mesa driver runs in its own process because Mesa reads its driver choice once:
# llvmpipe single-threaded (LP_NUM_THREADS=0) and softpipe (GALLIUM_DRIVER=softpipe).
# Then the keyframer: a tick of 10,000 playing sequences (ns per channel) and a 10,000-key channel build.
# Every program runs pinned to one CPU, KIRO_BENCH_CPU (default: the last one), so that both sides of a
# ratio run on the same core and neither is moved between cores mid-run. KIRO_BENCH_SOFTPIPE=0 leaves
# softpipe out (its column is then empty), KIRO_BENCH_KEYFRAMER=0 the keyframer. The frame hashes of
# this engine's scenes close the output.
# Not part of ctest or the CI: it takes a few minutes and its figures depend on the machine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/script_output.sh"
script_words "$0" "$@"
script_most bench_compare.sh 2 "$@"
build=${1:-$root/build/default}
# A relative build dir is the caller's, not the source tree's, for the configure below as for the build.
case $build in /*) ;; *) build=$PWD/$build ;; esac
reps=${2:-5}
script_number bench_compare.sh "the number of rounds" "$reps" 1
cpu=${KIRO_BENCH_CPU:-$(($(nproc) - 1))}
softpipe=${KIRO_BENCH_SOFTPIPE:-1}
keyframer=${KIRO_BENCH_KEYFRAMER:-1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The set-up, the configure and the build show a line per stage and the build's percentage; what they print
# goes to the log beside the build.
progress_begin bench_compare.sh "$build/bench_compare.log" "the set-up and the build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  progress_stage "installing the packages it needs" bash "$root/scripts/setup.sh" build bench
  progress_stage "configuring $(printable "$build") with the default preset" \
    sh -c 'cd "$1" && shift && exec "$@"' sh "$root" cmake --preset default -B "$build"
fi
progress_build "building the benchmarks (osmesa_compare, keyframer_bench)" \
  cmake --build "$build" --target osmesa_compare keyframer_bench
echo "bench_compare.sh: running the benchmarks, pinned to CPU $cpu"
program=$build/bench/osmesa_compare
common="--benchmark_min_time=0.2 --benchmark_format=json"
pin="taskset -c $cpu"

# The machine may be shared: the three runs alternate round by round and every ratio is the median of
# the rounds' own ratios, so that a slow spell weighs on both sides of a ratio alike.
# The keyframer's figures in the same run: ticks of 10,000 playing sequences and a 10,000-key build.
if [ "$keyframer" != 0 ]; then
  $pin "$build/bench/keyframer_bench" --benchmark_filter='/10000$|BuildTenThousand' --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/keyframer.json"
fi

for round in $(seq 1 "$reps"); do
  echo "bench_compare.sh: round $round of $reps"
  $pin "$program" --benchmark_filter='^(Kiro_|Fill_)' $common >"$out/kiro.$round.json"
  LP_NUM_THREADS=0 $pin "$program" --benchmark_filter='^Mesa_' $common >"$out/llvmpipe.$round.json"
  if [ "$softpipe" != 0 ]; then
    GALLIUM_DRIVER=softpipe $pin "$program" --benchmark_filter='^Mesa_' $common >"$out/softpipe.$round.json"
  fi
done

echo "pinned to CPU $cpu"
python3 "$root/scripts/bench_table.py" "$out" "$reps"
echo
echo "frame hashes (this engine):"
$pin "$program" --hash | sed 's/^/  /'
