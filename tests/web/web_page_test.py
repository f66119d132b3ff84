#!/usr/bin/env python3
"""The web build in headless Chromium, driven over the DevTools protocol as a phone would be.

    web_page_test.py SITE_DIR ARTEFACT_DIR

Serves SITE_DIR (tools/build.sh web) on 127.0.0.1, opens it in a phone's viewport with touch
emulation and checks: the first frame arrives and the loading bar goes; a tilt set through
DeviceOrientation.setDeviceOrientationOverride reaches the game; the data folder reaches IndexedDB and is there again after a reload. Prints the time to the first
frame and the requestAnimationFrame intervals; leaves ARTEFACT_DIR/web.png.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian: python3-websocket

SITE, ARTEFACTS = sys.argv[1], sys.argv[2]
DEADLINE = 60.0
PHONE = dict(width=390, height=844, deviceScaleFactor=1, mobile=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


class Page:
    def __init__(self, profile):
        self.cdp_port = free_port()
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--remote-debugging-port=%d" % self.cdp_port, "about:blank"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start as root otherwise
        browser = shutil.which("chromium")
        if not browser:
            raise AssertionError("chromium not found: tools/install.sh installs it")
        self.proc = subprocess.Popen([browser] + flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.logs = []
        self.next_id = 0
        self.ws = websocket.create_connection(self._wait("the browser", self._target), timeout=30)

    def _target(self):
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.cdp_port, timeout=2) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
                return pages[0]["webSocketDebuggerUrl"] if pages else None
        except OSError:
            return None

    def _wait(self, what, check, timeout=DEADLINE):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = check()
            if value:
                return value
            time.sleep(0.2)
        raise AssertionError("timed out waiting for " + what + "\n" + "\n".join(self.logs[-30:]))

    wait = _wait

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("method") == "Runtime.consoleAPICalled":
                self.logs.append(" ".join(str(a.get("value", a.get("description"))) for a in msg["params"]["args"]))
            elif msg.get("method") == "Runtime.exceptionThrown":
                self.logs.append("EXCEPTION " + str(msg["params"]["exceptionDetails"]))
            if msg.get("id") == self.next_id:
                if "error" in msg:
                    raise AssertionError("%s: %s" % (method, msg["error"]))
                return msg["result"]

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise AssertionError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def logged(self, text):
        self.js("0")  # collects the console lines sent so far
        return any(text in line for line in self.logs)

    def tap(self, x, y):
        point = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        time.sleep(0.15)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"]))

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            self.proc.wait(timeout=20)


def main():
    os.makedirs(ARTEFACTS, exist_ok=True)
    for name in ("index.html", "tiltandsip.js", "tiltandsip.wasm", "tiltandsip.data"):
        if not os.path.exists(os.path.join(SITE, name)):
            raise AssertionError("%s missing in %s: run tools/build.sh web" % (name, SITE))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", free_port()), functools.partial(Quiet, directory=SITE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    profile = tempfile.mkdtemp(prefix="tiltandsip-web-")
    page = Page(profile)
    try:
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride", **PHONE)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        # Upright, as a phone is held: the game must see the tilt the browser reports.
        page.call("DeviceOrientation.setDeviceOrientationOverride", alpha=0, beta=90, gamma=0)
        page.call("Page.navigate", url=url)
        first = page.wait("the first frame", lambda: page.js("window.tiltandsipFirstFrameMs || 0"))
        assert page.js("getComputedStyle(document.getElementById('loading')).display") == "none", "loading bar stays"
        assert page.wait("the tilt to reach the game", lambda: page.logged("Input: tilt from the browser's device orientation"))

        # Frame times of the browser's animation frames over two seconds.
        frames = page.js("""new Promise(done => { const t = []; const step = now => { t.push(now);
            if (t.length < 121) requestAnimationFrame(step); else done(t.slice(1).map((v, i) => v - t[i])); };
            requestAnimationFrame(step); })""")
        frames.sort()
        mean = sum(frames) / len(frames)

        page.call("DeviceOrientation.setDeviceOrientationOverride", alpha=0, beta=0, gamma=80)
        time.sleep(1.0)
        page.screenshot(os.path.join(ARTEFACTS, "web.png"))

        # The data folder reached IndexedDB; after a reload the preference store is read back.
        page.wait("the data folder in IndexedDB", lambda: page.js("Module.persisted || 0") > 0)
        size = page.js("Module.FS.stat('/libsdl/TiltAndSip/TiltAndSip/prefs.sqlite').size")
        assert size > 0, "no preference store written"
        before = page.js("performance.timeOrigin")
        page.call("Page.reload")
        # The old page may still answer for a moment: wait for the new one's first frame.
        page.wait("the first frame after the reload",
                  lambda: page.js("performance.timeOrigin !== %r && (window.tiltandsipFirstFrameMs || 0)" % before))
        again = page.js("Module.FS.stat('/libsdl/TiltAndSip/TiltAndSip/prefs.sqlite').size")
        assert again >= size, "the preference store did not survive the reload (%s -> %s bytes)" % (size, again)

        print("web: first frame %.0f ms after the page opened" % first)
        print("web: frame interval mean %.1f ms, median %.1f ms, 95th percentile %.1f ms, slowest %.1f ms"
              % (mean, frames[len(frames) // 2], frames[int(len(frames) * 0.95)], frames[-1]))
        print("web: preference store %d bytes, read back after a reload" % again)
        print("1 passed, 0 failed")
    finally:
        page.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
