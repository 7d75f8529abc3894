#!/usr/bin/env python3
"""The published page's speed against the native player's: for the sample scene and the export benchmark's
largest scenes, each made into a folder by kiroplay --web, a frame's draw time in the page (headless Chromium)
and natively (page_draw_bench, the same frames with the same parameter file) at 320x240 and 640x480, the
page's load time to its first frame from the disk and over HTTP, and the player module's size.

    run_page_bench.py --build build/default [--work DIR] [--core N] [--rounds N] [--chromium C]

Everything runs on one processor (taskset), the page's browser included. On a shared machine the rounds
alternate the two ways and each figure is the best of its rounds."""
import argparse
import functools
import gzip
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import threading
import urllib.parse

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tests" / "web"))
from page_browser import PageBrowser  # noqa: E402

# The export benchmark's scenes: the largest file, and the one of most meshes.
BENCH_SCENES = ["bones/60x9000", "mesh_chains/10000"]
SIZES = [(320, 240), (640, 480)]


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s%s" % (command[0], done.stdout[-600:], done.stderr[-600:]))
    return done.stdout


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the native build's folder (build/default)")
    parser.add_argument("--work", default="/tmp/kiro-page-bench")
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1, help="the processor everything runs on")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--kiroplay", help="kiroplay, when not the build's")
    parser.add_argument("--rounds", type=int, default=1, help="rounds of both ways; the best of each is shown")
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build).resolve()
    tools = {"kirohost": build / "tools/kirohost/kirohost", "kiroplay": build / "tools/kiroplay/kiroplay",
             "export_bench": build / "bench/export_bench", "page_draw_bench": build / "bench/page_draw_bench"}
    if arguments.kiroplay:
        tools["kiroplay"] = pathlib.Path(arguments.kiroplay)
    one_core = ["taskset", "-c", str(arguments.core)]
    work = pathlib.Path(arguments.work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    (work / "web").mkdir(parents=True)

    # The files: the sample as kirohost exports it, the benchmark's scenes as the export benchmark writes them.
    run([str(tools["kirohost"]), "-q", "--out", str(work / "sample")])
    files = [work / "sample" / "scene.scn"]
    for case in BENCH_SCENES:
        out = work / case.replace("/", "_")
        out.mkdir()
        run([str(tools["export_bench"]), "--benchmark_filter=^%s/" % case], env=dict(os.environ, KIRO_EXPORT_BENCH_OUT=str(out)))
        files.append(out / "scene.scn")
    folders = []
    for file in files:
        folder = work / "web" / file.parent.name
        run([str(tools["kiroplay"]), str(file), "--web", str(folder)])
        for name in ("page_bench.html", "page_bench.js"):
            shutil.copy(HERE / name, folder / name)
        folders.append(folder)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=str(work)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    first_frame = "performance.getEntriesByName('kiro-first-frame').map(e => e.startTime)[0] || null"
    best = {}  # (folder, size) to the best native ms, page draw ms, page draw-and-put ms
    loads = {}  # (folder, way) to the best load time

    def keep(table, key, values):
        table[key] = values if key not in table else tuple(min(a, b) for a, b in zip(table[key], values))

    for _ in range(arguments.rounds):
        # Native: the same frames through the same parameter file, in the order of the folders, each size after
        # the other.
        report = json.loads(run(one_core + [str(tools["page_draw_bench"]), "--benchmark_format=json"] +
                                [str(folder / "scene.ini") for folder in folders]))
        native_times = iter(entry["real_time"] for entry in report["benchmarks"])
        with PageBrowser(arguments.chromium, wrapper=one_core) as browser:
            for folder in folders:
                for way, address in (("disk", "file://" + urllib.parse.quote(str(folder / "play.html")) + "#t=0"),
                                     ("http", base + urllib.parse.quote(str((folder / "play.html").relative_to(work))) + "#t=0")):
                    loaded = browser.watch(address, first_frame, lambda v: v is not None, 120)
                    keep(loads, (folder.name, way), (loaded if loaded is not None else float("inf"),))
                for width, height in SIZES:
                    address = "file://" + urllib.parse.quote(str(folder / "page_bench.html")) + "#size=%dx%d" % (width, height)
                    result = browser.watch(address, "(function(){var r=document.getElementById('bench-result');"
                                           "return r.dataset.state==='loading'?null:r.textContent;})()",
                                           lambda v: v is not None, 300)
                    page = json.loads(result) if result else {"error": "no result"}
                    if "error" in page:
                        raise RuntimeError("%s at %dx%d: %s" % (folder.name, width, height, page["error"]))
                    keep(best, (folder.name, "%dx%d" % (width, height)),
                         (next(native_times), page["drawMs"], page["drawAndPutMs"]))
    server.shutdown()

    module = folders[0] / "kiroplayer.js"
    print("The player module kiroplayer.js: %d bytes, %d gzipped (-9)" % (
        module.stat().st_size, len(gzip.compress(module.read_bytes(), 9))))
    print("%-20s %10s %8s %10s %10s %10s %7s %9s %9s" % (
        "scene", "file bytes", "size", "native ms", "page ms", "+put ms", "ratio", "load disk", "load http"))
    for folder, file in zip(folders, files):
        for width, height in SIZES:
            size = "%dx%d" % (width, height)
            native_ms, draw_ms, put_ms = best[(folder.name, size)]
            print("%-20s %10d %8s %10.3f %10.3f %10.3f %7.2f %7.0fms %7.0fms" % (
                folder.name, file.stat().st_size, size, native_ms, draw_ms, put_ms, draw_ms / native_ms,
                loads[(folder.name, "disk")][0], loads[(folder.name, "http")][0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
