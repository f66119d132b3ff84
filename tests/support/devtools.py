"""Headless Chromium driven over the DevTools protocol: what the page tests share.

A Browser starts Chromium with its own profile, connects to its first tab and sends protocol
calls (call, js, screenshot). Events that arrive while a call waits for its answer go to
on_event, which a test may override to collect them (the page's console, say).
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import time
import urllib.request

import websocket  # Debian: python3-websocket

DEADLINE = 60.0  # seconds any one wait may take (sanitizer builds start slowly)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, timeout=DEADLINE, on_timeout=None):
    """check() until it gives something true, which is returned; past `timeout` seconds an
    AssertionError naming `what` (with on_timeout()'s text after it, if given)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what + (on_timeout() if on_timeout else ""))


class Browser:
    """One headless Chromium with one tab, opened at `url`."""

    def __init__(self, profile, url="about:blank", flags=(), timeout=30):
        self.cdp_port = free_port()
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--remote-debugging-port=%d" % self.cdp_port] + list(flags)
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start as root otherwise
        browser = shutil.which("chromium") or os.environ.get("CHROMIUM")
        if not browser:
            raise AssertionError("chromium not found: tools/install.sh installs it")
        self.proc = subprocess.Popen([browser] + args + [url], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.next_id = 0
        self.ws = websocket.create_connection(wait_for("the browser", self._target), timeout=timeout)

    def _target(self):
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.cdp_port, timeout=2) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
                return pages[0]["webSocketDebuggerUrl"] if pages else None
        except OSError:
            return None

    def on_event(self, msg):
        """A protocol event that came while a call waited for its answer."""

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if "method" in msg:
                self.on_event(msg)
            if msg.get("id") == self.next_id:
                if "error" in msg:
                    raise AssertionError("%s: %s" % (method, msg["error"]))
                return msg["result"]

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise AssertionError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def screenshot(self, path, clip=None):
        params = dict(format="png")
        if clip:
            params["clip"] = dict(clip, scale=1)
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.call("Page.captureScreenshot", **params)["data"]))

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            self.proc.wait(timeout=20)
