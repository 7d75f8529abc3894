#!/usr/bin/env python3
"""The ratio table of scripts/bench_compare.sh from the JSON files of its runs.

  bench_table.py <folder> <rounds>

The folder holds kiro.<r>.json, llvmpipe.<r>.json and softpipe.<r>.json for rounds 1 to <rounds> and
keyframer.json; every ratio is the median of the rounds' own ratios.
"""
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
