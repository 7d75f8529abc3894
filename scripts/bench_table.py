#!/usr/bin/env python3
"""The ratio table of scripts/bench_compare.sh from the JSON files of its runs.

  bench_table.py <folder> <rounds>

The folder holds kiro.<r>.json and llvmpipe.<r>.json for rounds 1 to <rounds>, softpipe.<r>.json when
softpipe ran and keyframer.json when the keyframer ran. Every ratio is the median of the rounds' own
ratios; the figure in brackets is its spread, the lowest and highest of those ratios.
"""
import json, os, statistics, sys
from script_words import check_words, printable, refuse
words = check_words("bench_table.py", __doc__, sys.argv[1:], most=2)
if len(words) != 2:
    refuse("bench_table.py", "it takes a folder and a number of rounds")
if not words[1].isdigit() or not words[1].isascii() or int(words[1]) < 1:
    refuse("bench_table.py", f"the number of rounds must be a whole number from 1, not '{printable(words[1])}'")
out, reps = words[0], int(words[1])
med = statistics.median
def load(name, r):
    path = f"{out}/{name}.{r}.json"
    if not os.path.exists(path): return None
    return {b["name"]: b for b in json.load(open(path))["benchmarks"]}
rounds = [(load("kiro", r), load("llvmpipe", r), load("softpipe", r)) for r in range(1, reps + 1)]
soft = all(r[2] is not None for r in rounds)
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
def ms(b): return b["real_time"] * {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
def series(side, name): return [ms(r[side][name]) for r in rounds]
def ratio(k, other):
    each = [b / a for a, b in zip(k, other)]
    return f"{med(each):5.2f} [{min(each):.2f}-{max(each):.2f}]"
print(f"machine: {cpu}; medians of {reps} alternating rounds, [lowest-highest] round ratio")
print(f"{'scene':38} {'kiro ms':>9} {'llvmpipe ms':>12} {'softpipe ms':>12} {'llvm/kiro':>18} {'soft/kiro':>18}")
scenes = [("10k Gouraud-lit, depth", "Lit"), ("50k textured lit, depth", "Textured"), ("1k blended", "Blended")]
for label, name in scenes:
    for width in (256, 512, 1024):
        key = f"{name}/{width}"
        k, l = series(0, "Kiro_" + key), series(1, "Mesa_" + key)
        s = series(2, "Mesa_" + key) if soft else None
        size = f"{width}x{width * 3 // 4}"
        soft_ms = f"{med(s):12.2f}" if soft else f"{'-':>12}"
        soft_ratio = ratio(k, s) if soft else f"{'-':>18}"
        print(f"{label + ', ' + size:38} {med(k):9.2f} {med(l):12.2f} {soft_ms} {ratio(k, l):>18} {soft_ratio:>18}")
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
for width in (512, 1024):
    print(f"  blended scene unblended (None flat filler) {width}x{width * 3 // 4}: "
          f"{med(series(0, f'Kiro_Opaque/{width}')):.2f} ms")
if os.path.exists(f"{out}/keyframer.json"):
    print()
    print("keyframer (medians):")
    runs = json.load(open(f"{out}/keyframer.json"))["benchmarks"]
    kind = "median" if any(b.get("aggregate_name") == "median" for b in runs) else None
    for b in runs:
        if b.get("aggregate_name") != kind: continue
        figures = ", ".join(f"{k} {v:.1f}" for k, v in b.items() if k.startswith("ns_per"))
        print(f"  {b['run_name']:40} {figures}")
