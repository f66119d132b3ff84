#!/usr/bin/env python3
"""The web build in headless Chromium, driven over the DevTools protocol as a phone would be.

    web_page_test.py SITE_DIR ARTEFACT_DIR

    web_page_test.py SITE_DIR ARTEFACT_DIR NATIVE_GAME

Serves SITE_DIR (tools/build.sh web) on 127.0.0.1 and opens it in headless Chromium in a phone's
viewport with touch emulation. It checks that the first frame arrives and the loading bar goes;
plays a whole drink by touch (the app-open ad closed, Play, the first drink, the valve held, two
toppings, Finish), turns the phone over with DeviceOrientation.setDeviceOrientationOverride and
checks that the drink runs out of the tilted cup, shakes it with devicemotion events dispatched
in the page and checks that the drink pours back; unlocks a cup with a rewarded ad, waits until
IndexedDB has acknowledged the write, reloads (asking for the developer console, which the web
build answers it has not) and checks that the unlock is still there. Last, the drink menu drawn
by the CPU in the page is compared with the native CPU build's capture of the same input
(NATIVE_GAME, the desktop tiltandsip), with the GPU backend's tolerance: at most 8 per channel on
99% of the pixels. Prints the time to the first frame and the requestAnimationFrame intervals;
leaves ARTEFACT_DIR/web.png (the phone viewport), web-menu.png and native-menu.png.

The game answers the page's questions through two functions of its own: ts_web_point(name),
where a UI element is, and ts_web_state(), how the drink stands (app/WebProbe.h). The records
the game writes (ads.jsonl) are read from the page's file system.
"""
import functools
import gzip
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import devtools  # noqa: E402 - the DevTools client the page tests share

SITE, ARTEFACTS, NATIVE = sys.argv[1], sys.argv[2], sys.argv[3]
DEADLINE = devtools.DEADLINE
PHONE = dict(width=390, height=844, deviceScaleFactor=1, mobile=True)
# The game's own size: the canvas is shown pixel for pixel, for the comparison with the native picture.
NATIVE_SIZE = dict(width=540, height=960, deviceScaleFactor=1, mobile=True)
DATA = "/libsdl/TiltAndSip/TiltAndSip"
UPRIGHT = dict(alpha=0, beta=90, gamma=0)


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


