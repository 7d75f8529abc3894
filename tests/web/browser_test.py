#!/usr/bin/env python3
"""The published page in a real browser (Debian's chromium, headless): for the sample scene and every example
scene, exported by kirohost and made into a folder by kiroplay --web, the page's frame at three moments has the
hash kiroplay draws natively with the same parameter file and size, opened from the disk and served over HTTP
on 127.0.0.1; the sample's mesh and skinned mesh (with its motion) likewise with settings other than the
defaults; a file cut short gives data-state="error" both ways.

    browser_test.py --kirohost K --kiroplay P --examples DIR --work DIR [--chromium C] [--jobs N] [--only NAME]
"""
import argparse
import base64
import concurrent.futures
import functools
import http.server
import os
import pathlib
import re
import shutil
import subprocess
import sys
import threading
import time
import urllib.parse

from page_browser import PageBrowser

# Settings other than the defaults, for a mesh and a skinned mesh: every key the native frame and the page's
# must both honour (the panels and the mouse are the page's alone).
MESH_SETTINGS = """
resolution=400,300
viewport_col=20,40,60
zbuffer=1
supersample=0
rendermode=3
shademode=1
cullmode=2
mesh_angle=10,20,30
pivot_pos=1,2,3
camera_pos=30,40,-150
fov=60
target_pos=0,10,0
light_pos=-100,200,-300
light_col=255,200,100
near=50
far=900
intensity=1.5
sequence=1
sequence_speed=20
sequence_angle=90,360,45
interaction_orbit=1
interaction_zoom=1
interaction_pan=1
window_camera=1
window_player=1
window_mesh=1
window_light=1
"""

SKIN_SETTINGS = """
resolution=320,240
zbuffer=0
supersample=1
rendermode=1
shademode=2
camera_pos=0,60,-250
target_pos=0,40,0
sequence=0
"""


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


def serve(root):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=str(root)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def time_range(kiroplay, file):
    """The file's first and last tick, from kiroplay --info."""
    info = run([kiroplay, str(file), "--info"])
    match = re.search(r"time range: ticks (-?\d+) to (-?\d+)", info.stdout)
    if info.returncode != 0 or match is None:
        raise RuntimeError("kiroplay --info %s says no time range: %s%s" % (file, info.stdout, info.stderr))
    return int(match.group(1)), int(match.group(2))


def moments(first, last):
    """Three moments in seconds: the first tick, one between, the last."""
    middle = first + (last - first) * 2 // 5
    return [tick / 4800 for tick in sorted({first, middle, last})]


