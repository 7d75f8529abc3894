"""A headless Chromium driven over its DevTools pipe: pages opened in tabs of one browser, and what a script
finds in them read once it is true or a time limit passes. The page is watched in real time, not through a
virtual-time budget, which may run out while the browser still compiles the page's WebAssembly."""
import json
import os
import subprocess
import tempfile
import threading
import time


class PageBrowser:
    """One browser for many pages; safe to use from several threads."""

    def __init__(self, chromium="chromium", extra=(), wrapper=()):
        self._profile = tempfile.TemporaryDirectory(prefix="kiro-chromium-")
        to_browser_read, to_browser_write = os.pipe()
        from_browser_read, from_browser_write = os.pipe()
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--disable-extensions", "--user-data-dir=" + self._profile.name, "--remote-debugging-pipe",
                   *extra, "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # chromium refuses to run as root with its sandbox
        command = [*wrapper, *command]  # taskset, say
        # The browser reads its commands from its descriptor 3 and writes its answers to 4.
        def descriptors():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)
        self._process = subprocess.Popen(command, preexec_fn=descriptors, pass_fds=(3, 4),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._out = os.fdopen(to_browser_write, "wb", buffering=0)
        self._in = os.fdopen(from_browser_read, "rb", buffering=0)
        self._lock = threading.Lock()
        self._next = 0
        self._answers = {}
        self._waiting = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        pending = b""
        while True:
            chunk = self._in.read(65536)
            if not chunk:
                break
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                answer = json.loads(message)
                if "id" in answer:
                    with self._waiting:
                        self._answers[answer["id"]] = answer
                        self._waiting.notify_all()
        with self._waiting:
            self._answers[None] = {"error": {"message": "the browser ended"}}
            self._waiting.notify_all()

    def call(self, method, params=None, session=None, timeout=60):
        with self._lock:
            self._next += 1
            number = self._next
            message = {"id": number, "method": method, "params": params or {}}
            if session:
                message["sessionId"] = session
            self._out.write(json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._waiting:
            while number not in self._answers and None not in self._answers:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("%s had no answer in %d s" % (method, timeout))
                self._waiting.wait(left)
            answer = self._answers.pop(number, None) or self._answers[None]
        if "error" in answer:
            raise RuntimeError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def watch(self, address, expression, done, limit=60.0, size=(1000, 800)):
        """Opens the address in a new tab and evaluates the expression (its value JSON) until done(value) holds
        or the limit in seconds passes; the last value either way."""
        target_id = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        try:
            session = self.call("Target.attachToTarget", {"targetId": target_id, "flatten": True})["sessionId"]
            self.call("Emulation.setDeviceMetricsOverride",
                      {"width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": False}, session)
            self.call("Page.navigate", {"url": address}, session)
            deadline = time.monotonic() + limit
            value = None
            while True:
                result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session)
                value = result.get("result", {}).get("value")
                if value is not None and done(value):
                    return value
                if time.monotonic() > deadline:
                    return value
                time.sleep(0.05)
        finally:
            self.call("Target.closeTarget", {"targetId": target_id})

    def status(self, address, limit=60.0, paused=True):
        """kiro-status once the page failed or is ready (and, when paused, its frame hash given): the state, the
        hash and the words."""
        expression = ("(function(){var s=document.getElementById('kiro-status');"
                      "return s?{state:s.dataset.state||'',hash:s.dataset.frameHash||null,text:s.textContent}:"
                      "{state:'none',hash:null,text:'no kiro-status in the page'};})()")
        value = self.watch(address, expression,
                           lambda v: v["state"] == "error" or (v["state"] == "ready" and (v["hash"] or not paused)),
                           limit)
        return value or {"state": "none", "hash": None, "text": "the page gave nothing"}

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._profile.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
