#!/usr/bin/env python3
"""The developer console, end to end: the game runs headless with --console, Chromium (headless,
driven over the DevTools protocol) works the page as a tester would, and the game's records show
the effect of every change.

    console_page_test.py TILTANDSIP ARTEFACT_DIR

Checks: an analytics event the game sent shows on the page; the interstitial fill rate set to 0 on
the page makes the next interstitial load fail in ads.jsonl; a remote value edited and fetched
reaches the game (its cup unlocks); an unlock list edited on the page is what the game reads at its
next start; bad values are refused with a message and change nothing; requests naming another Host
are refused. A screenshot of the page is left in ARTEFACT_DIR/console.png.
"""
import http.client
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import devtools  # noqa: E402 - the DevTools client the page tests share

GAME, ARTEFACTS = sys.argv[1], sys.argv[2]
LATE_MS = 20000  # when the ad SDK initialises and the first remote fetch ends


wait_for = devtools.wait_for


def get_json(port, path, host=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    conn.request("GET", path, headers={"Host": host} if host else {})
    res = conn.getresponse()
    body = res.read()
    conn.close()
    return res.status, json.loads(body) if body.startswith(b"{") else body


def records(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


class Page(devtools.Browser):
    """The console page in one Chromium tab."""

    def __init__(self, url, profile):
        super().__init__(profile, url, flags=["--window-size=1400,1100"], timeout=20)

    def change(self, setup):
        """Fills the page's controls with `setup` (JS), presses the button it names, and returns the
        page's message once it has one."""
        self.js("document.getElementById('message').textContent = ''")
        self.js(setup)
        return wait_for("the page's answer", lambda: self.js("document.getElementById('message').textContent"))


def start_game(data, services, port, seconds):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    log = open(os.path.join(data, "stdout-%d.txt" % port), "w")
    proc = subprocess.Popen([GAME, "--headless", "--console", str(port), "--data-dir", data, "--services", services,
                             "--seconds", str(seconds)], stdout=log, stderr=subprocess.STDOUT, env=env)
    wait_for("the console", lambda: _answers(port))
    return proc


def _answers(port):
    try:
        return get_json(port, "/api/state")[0] == 200
    except OSError:
        return False


def main():
    os.makedirs(ARTEFACTS, exist_ok=True)
    work = tempfile.mkdtemp(prefix="tiltandsip-console-")
    data = os.path.join(work, "data")
    os.makedirs(data)
    services = os.path.join(work, "services.json")
    # The ad SDK and the remote configuration answer late (on the real clock), so the page's changes
    # come first even on a loaded machine; the test checks that they did.
    with open(services, "w") as f:
        json.dump({"mediation": {"initLatencyMs": LATE_MS}, "remoteconfig": {"fetch_latency_ms": LATE_MS}}, f)
    port = devtools.free_port()
    game = start_game(data, services, port, 60)
    page = None
    try:
        # Requests that name another host are refused, so a web page cannot drive the game.
        status, _ = get_json(port, "/api/state", host="attacker.example:%d" % port)
        assert status == 403, "a foreign Host got %s" % status
        page = Page("http://127.0.0.1:%d/" % port, os.path.join(work, "profile"))
        wait_for("the page to go live", lambda: page.js("!!document.body && document.body.dataset.ready === '1'"))
        # Until the remote configuration answers, the game's events wait: the page shows them queued.
        wait_for("queued events on the page",
                 lambda: page.js("document.getElementById('an-queued').textContent.includes('queued')"))

        # Bad values: a clear message and nothing changes.
        msg = page.change("""
            document.getElementById('net-format').value = 'interstitial';
            document.getElementById('net-field').value = 'fill_rate';
            document.getElementById('net-value').value = 'lots';
            document.getElementById('net-apply').click();""")
        assert "needs a number" in msg, msg
        state = get_json(port, "/api/state")[1]
        assert state["network"]["interstitial"]["fill_rate"] == 1, state["network"]
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        conn.request("POST", "/api/command", json.dumps({"op": "pref", "key": "NO_SUCH_KEY", "value": "1"}))
        res = conn.getresponse()
        assert res.status == 400 and "unknown preference key" in json.loads(res.read())["message"]
        conn.close()

        # The interstitial network stops filling: the next interstitial load fails.
        msg = page.change("""
            document.getElementById('net-value').value = '0';
            document.getElementById('net-apply').click();""")
        assert msg == "interstitial fill_rate = 0", msg
        early = get_json(port, "/api/state")[1]["game"]["time"]
        assert early < LATE_MS / 1000 - 2, "the page took %.1f s to make its first change" % early
        # A remote value edited and fetched is what the game's cups read.
        msg = page.change("""
            document.getElementById('rc-key').value = 'CUP';
            document.getElementById('rc-value').value = '0,1,4';
            document.getElementById('rc-set').click();""")
        assert "CUP = 0,1,4" in msg, msg
        msg = page.change("document.getElementById('rc-fetch').click();")
        assert msg == "fetch started", msg
        wait_for("a failed interstitial load in ads.jsonl", lambda: any(
            r.get("op") == "load_failed" and r.get("format") == "interstitial"
            for r in records(os.path.join(data, "ads.jsonl"))))
        assert not any(r.get("op") == "loaded" and r.get("format") == "interstitial"
                       for r in records(os.path.join(data, "ads.jsonl"))), "an interstitial filled at fill rate 0"
        wait_for("the failure on the page's timeline",
                 lambda: page.js("document.getElementById('ad-timeline').textContent.includes('load_failed')"))

        wait_for("cup 4 unlocked by the remote value",
                 lambda: "4" in get_json(port, "/api/state")[1].get("game", {}).get("unlocked", {}).get("cups", []))
        wait_for("the fetched value on the page",
                 lambda: page.js("document.getElementById('rc-rows').textContent.includes('0,1,4')"))

        # Analytics the game sent show on the page.
        wait_for("an analytics event on the page",
                 lambda: page.js("document.getElementById('an-rows').textContent.includes('ad_event')"))

        # An unlock list edited on the page: the store holds it and the next start reads it.
        msg = page.change("""
            document.getElementById('pf-key').value = 'DRINK';
            document.getElementById('pf-value').value = '7';
            document.getElementById('pf-set').click();""")
        assert msg == "preference DRINK = 7", msg
        wait_for("the capture", lambda: page.change("document.getElementById('capture-btn').click();")
                 .startswith("captured"))
        wait_for("the capture on the page", lambda: page.js(
            "(() => { const i = document.querySelector('#capture img'); return !!i && i.complete && i.naturalWidth > 0; })()"))
        page.screenshot(os.path.join(ARTEFACTS, "console.png"))

        changes = records(os.path.join(data, "console.jsonl"))
        assert [c["change"]["op"] for c in changes if c["ok"]] == ["ads", "remote", "fetch", "pref", "capture"], changes
        with open(os.path.join(data, "log.txt"), encoding="utf-8") as f:
            log = f.read()
        assert "Console: ads" in log and "refused" in log, "changes are not in log.txt"
    finally:
        if page:
            page.close()
        game.terminate()
        game.wait(timeout=30)

    port = devtools.free_port()
    game = start_game(data, services, port, 20)
    try:
        wait_for("drink 7 unlocked at the next start", lambda: "7" in get_json(port, "/api/state")[1]
                 .get("game", {}).get("unlocked", {}).get("drinks", []))
    finally:
        game.terminate()
        game.wait(timeout=30)
    shutil.rmtree(work, ignore_errors=True)
    print("console page test passed")


if __name__ == "__main__":
    main()
