"""A headless Chromium driven over its DevTools pipe: pages opened in tabs of one browser, and what a script
finds in them read once it is true or a time limit passes. The page is watched in real time, not through a
virtual-time budget, which may run out while the browser still compiles the page's WebAssembly."""
import json
import os
import subprocess
import tempfile
import threading
import time


class Tab:
    """One page of the browser: scripts evaluated in it, the mouse and the wheel given to it."""

    def __init__(self, browser, address, size):
        self.browser = browser
        self.target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = browser.call("Target.attachToTarget", {"targetId": self.target, "flatten": True})["sessionId"]
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": False})
        self.call("Page.navigate", {"url": address})

    def call(self, method, params=None):
        return self.browser.call(method, params, self.session)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def wait(self, expression, done, limit=60.0):
        """The expression's value once done(value) holds, or when the limit in seconds has passed."""
        deadline = time.monotonic() + limit
        while True:
            value = self.evaluate(expression)
            if (value is not None and done(value)) or time.monotonic() > deadline:
                return value
            time.sleep(0.05)

    def drag(self, start, end, button="left", steps=5, modifiers=0):
        """A press at start, moves to end and the release, in page pixels."""
        buttons = {"left": 1, "right": 2, "middle": 4}[button]
        self.call("Input.dispatchMouseEvent", {"type": "mousePressed", "x": start[0], "y": start[1],
                                               "button": button, "buttons": buttons, "clickCount": 1,
                                               "modifiers": modifiers})
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i / steps
            y = start[1] + (end[1] - start[1]) * i / steps
            self.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y, "button": button,
                                                   "buttons": buttons, "modifiers": modifiers})
        self.call("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": end[0], "y": end[1], "button": button,
                                               "buttons": 0, "clickCount": 1, "modifiers": modifiers})

    def wheel(self, at, delta):
        self.call("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": at[0], "y": at[1], "deltaX": 0,
                                               "deltaY": delta})

    def close(self):
        self.browser.call("Target.closeTarget", {"targetId": self.target})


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

    def open(self, address, size=(1000, 800)):
        """A new tab at the address, for a caller that acts in it (close it after)."""
        return Tab(self, address, size)

    def watch(self, address, expression, done, limit=60.0, size=(1000, 800)):
        """Opens the address in a new tab and evaluates the expression (its value JSON) until done(value) holds
        or the limit in seconds passes; the last value either way."""
        tab = self.open(address, size)
        try:
            return tab.wait(expression, done, limit)
        finally:
            tab.close()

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
