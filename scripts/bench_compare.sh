#!/bin/sh
# This engine beside Mesa's software GL (OSMesa) on the same frames, with the ratio table:
#   scripts/bench_compare.sh [build-dir] [rounds]
# (default build dir: build/default, configured with the default preset when missing; 5 rounds). Needs libosmesa6-dev at
# configure time. Each Mesa driver runs in its own process because Mesa reads its driver choice once:
# llvmpipe single-threaded (LP_NUM_THREADS=0) and softpipe (GALLIUM_DRIVER=softpipe).
# Then the keyframer: a tick of 10,000 playing sequences (ns per channel) and a 10,000-key channel build.
# Not part of ctest or the CI: it takes a few minutes and its figures depend on the machine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
reps=${2:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [ ! -f "$build/CMakeCache.txt" ]; then
  bash "$root/scripts/setup.sh"
  (cd "$root" && cmake --preset default >/dev/null)
fi
cmake --build "$build" --target osmesa_compare keyframer_bench >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
program=$build/bench/osmesa_compare
common="--benchmark_min_time=0.2 --benchmark_format=json"

# The machine may be shared: the three runs alternate round by round and every ratio is the median of
# the rounds' own ratios, so that a slow spell weighs on both sides of a ratio alike.
# The keyframer's figures in the same run: ticks of 10,000 playing sequences and a 10,000-key build.
"$build/bench/keyframer_bench" --benchmark_filter='/10000$|BuildTenThousand' --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/keyframer.json"

for round in $(seq 1 "$reps"); do
  "$program" --benchmark_filter='^(Kiro_|Fill_)' $common >"$out/kiro.$round.json"
  LP_NUM_THREADS=0 "$program" --benchmark_filter='^Mesa_' $common >"$out/llvmpipe.$round.json"
  GALLIUM_DRIVER=softpipe "$program" --benchmark_filter='^Mesa_' $common >"$out/softpipe.$round.json"
done

python3 - "$out" "$reps" <<'EOF'
import json, statistics, sys
out, reps = sys.argv[1], int(sys.argv[2])
med = statistics.median
def load(name, r):
    return {b["name"]: b for b in json.load(open(f"{out}/{name}.{r}.json"))["benchmarks"]}
rounds = [(load("kiro", r), load("llvmpipe", r), load("softpipe", r)) for r in range(1, reps + 1)]
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
def ms(b): return b["real_time"] * {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
def series(side, name): return [ms(r[side][name]) for r in rounds]
print(f"machine: {cpu}; medians of {reps} alternating rounds")
print(f"{'scene':34} {'kiro ms':>9} {'llvmpipe ms':>12} {'softpipe ms':>12} {'llvm/kiro':>10} {'soft/kiro':>10}")
scenes = [("a) 10k Gouraud-lit, depth, 512x384", "Lit"),
          ("b) 50k textured lit, depth, 512x384", "Textured"),
          ("c) 1k blended, 512x384", "Blended"),
          ("d) 1k blended, 1024x768", "Blended1024")]
for label, name in scenes:
    k, l, s = series(0, "Kiro_" + name), series(1, "Mesa_" + name), series(2, "Mesa_" + name)
    lk = med([b / a for a, b in zip(k, l)])
    sk = med([b / a for a, b in zip(k, s)])
    print(f"{label:34} {med(k):9.2f} {med(l):12.2f} {med(s):12.2f} {lk:10.2f} {sk:10.2f}")
print()
print("fill reference, ns per frame pixel:")
def per_pixel(name): return [1e9 / r[0][name]["items_per_second"] for r in rounds]
for size in ("512", "1024"):
    mem = per_pixel(f"Fill_Memset/{size}")
    none = per_pixel(f"Fill_SpanFlatNone/{size}")
    blend = per_pixel(f"Fill_SpanFlatBlend/{size}")
    none_x = med([b / a for a, b in zip(mem, none)])
    blend_x = med([b / a for a, b in zip(mem, blend)])
    print(f"  {size:>4} wide: memset {med(mem):.3f}, flat None filler {med(none):.3f} ({none_x:.2f}x memset), "
          f"flat Blend filler {med(blend):.3f} ({blend_x:.2f}x memset)")
for name, label in (("Kiro_Opaque", "512x384"), ("Kiro_Opaque1024", "1024x768")):
    print(f"  scene c unblended (None flat filler) {label}: {med(series(0, name)):.2f} ms")
print()
print("keyframer (medians):")
runs = json.load(open(f"{out}/keyframer.json"))["benchmarks"]
kind = "median" if any(b.get("aggregate_name") == "median" for b in runs) else None
for b in runs:
    if b.get("aggregate_name") != kind: continue
    figures = ", ".join(f"{k} {v:.1f}" for k, v in b.items() if k.startswith("ns_per"))
    print(f"  {b['run_name']:40} {figures}")
EOF