class Page(devtools.Browser):
    def __init__(self, profile):
        self.logs = []
        super().__init__(profile)

    def on_event(self, msg):
        if msg["method"] == "Runtime.consoleAPICalled":
            self.logs.append(" ".join(str(a.get("value", a.get("description"))) for a in msg["params"]["args"]))
        elif msg["method"] == "Runtime.exceptionThrown":
            self.logs.append("EXCEPTION " + str(msg["params"]["exceptionDetails"]))

    def _failed(self):
        try:  # what the page showed, for a look
            self.screenshot(os.path.join(ARTEFACTS, "failed.png"))
        except Exception:  # noqa: BLE001 - the page may be gone
            pass
        return "\n" + "\n".join(self.logs[-30:])

    def wait(self, what, check, timeout=DEADLINE):
        return devtools.wait_for(what, check, timeout, on_timeout=self._failed)

    def logged(self, text):
        self.js("0")  # collects the console lines sent so far
        return any(text in line for line in self.logs)

    def touch(self, x, y, seconds=0.15):
        point = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        time.sleep(seconds)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def state(self):
        return json.loads(self.js("Module.ccall('ts_web_state', 'string', [], [])"))

    def at_screen(self, x, y):
        """The page point of game screen pixel (x, y), origin lower-left."""
        w, h = self.state()["screen"]
        r = self.js("(r => [r.left, r.top, r.width, r.height])(document.getElementById('canvas').getBoundingClientRect())")
        return r[0] + x * r[2] / w, r[1] + (h - y) * r[3] / h

    def element(self, name):
        return json.loads(self.js("Module.ccall('ts_web_point', 'string', ['string'], [%s])" % json.dumps(name)))

    def press(self, name, seconds=0.15):
        """Touches the UI element `name` once it is there, for `seconds`."""
        p = self.wait("'%s' on the screen" % name, lambda: self.element(name))
        # The game shows an interstitial now and then: a player closes it first.
        if len(self.ad("interstitial", "show")) > len(self.ad("interstitial", "close")):
            self.close_ad("interstitial")
            p = self.wait("'%s' on the screen" % name, lambda: self.element(name))
        self.touch(*self.at_screen(p["x"], p["y"]), seconds=seconds)

    def records(self, name):
        text = self.js("(p => { try { return Module.FS.readFile(p, {encoding: 'utf8'}); } catch (e) { return ''; } })"
                       "(%s)" % json.dumps(DATA + "/" + name))
        return [json.loads(line) for line in text.splitlines() if line.startswith("{")]

    def ad(self, fmt, op):
        return [r for r in self.records("ads.jsonl") if r.get("format") == fmt and r.get("op") == op]

    def close_ad(self, fmt, after=None):
        """Waits for the full-screen ad `fmt` (and its record `after`, a reward) and touches its
        close box (the test network's X) until the ad is closed."""
        closed = len(self.ad(fmt, "close"))
        self.wait("the %s ad" % fmt, lambda: len(self.ad(fmt, "show")) > closed)
        if after:
            self.wait("the %s ad's %s" % (fmt, after), lambda: len(self.ad(fmt, after)) > closed)
        w, h = self.state()["screen"]
        s = w / 360.0

        def close():
            self.touch(*self.at_screen(w - 32 * s, h - 32 * s))
            time.sleep(0.3)
            return len(self.ad(fmt, "close")) > closed
        self.wait("the %s ad closed" % fmt, close)

    def tilt(self, beta, seconds=0.5):
        """Turns the phone in steps from its last tilt to `beta` degrees (90 upright), over `seconds`."""
        steps = 10
        start = getattr(self, "tilted", 90)
        for i in range(1, steps + 1):
            self.call("DeviceOrientation.setDeviceOrientationOverride", alpha=0, beta=start + (beta - start) * i / steps,
                      gamma=0)
            time.sleep(seconds / steps)
        self.tilted = beta

    def shake(self, seconds=0.6):
        """Shakes the phone side to side: the page's devicemotion events, 4 g either way."""
        self.js("""new Promise(done => { let n = 0; const timer = setInterval(() => {
            const x = (n % 2 ? -1 : 1) * 40;
            window.dispatchEvent(new DeviceMotionEvent("devicemotion", {interval: 16,
                acceleration: {x: x, y: 0, z: 0}, accelerationIncludingGravity: {x: x, y: 9.81, z: 0},
                rotationRate: {alpha: 0, beta: 0, gamma: 0}}));
            if (++n >= COUNT) { clearInterval(timer); done(n); } }, 16); })""".replace("COUNT", str(int(seconds / 0.016))))

    def open(self, url, metrics):
        before = self.js("performance.timeOrigin")
        self.call("Emulation.setDeviceMetricsOverride", **metrics)
        self.call("Page.navigate", url=url)
        # The old page may still answer for a moment: wait for the new one's first frame.
        return self.wait("the first frame of " + url,
                         lambda: self.js("performance.timeOrigin !== %r && (window.tiltandsipFirstFrameMs || 0)" % before))