def file_address(path):
    return "file://" + urllib.parse.quote(str(path))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kirohost", required=True)
    parser.add_argument("--kiroplay", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--limit", type=float, default=60, help="seconds a page may take")
    parser.add_argument("--only", help="one scene (sample, or an example's name)")
    arguments = parser.parse_args()

    # Without a browser or a player module there is nothing to play: skipped (77), saying why.
    if shutil.which(arguments.chromium) is None:
        print("browser_test: no %s to run the page in (scripts/setup.sh web installs it)" % arguments.chromium)
        return 77
    module = pathlib.Path(shutil.which(arguments.kiroplay) or arguments.kiroplay).resolve().parent / "kiroplayer.js"
    if not module.exists():
        print("browser_test: no %s: build the wasm preset before the default one" % module)
        return 77
    work = pathlib.Path(arguments.work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    (work / "web").mkdir(parents=True)
    browser = PageBrowser(arguments.chromium)
    server = serve(work)
    http_base = "http://127.0.0.1:%d/" % server.server_address[1]
    failures = []

    def export(item):
        name, scene = item
        out = work / "export" / name
        command = [arguments.kirohost, "-q", "--out", str(out)] + (["--scene", str(scene)] if scene else [])
        done = run(command, timeout=600)
        if not (out / "scene.scn").exists():
            return name, None, "%s: kirohost wrote no scene.scn (%s%s)" % (name, done.stdout[-400:], done.stderr[-400:])
        return name, out, None

    def publish(name, file, settings, actions):
        """The folder kiroplay --web makes, with the settings' lines added to its parameter file (and to the
        copy that a page opened from the disk reads); the published copy of the file."""
        folder = work / "web" / name
        command = [arguments.kiroplay, str(file), "--web", str(folder)]
        for action in actions:
            command += ["--action", str(action)]
        made = run(command)
        ini = folder / (file.stem + ".ini")
        if made.returncode != 0 or not ini.exists():
            raise RuntimeError("%s: kiroplay --web failed: %s" % (file, made.stderr.strip()))
        if settings:
            text = ini.read_text(encoding="utf-8")
            # An action whose file is missing before the one published: both play the one that is there.
            text = re.sub(r"^action01=(.*)$", r"action01=gone.act;gone\naction02=\1", text, flags=re.M)
            ini.write_text(text + settings, encoding="utf-8")
            data = (folder / "play_data.js").read_text(encoding="utf-8")
            encoded = base64.b64encode(ini.read_bytes()).decode()
            data = re.sub(r'"parameters": ?"[^"]*"', '"parameters":"%s"' % encoded, data, count=1)
            (folder / "play_data.js").write_text(data, encoding="utf-8")
        return folder, folder / file.name, ini

    # The scenes exported, each into a folder of its own.
    scenes = [("sample", None)] + [(p.stem, p) for p in sorted(pathlib.Path(arguments.examples).glob("*.json"))]
    if arguments.only:
        scenes = [s for s in scenes if s[0] == arguments.only]
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        exported = list(pool.map(export, scenes))
    cases = []  # (label, published file, folder, parameter file, seconds)
    for name, out, problem in exported:
        if problem:
            failures.append(problem)
            continue
        published = [("%s scn" % name, out / "scene.scn", None, [])]
        if name == "sample":
            published += [("sample msh", out / "Box01.msh", MESH_SETTINGS, []),
                          ("sample skn", out / "Character.skn", SKIN_SETTINGS, [out / "motion.act"])]
        for label, file, settings, actions in published:
            try:
                folder, copy, ini = publish(label.replace(" ", "-"), file, settings, actions)
                # A skinned mesh plays over its motion's range.
                first, last = time_range(arguments.kiroplay, folder / actions[0].name if actions else copy)
            except RuntimeError as error:
                failures.append(str(error))
                continue
            chosen = moments(first, last)
            if settings and "sequence=1" in settings:
                chosen.append(1.3)  # within the first turn of the sequence, beyond the file's own range
            for seconds in chosen:
                cases.append((label, copy, folder, ini, seconds))

    def check(case):
        label, file, folder, ini, seconds = case
        native = run([arguments.kiroplay, str(file), "--settings", str(ini), "--time", repr(seconds), "--hash"])
        expected = native.stdout.strip()
        if native.returncode != 0 or not re.fullmatch(r"[0-9a-f]{16}", expected):
            return ["%s at %r s: kiroplay --hash failed: %s" % (label, seconds, native.stderr.strip())]
        problems = []
        page = folder / "play.html"
        for way, address in (("file://", file_address(page)),
                             ("http", http_base + urllib.parse.quote(str(page.relative_to(work))))):
            got = browser.status(address + "#t=" + repr(seconds), arguments.limit)
            if got["state"] != "ready" or got["hash"] != expected:
                problems.append("%s at %r s from %s: page %s %s (%s), kiroplay %s" % (
                    label, seconds, way, got["state"], got["hash"], got["text"], expected))
        return problems

    def check_cut(folder, file):
        """The file cut to half: the page says the reader's message and data-state error, both ways."""
        cut = work / "cut"
        shutil.copytree(folder, cut)
        name = file.name
        cut_bytes = (cut / name).read_bytes()[: max(1, file.stat().st_size // 2)]
        (cut / name).write_bytes(cut_bytes)
        (cut / "play_file_1.js").write_text('kiroPublishedFile(1, "%s");\n' % base64.b64encode(cut_bytes).decode())
        problems = []
        page = cut / "play.html"
        for way, address in (("file://", file_address(page)),
                             ("http", http_base + urllib.parse.quote(str(page.relative_to(work))))):
            got = browser.status(address, arguments.limit)
            if got["state"] != "error" or name not in got["text"]:
                problems.append("%s cut short, from %s: %s (%s)" % (name, way, got["state"], got["text"]))
        return problems

    def check_hands(folder, file, ini):
        """The mouse and the wheel move the page's camera; the frame they leave is kiroplay's with the camera
        lines the camera panel shows. Without the interaction keys they move nothing."""
        status = ("(function(){var s=document.getElementById('kiro-status');var v=function(k){return Array.from("
                  "document.querySelectorAll('.kiro-triple[data-key='+k+'] input')).map(function(i){return i.value;})"
                  ".join(',');};return {state:s.dataset.state,hash:s.dataset.frameHash||null,eye:v('camera_pos'),"
                  "target:v('target_pos'),fov:document.getElementById('kiro-fov').value};})()")
        problems = []
        tab = browser.open(file_address(folder / "play.html") + "#t=0.5")
        try:
            before = tab.wait(status, lambda v: v["hash"] is not None, arguments.limit)
            box = tab.evaluate("(function(){var r=document.getElementById('kiro-canvas').getBoundingClientRect();"
                               "return [r.left+r.width/2,r.top+r.height/2];})()")
            for gesture, act in (("drag", lambda: tab.drag(box, (box[0] + 50, box[1] + 15))),
                                 ("wheel", lambda: tab.wheel(box, 240)),
                                 ("right drag", lambda: tab.drag(box, (box[0] - 20, box[1] + 10), button="right"))):
                act()
                moved = tab.wait(status, lambda v: v["hash"] not in (None, before["hash"]), 10)
                if moved["hash"] == before["hash"]:
                    problems.append("the %s moved nothing on the page" % gesture)
                    continue
                lines = "\ncamera_pos=%s\ntarget_pos=%s\nfov=%s\n" % (moved["eye"], moved["target"], moved["fov"])
                moved_ini = folder / "moved.ini"
                moved_ini.write_text(ini.read_text(encoding="utf-8") + lines, encoding="utf-8")
                native = run([arguments.kiroplay, str(file), "--settings", str(moved_ini), "--time", "0.5", "--hash"])
                if native.stdout.strip() != moved["hash"]:
                    problems.append("after the %s the page shows %s, kiroplay with %s draws %s %s" % (
                        gesture, moved["hash"], lines.strip().replace("\n", " "), native.stdout.strip(),
                        native.stderr.strip()))
                before = moved
        finally:
            tab.close()
        # The wizard's defaults give the mouse nothing to move.
        tab = browser.open(file_address(work / "web" / "sample-scn" / "play.html") + "#t=0.5")
        try:
            before = tab.wait(status, lambda v: v["hash"] is not None, arguments.limit)
            tab.drag(box, (box[0] + 50, box[1] + 15))
            tab.wheel(box, 240)
            time.sleep(0.5)
            after = tab.evaluate(status)
            if after["hash"] != before["hash"]:
                problems.append("without the interaction keys the mouse moved the scene's camera")
        finally:
            tab.close()
        return problems

    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        results = list(pool.map(check, cases))
        mesh = work / "web" / "sample-msh"
        if mesh.exists():
            results.append(check_hands(mesh, mesh / "Box01.msh", mesh / "Box01.ini"))
        sample = work / "web" / "sample-scn"
        if sample.exists():
            results.append(check_cut(sample, sample / "scene.scn"))
    for problems in results:
        failures += problems
    server.shutdown()
    browser.close()
    print("browser_test: %d frames compared, each from the disk and over HTTP; %d failures" % (len(cases), len(failures)))
    for failure in failures:
        print("  " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
