#!/bin/sh
# This engine beside Mesa's software GL (OSMesa) on the same frames, with the ratio table:
#   scripts/bench_compare.sh [build-dir] [repetitions]
# (default build dir: build/default, configured with the default preset when missing; 5 repetitions, the medians are compared). Needs libosmesa6-dev at
# configure time. Each Mesa driver runs in its own process because Mesa reads its driver choice once:
# llvmpipe single-threaded (LP_NUM_THREADS=0) and softpipe (GALLIUM_DRIVER=softpipe).
# Not part of ctest or the CI: it takes a minute or two and its figures depend on the machine.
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
cmake --build "$build" --target osmesa_compare >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
program=$build/bench/osmesa_compare
common="--benchmark_repetitions=$reps --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=json"

"$program" --benchmark_filter='^(Kiro_|Fill_)' $common >"$out/kiro.json"
LP_NUM_THREADS=0 "$program" --benchmark_filter='^Mesa_' $common >"$out/llvmpipe.json"
GALLIUM_DRIVER=softpipe "$program" --benchmark_filter='^Mesa_' $common >"$out/softpipe.json"

python3 - "$out" <<'EOF'
import json, sys
out = sys.argv[1]
def medians(name):
    data = json.load(open(f"{out}/{name}.json"))
    runs = data["benchmarks"]
    wanted = "median" if any(b.get("aggregate_name") == "median" for b in runs) else None
    return {b["run_name"]: b for b in runs if b.get("aggregate_name") == wanted}
kiro, llvm, soft = medians("kiro"), medians("llvmpipe"), medians("softpipe")
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
def ms(b): return b["real_time"] * {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
print(f"machine: {cpu}")
print(f"{'scene':34} {'kiro ms':>9} {'llvmpipe ms':>12} {'softpipe ms':>12} {'llvm/kiro':>10} {'soft/kiro':>10}")
scenes = [("a) 10k Gouraud-lit, depth, 512x384", "Lit"),
          ("b) 50k textured lit, depth, 512x384", "Textured"),
          ("c) 1k blended, 512x384", "Blended"),
          ("d) 1k blended, 1024x768", "Blended1024")]
for label, name in scenes:
    k, l, s = ms(kiro["Kiro_" + name]), ms(llvm["Mesa_" + name]), ms(soft["Mesa_" + name])
    print(f"{label:34} {k:9.2f} {l:12.2f} {s:12.2f} {l / k:10.2f} {s / k:10.2f}")
print()
print("fill reference, ns per frame pixel:")
for size in ("512", "1024"):
    mem = 1e9 / kiro[f"Fill_Memset/{size}"]["items_per_second"]
    none = 1e9 / kiro[f"Fill_SpanFlatNone/{size}"]["items_per_second"]
    blend = 1e9 / kiro[f"Fill_SpanFlatBlend/{size}"]["items_per_second"]
    print(f"  {size:>4} wide: memset {mem:.3f}, flat None filler {none:.3f} ({none / mem:.2f}x memset), "
          f"flat Blend filler {blend:.3f} ({blend / mem:.2f}x memset)")
for name, label in (("Kiro_Opaque", "512x384"), ("Kiro_Opaque1024", "1024x768")):
    print(f"  scene c unblended (None flat filler) {label}: {ms(kiro[name]):.2f} ms")
EOF