def read_png(path):
    """The RGB rows of an 8-bit PNG without interlacing (what Chromium and the game write)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    pos, idat = 8, b""
    width = height = bpp = 0
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            assert depth == 8 and colour in (2, 6) and interlace == 0, "%s: unexpected PNG form" % path
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[i] for i in range(stride) if i % bpp < 3))
        prev = line
    return width, height, rows


def share_off(a, b, limit=8):
    """The share of pixels of two same-sized pictures that differ by more than `limit` in a channel."""
    (wa, ha, ra), (wb, hb, rb) = a, b
    assert (wa, ha) == (wb, hb), "pictures of %dx%d and %dx%d" % (wa, ha, wb, hb)
    off = 0
    for y in range(ha):
        la, lb = ra[y], rb[y]
        for x in range(0, wa * 3, 3):
            if max(abs(la[x] - lb[x]), abs(la[x + 1] - lb[x + 1]), abs(la[x + 2] - lb[x + 2])) > limit:
                off += 1
    return off / float(wa * ha)


# The input of the comparison: the app-open ad closed, then Play; the drink menu settles.
MENU_SCRIPT = """5.4   tap   492,912
5.6   tap   "Play"
"""
MENU_SECONDS = 9.0


def native_menu(path):
    work = tempfile.mkdtemp(prefix="tiltandsip-web-native-")
    try:
        with open(os.path.join(work, "menu.txt"), "w") as f:
            f.write(MENU_SCRIPT)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run([NATIVE, "--headless", "--renderer", "cpu", "--virtual-clock", "--script",
                        os.path.join(work, "menu.txt"), "--seconds", str(MENU_SECONDS), "--capture",
                        os.path.join(work, "capture"), "--data-dir", os.path.join(work, "data")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, timeout=120)
        shutil.copy(os.path.join(work, "capture", "capture.png"), path)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    os.makedirs(ARTEFACTS, exist_ok=True)
    for name in ("index.html", "tiltandsip.js", "tiltandsip.wasm", "tiltandsip.data"):
        if not os.path.exists(os.path.join(SITE, name)):
            raise AssertionError("%s missing in %s: run tools/build.sh web" % (name, SITE))
    if not os.access(NATIVE, os.X_OK):
        raise AssertionError("%s is not the native game: run tools/build.sh release" % NATIVE)
    native = threading.Thread(target=native_menu, args=(os.path.join(ARTEFACTS, "native-menu.png"),))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", devtools.free_port()), functools.partial(Quiet, directory=SITE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    profile = tempfile.mkdtemp(prefix="tiltandsip-web-")
    page = Page(profile)
    checks = 0
    try:
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride", **PHONE)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        # Upright, as a phone is held: the game must see the tilt the browser reports.
        page.call("DeviceOrientation.setDeviceOrientationOverride", **UPRIGHT)
        page.call("Page.navigate", url=url)
        first = page.wait("the first frame", lambda: page.js("window.tiltandsipFirstFrameMs || 0"))
        assert page.js("getComputedStyle(document.getElementById('loading')).display") == "none", "loading bar stays"
        # The browser sends the orientation once as the page starts listening, then its changes
        # (a phone in the hand always moves a little): the test moves it a little too.
        wobble = [0]

        def tilt_seen():
            wobble[0] += 1
            page.call("DeviceOrientation.setDeviceOrientationOverride", alpha=0, beta=90 - 0.1 * (wobble[0] % 2), gamma=0)
            return page.logged("Input: tilt from the browser's device orientation")
        assert page.wait("the tilt to reach the game", tilt_seen)
        page.call("DeviceOrientation.setDeviceOrientationOverride", **UPRIGHT)
        checks += 1

        # Frame times of the browser's animation frames over two seconds.
        frames = page.js("""new Promise(done => { const t = []; const step = now => { t.push(now);
            if (t.length < 121) requestAnimationFrame(step); else done(t.slice(1).map((v, i) => v - t[i])); };
            requestAnimationFrame(step); })""")
        frames.sort()
        mean = sum(frames) / len(frames)
        # The native picture to compare with is made meanwhile (after the timings).
        native.start()

        # A drink, by touch: the app-open ad closed, Play, the first drink, its valve held until
        # the cup is full, two toppings, Finish.
        page.close_ad("appOpen")
        page.press("Play")
        page.press("Drink 0")
        page.wait("the play scene", lambda: page.state()["playing"])
        # First an unlock: the goblet, for a rewarded ad. The write is saved for good once
        # IndexedDB has acknowledged it.
        before = page.state()["cupsUnlocked"]
        page.press("Cup_cup_goblet")
        page.close_ad("rewarded", after="reward")
        unlocked = page.wait("the goblet unlocked", lambda: page.state()["cupsUnlocked"] != before and page.state())
        goblet = set(unlocked["cupsUnlocked"].split(",")) - set(before.split(","))
        assert goblet and goblet <= set(unlocked["cupsStored"].split(",")), "the unlock is not in the store: %r" % unlocked
        requested = page.js("Module.persistRequested")
        page.wait("IndexedDB to acknowledge the unlock", lambda: page.js("Module.persistAcked") >= requested)
        assert page.logged("Storage: saved to IndexedDB (change %d)" % page.js("Module.persistAcked"))
        page.wait("the play scene again", lambda: page.state()["playing"] and page.element("Valve 0"))
        page.press("Valve 0", seconds=11.0)
        for topping in ("Topping 1", "Topping 1", "Topping 2"):
            page.press(topping)
            time.sleep(0.3)
        page.press("Finish")
        page.wait("the drink to be ready to drink", lambda: page.state()["drinking"])
        poured = page.state()["drops"]
        assert poured > 50, "the valve poured only %d drops" % poured
        page.screenshot(os.path.join(ARTEFACTS, "web.png"))

        # Upside down the drink runs out of the cup; upright again, the empty cup asks for a shake.
        page.tilt(-90)
        time.sleep(4.5)
        page.tilt(90)
        left = page.state()["drops"]
        assert left <= poured // 10, "the tilted cup kept %d of %d drops" % (left, poured)
        page.wait("the shake prompt", lambda: page.state()["shakePrompt"])
        checks += 1
        # A shake pours the drink back.
        page.shake()
        refilled = page.wait("the drink poured back", lambda: not page.state()["shakePrompt"] and page.state()["drops"])
        assert refilled >= poured * 9 // 10, "the shake brought back %d of %d drops" % (refilled, poured)
        assert page.logged("Input: shake from the browser's device motion")
        checks += 1
        time.sleep(1.0)
        page.press("Back")
        page.wait("the drink menu", lambda: page.state()["menu"])

        # After a reload (asking for the developer console) the goblet is still unlocked.
        page.open(url + "?console", PHONE)
        again = page.state()
        assert again["cupsStored"] == unlocked["cupsStored"], "after the reload the store holds %r, not %r" % (
            again["cupsStored"], unlocked["cupsStored"])
        page.close_ad("appOpen")
        page.press("Play")
        page.press("Drink 0")
        page.wait("the goblet unlocked in the game after the reload",
                  lambda: goblet <= set(page.state()["cupsUnlocked"].split(",")))
        checks += 1
        assert page.wait("the console's answer", lambda: page.logged("App: this build has no developer console"))
        checks += 1

        # The drink menu of a first start, drawn by the CPU in the page at the game's own size,
        # against the native CPU build's picture of the same input.
        page.call("Storage.clearDataForOrigin", origin=url.rsplit("/", 1)[0], storageTypes="all")
        page.open(url + "?renderer=cpu", NATIVE_SIZE)
        page.close_ad("appOpen")
        page.press("Play")
        time.sleep(MENU_SECONDS - 5.6)
        r = page.js("(r => ({x: r.left, y: r.top, width: r.width, height: r.height}))"
                    "(document.getElementById('canvas').getBoundingClientRect())")
        page.screenshot(os.path.join(ARTEFACTS, "web-menu.png"), clip=r)
        native.join()
        off = share_off(read_png(os.path.join(ARTEFACTS, "web-menu.png")),
                        read_png(os.path.join(ARTEFACTS, "native-menu.png")))
        assert off <= 0.01, "the page's drink menu differs from the native picture by more than 8 on %.1f%% of its pixels" % (
            off * 100)
        checks += 1

        print("web: first frame %.0f ms after the page opened" % first)
        print("web: frame interval mean %.1f ms, median %.1f ms, 95th percentile %.1f ms, slowest %.1f ms"
              % (mean, frames[len(frames) // 2], frames[int(len(frames) * 0.95)], frames[-1]))
        print("web: %d drops poured, %d left after the tilt, %d after the shake" % (poured, left, refilled))
        print("web: the drink menu differs from the native picture by more than 8 on %.2f%% of its pixels" % (off * 100))
        served = []
        for name in ("tiltandsip.wasm", "tiltandsip.data", "tiltandsip.js"):
            with open(os.path.join(SITE, name), "rb") as f:
                data = f.read()
            served.append("%s %.2f MB (%.2f MB with gzip)" % (name, len(data) / 1e6, len(gzip.compress(data, 9)) / 1e6))
        print("web: served " + ", ".join(served))
        print("%d passed, 0 failed" % checks)
    finally:
        page.close()
        server.shutdown()
        if native.is_alive():
            native.join()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
