#!/usr/bin/env python3
"""Integration test of the real host binary, one scenario per run:

    integration_test.py SCENARIO --binary PATH [--real PATH]

It expects the private desktop session of session.sh (Xvfb, a session bus, an unlocked keyring,
dunst and a tray watcher) and exits 77 (skipped) without one. Each scenario gets fresh HOME and XDG
folders, drives the page through WebKitGTK's WebDriver where it needs the page, and reads the
desktop side through the same channels a desktop would: the X server, D-Bus, the keyring.
"""
import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
from pathlib import Path

import x11

SKIP = 77
DASH = "\u2014"
TITLE = "^Velmaro$"

try:
    from gi.repository import Gio, GLib
except ImportError:  # pragma: no cover - the session always has python3-gi
    print("skipped: python3-gi is not installed")
    sys.exit(SKIP)


class Failure(AssertionError):
    pass


def wait_until(check, what, timeout=15.0, step=0.1):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = check()
        if last:
            return last
        time.sleep(step)
    raise Failure(f"timed out waiting for {what} (last seen: {last!r})")


def expect(condition, message):
    if not condition:
        raise Failure(message)


def equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


def run(*command, env=None, check=True, timeout=20):
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
    return result


def end(process, timeout=10):
    """Asks a process started here to end, and makes sure it has."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


BUS = None


def bus():
    global BUS
    if BUS is None:
        BUS = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return BUS


def bus_call(name, path, interface, method, params=None, timeout=10000):
    reply = bus().call_sync(name, path, interface, method, params, None, Gio.DBusCallFlags.NONE, timeout, None)
    return reply.unpack() if reply is not None else None


def bus_property(name, path, interface, prop):
    return bus_call(name, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (interface, prop)))[0]


def owner_pid(name):
    try:
        return bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)))[0]
    except GLib.Error:
        return None


# --- the desktop side -------------------------------------------------------------------------

def visible_windows():
    result = run("xdotool", "search", "--onlyvisible", "--name", TITLE, check=False)
    return [int(w) for w in result.stdout.split()]


def any_windows():
    result = run("xdotool", "search", "--name", TITLE, check=False)
    return [int(w) for w in result.stdout.split()]


def window_geometry(window):
    out = run("xdotool", "getwindowgeometry", "--shell", str(window)).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def tray_items():
    return bus_property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                        "RegisteredStatusNotifierItems")


class Tray:
    """The application's StatusNotifierItem, read as a panel reads it."""

    def __init__(self, name):
        self.name = name

    @staticmethod
    def find():
        items = wait_until(lambda: [i for i in tray_items() if i.startswith("org.kde.StatusNotifierItem-")],
                           "the tray icon to register with the watcher")
        return Tray(items[-1])

    def get(self, prop):
        return bus_property(self.name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", prop)

    def tooltip(self):
        return self.get("ToolTip")[2]

    def pixel(self, size, i, j):
        for width, height, data in self.get("IconPixmap"):
            if width == size:
                at = (j * width + i) * 4
                return tuple(data[at:at + 4])  # A, R, G, B
        raise Failure(f"no {size}x{size} picture among {[p[0] for p in self.get('IconPixmap')]}")

    def activate(self):
        bus_call(self.name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                 GLib.Variant("(ii)", (0, 0)))

    def menu(self):
        path = self.get("Menu")
        _, layout = bus_call(self.name, path, "com.canonical.dbusmenu", "GetLayout",
                             GLib.Variant("(iias)", (0, -1, [])))
        return path, [(child[0], child[1].get("label")) for child in layout[2]]

    def click(self, label):
        path, items = self.menu()
        ids = [item_id for item_id, text in items if text == label]
        expect(ids, f"the tray menu has no item {label!r} (it has {items!r})")
        bus_call(self.name, path, "com.canonical.dbusmenu", "Event",
                 GLib.Variant("(isvu)", (ids[0], "clicked", GLib.Variant("i", 0), 0)))


# --- the page side (WebKitGTK WebDriver) --------------------------------------------------------

class Driver:
    def __init__(self, binary, args, env, log):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env, stdout=log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        wait_until(self._ready, "WebKitWebDriver to listen")
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": str(binary), "args": ["--automation", *args]}}}}
        answer = self.call("POST", "/session", caps)
        expect("sessionId" in answer, f"no WebDriver session: {answer!r}")
        self.session = answer["sessionId"]
        wait_until(lambda: self.script("return document.readyState") == "complete", "the page to load")

    def _ready(self):
        try:
            return self.call("GET", "/status", timeout=1) is not None
        except OSError:
            return False

    def call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as error:
            return json.load(error)["value"]

    def script(self, source, *args):
        return self.call("POST", f"/session/{self.session}/execute/sync", {"script": source, "args": list(args)})

    def async_script(self, source, *args):
        return self.call("POST", f"/session/{self.session}/execute/async", {"script": source, "args": list(args)})

    def invoke(self, command, args=None):
        """The command's answer as {"ok": value} or {"error": sentence, "isError": bool}."""
        return self.async_script(
            "const done = arguments[arguments.length - 1];"
            "window.__velmaroHost.invoke(arguments[0], arguments[1]).then("
            "  (v) => done({ ok: v === undefined ? '<undefined>' : v }),"
            "  (e) => done({ error: String(e && e.message), isError: e instanceof Error }));",
            command, args)

    def ok(self, command, args=None):
        answer = self.invoke(command, args)
        expect("ok" in answer, f"{command} was refused: {answer!r}")
        return answer["ok"]

    def refused(self, command, args=None):
        answer = self.invoke(command, args)
        expect("error" in answer, f"{command} with {args!r} should be refused, answered {answer!r}")
        expect(answer["isError"], f"{command}'s refusal should be an Error: {answer!r}")
        return answer["error"]

    def events(self, *names):
        """The host events the fixture page heard, in order; only those named, when names are given."""
        heard = self.script("return window.__fixture ? window.__fixture.events : null") or []
        return [event for event in heard if not names or event["name"] in names]

    def close(self):
        try:
            self.call("DELETE", f"/session/{self.session}", timeout=15)
        except OSError:
            pass
        os.killpg(self.process.pid, signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


# --- one scenario's world -----------------------------------------------------------------------

class World:
    def __init__(self, binary, real):
        self.binary = Path(binary)
        self.real = Path(real) if real else None
        self.root = Path(tempfile.mkdtemp(prefix="velmaro-it-"))
        home = self.root / "home"
        self.env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                        XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"))
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            Path(self.env[key]).mkdir(parents=True, exist_ok=True)
        self.log = open(self.root / "app.log", "w")
        self.processes = []
        self.drivers = []
        self.helpers = []

    @property
    def geometry_file(self):
        return Path(self.env["XDG_CONFIG_HOME"]) / "com.velmaro.desk" / "window.json"

    @property
    def autostart_file(self):
        return Path(self.env["XDG_CONFIG_HOME"]) / "autostart" / "com.velmaro.desk.desktop"

    def launch(self, *args, binary=None):
        process = subprocess.Popen([str(binary or self.binary), *args], env=self.env, stdout=self.log,
                                   stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def drive(self, *args, binary=None):
        driver = Driver(binary or self.binary, args, self.env, self.log)
        self.drivers.append(driver)
        wait_until(lambda: owner_pid("com.velmaro.desk"), "the application to claim its name on the bus")
        return driver

    def app_pid(self):
        return owner_pid("com.velmaro.desk")

    def close(self):
        for helper in self.helpers:
            helper()
        for driver in self.drivers:
            driver.close()
        for process in self.processes:
            end(process)
        # An application a driver started and did not end: ended by the pid the bus gives for it.
        pid = self.app_pid()
        if pid:
            os.kill(pid, signal.SIGTERM)
            wait_until(lambda: not self.app_pid(), "the application to end", timeout=10)
        self.log.close()

    def remove(self):
        if os.environ.get("VELMARO_SESSION_KEEP"):
            print(f"files kept in {self.root}")
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    def app_log(self):
        return (self.root / "app.log").read_text(errors="replace")


# --- scenarios ---------------------------------------------------------------------------------

def start_window_and_tray(world):
    """A first start: one frameless window 380 x 820 centred, the tray icon with "Velmaro"."""
    driver = world.drive()
    window = wait_until(visible_windows, "the window to show")[0]
    x, y, width, height = window_geometry(window)
    equal((width, height), (380, 820), "first-start size")
    equal((x, y), ((1920 - 380) // 2, (1080 - 820) // 2), "first-start place (centred)")
    equal(driver.script("return document.title"), "Velmaro", "the document's title")
    tray = Tray.find()
    equal(tray.tooltip(), "Velmaro", "first tooltip")
    equal(sorted(p[0] for p in tray.get("IconPixmap")), [32, 128], "tray picture sizes")
    equal(tray.get("Title"), "Velmaro", "tray title")


def tray_follows_the_ui(world):
    """Tooltip composition and the picture variants, as a panel sees them over D-Bus."""
    driver = world.drive()
    tray = Tray.find()
    base = f"Velmaro {DASH} Harbour Dental"
    plain = tray.pixel(32, 24, 24)
    equal(driver.ok("tray_set_tooltip", {"text": base}), None, "tray_set_tooltip's answer")
    equal(driver.ok("tray_set_badge", {"count": 3}), None, "tray_set_badge's answer")
    wait_until(lambda: tray.tooltip() == f"{base} {DASH} 3 need you", "the count in the tooltip")
    equal(tray.pixel(32, 24, 24), (255, 229, 72, 77), "the red dot's centre")
    equal(tray.pixel(32, 31, 24), (255, 255, 255, 255), "the dot's white ring")
    driver.ok("tray_set_badge", {"count": 1})
    wait_until(lambda: tray.tooltip() == f"{base} {DASH} 1 need you", "the count of one")
    driver.ok("tray_set_connection", {"state": "offline"})
    wait_until(lambda: tray.tooltip() == f"{base} {DASH} offline, reconnecting", "the offline tooltip")
    equal(tray.pixel(32, 24, 24), (255, 245, 165, 36), "the amber dot's centre")
    driver.ok("tray_set_connection", {"state": "signed-out"})
    wait_until(lambda: tray.tooltip() == f"Velmaro {DASH} signed out", "the signed-out tooltip")
    alpha, red, green, blue = tray.pixel(32, 24, 24)
    expect(red == green == blue, f"the signed-out picture is grey (got {(alpha, red, green, blue)})")
    driver.ok("tray_set_connection", {"state": "live"})
    driver.ok("tray_set_badge", {"count": 0})
    wait_until(lambda: tray.tooltip() == base, "the plain tooltip")
    equal(tray.pixel(32, 24, 24), plain, "the plain picture is the icon again")
    for bad in (-1, 2.5, "3", None):
        driver.refused("tray_set_badge", {"count": bad})
    driver.refused("tray_set_badge", {})


def autostart_starts_hidden(world):
    """--autostart: only the tray icon; a left click on it brings the window forward."""
    app = world.launch("--autostart")
    tray = Tray.find()
    time.sleep(1.5)
    equal(visible_windows(), [], "windows shown by an autostart launch")
    tray.activate()
    wait_until(visible_windows, "the window after a click on the tray icon")
    expect(app.poll() is None, "the application is still running")


def close_hides_and_quit_saves(world):
    """Close hides to the tray and saves window.json; Quit from the tray menu saves and exits 0."""
    app = world.launch()
    window = wait_until(visible_windows, "the window to show")[0]
    tray = Tray.find()
    x11.request_close(window)
    wait_until(lambda: not visible_windows(), "the window to hide on a close request")
    expect(app.poll() is None, "a close request must not end the process")
    saved = json.loads(world.geometry_file.read_text())
    equal(list(saved), ["x", "y", "width", "height", "monitor", "alwaysOnTop", "maximised"], "window.json members")
    equal((saved["x"], saved["y"], saved["width"], saved["height"]), (770, 130, 380, 820), "saved rectangle")
    equal(world.geometry_file.read_text().splitlines()[1], '  "x": 770,', "two-space indentation")
    _, items = tray.menu()
    equal([label for _, label in items], ["Show the panel", f"Quit {DASH} stops notifications"], "tray menu")
    world.geometry_file.unlink()
    tray.click(f"Quit {DASH} stops notifications")
    equal(app.wait(timeout=15), 0, "exit code after Quit")
    expect(world.geometry_file.exists(), "Quit saves the hidden window's geometry again")


def drag(start, end):
    run("xdotool", "mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1")
    time.sleep(0.3)  # the page asks the host to start the move; the button is still held meanwhile
    steps = 8
    for n in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * n // steps
        y = start[1] + (end[1] - start[1]) * n // steps
        run("xdotool", "mousemove", "--sync", str(x), str(y))
    run("xdotool", "mouseup", "1")


def frameless_window_moves_and_resizes(world):
    """The UI's drag region moves the frameless window; its edges resize it."""
    driver = world.drive()
    window = wait_until(visible_windows, "the window to show")[0]
    x, y, width, height = window_geometry(window)
    drag((x + 100, y + 16), (x + 200, y + 116))
    wait_until(lambda: window_geometry(window)[:2] == (x + 100, y + 100), "the caption drag to move the window")
    x, y, width, height = window_geometry(window)
    drag((x + width - 2, y + 400), (x + width + 98, y + 400))
    wait_until(lambda: window_geometry(window)[2] == width + 100, "the right edge to widen the window")
    equal(driver.script("return document.hasFocus() !== undefined"), True, "the page after the drags")


def geometry_is_restored(world):
    """A saved reachable rectangle is used; an unreachable one keeps its size, centred."""
    world.geometry_file.parent.mkdir(parents=True)
    world.geometry_file.write_text(json.dumps(
        {"x": 100, "y": 50, "width": 500, "height": 600, "monitor": "screen", "alwaysOnTop": False}))
    app = world.launch()
    window = wait_until(visible_windows, "the window to show")[0]
    wait_until(lambda: window_geometry(window) == (100, 50, 500, 600), "the saved rectangle")
    app.send_signal(signal.SIGTERM)
    equal(app.wait(timeout=15), 0, "exit code after SIGTERM")
    world.geometry_file.write_text(json.dumps(
        {"x": 1761, "y": 1020, "width": 400, "height": 800, "alwaysOnTop": False}))
    app = world.launch()
    window = wait_until(visible_windows, "the window to show again")[0]
    wait_until(lambda: window_geometry(window) == ((1920 - 400) // 2, (1080 - 800) // 2, 400, 800),
               "the saved size, centred (159 x 60 overlap is not reachable)")


def end_of_session_saves(world):
    """SIGTERM (the desktop session ending) saves the geometry like Quit and exits 0."""
    app = world.launch()
    wait_until(visible_windows, "the window to show")
    app.send_signal(signal.SIGTERM)
    equal(app.wait(timeout=15), 0, "exit code after SIGTERM")
    expect(world.geometry_file.exists(), "window.json written at the end of the session")


def second_launch_forwards_link(world):
    """A second launch with a tel: link hands it over and ends; no second process or tray icon."""
    driver = world.drive("--autostart")
    Tray.find()
    wait_until(lambda: driver.script("return !!(window.__fixture && window.__fixture.ready)"), "the fixture")
    equal(visible_windows(), [], "hidden before the link")
    second = world.launch("tel:+15550100")
    equal(second.wait(timeout=15), 0, "the second launch's exit code")
    wait_until(visible_windows, "the window brought forward by the link")
    wait_until(lambda: driver.events("desk://link"), "the link event in the page")
    equal(driver.events("desk://link"), [{"name": "desk://link", "payload": "tel:+15550100"}], "links the page heard")
    equal(driver.ok("deep_link_take"), "tel:+15550100", "the pending link")
    equal(driver.ok("deep_link_take"), None, "the pending link, taken")
    equal(len(tray_items()), 1, "tray icons after a second launch")
    mail = world.launch("mailto:ana@example.com")
    equal(mail.wait(timeout=15), 0, "a launch with another scheme's link")
    time.sleep(0.5)
    equal(len(driver.events("desk://link")), 1, "a mailto: link reaches nobody")


def startup_link_waits(world):
    """A link that started the application waits in deep_link_take, once."""
    driver = world.drive("callto:+442079460018")
    wait_until(visible_windows, "the window brought forward by the start-up link")
    equal(driver.ok("deep_link_take"), "callto:+442079460018", "the start-up link")
    equal(driver.ok("deep_link_take"), None, "the start-up link, taken")


def credentials_in_the_keyring(world):
    """credential_* against the real Secret Service, checked with secret-tool."""
    driver = world.drive()
    lookup = ["secret-tool", "lookup", "service", "Keldra Desk", "user", "session"]
    equal(driver.ok("credential_clear"), None, "clearing before anything")
    equal(driver.ok("credential_load"), None, "loading before anything was saved")
    cred = {"token": "tok-\u00e9-123", "expiresAt": "2031-01-01T00:00:00Z", "account": "ana@example.com"}
    equal(driver.ok("credential_save", {"cred": {**cred, "extra": 1}}), None, "saving")
    equal(run(*lookup).stdout, json.dumps(cred, ensure_ascii=False, separators=(",", ":")), "the stored secret")
    equal(driver.ok("credential_load"), cred, "loading what was saved")
    driver.refused("credential_save", {"cred": {"token": "t", "expiresAt": "e"}})
    store = subprocess.run(["secret-tool", "store", "--label=Velmaro sign-in", "service", "Keldra Desk", "user",
                            "session"], input="my-token-by-hand", text=True, capture_output=True, timeout=20)
    equal(store.returncode, 0, "secret-tool store")
    sentence = driver.refused("credential_load")
    expect("my-token-by-hand" not in sentence and "my-token-by-hand" not in world.app_log(),
           "a broken secret is never repeated")
    equal(driver.ok("credential_clear"), None, "clearing")
    equal(driver.ok("credential_clear"), None, "clearing again")
    equal(run(*lookup, check=False).returncode, 1, "secret-tool after clearing")
    expect(not list(Path(world.env["HOME"]).rglob("*tok-*")), "no file holds the token")


def hotkey_toggles(world):
    """Ctrl+Shift+Space hides the focused panel (saving its place) and brings it back."""
    driver = world.drive()
    equal(driver.ok("hotkey_status"), {"key": "Ctrl+Shift+Space", "registered": True, "problem": None},
          "hotkey_status")
    window = wait_until(visible_windows, "the window to show")[0]
    run("xdotool", "windowfocus", "--sync", str(window))
    run("xdotool", "key", "ctrl+shift+space")
    wait_until(lambda: not visible_windows(), "the hotkey to hide the focused panel")
    expect(world.geometry_file.exists(), "the hotkey's hide saves the geometry")
    run("xdotool", "key", "ctrl+shift+space")
    wait_until(visible_windows, "the hotkey to bring the panel back")


def hotkey_held_elsewhere(world):
    """Another program holds Ctrl+Shift+Space: hotkey_status says so; everything else works."""
    holder = x11.KeyHolder()
    world.helpers.append(holder.release)
    driver = world.drive()
    status = driver.ok("hotkey_status")
    equal((status["key"], status["registered"]), ("Ctrl+Shift+Space", False), "hotkey_status")
    problem = status["problem"]
    expect(problem.startswith("Another program is using Ctrl+Shift+Space (") and problem.endswith(")."),
           f"the problem sentence: {problem!r}")
    equal(driver.ok("system_info")["os"], "linux", "the application works on")


def notification_click(world):
    """notify_send raises a desktop notification with the message sound; its click reaches the page."""
    monitor_log = open(world.root / "notify.log", "w")
    monitor = subprocess.Popen(["dbus-monitor", "--session", "interface='org.freedesktop.Notifications',member='Notify'"],
                               stdout=monitor_log, stderr=subprocess.DEVNULL)
    world.helpers.append(lambda: (monitor.terminate(), monitor.wait(), monitor_log.close()))
    driver = world.drive()
    wait_until(lambda: driver.script("return !!(window.__fixture && window.__fixture.ready)"), "the fixture")
    equal(driver.ok("notify_permission"), "granted", "notify_permission with a daemon on the bus")
    equal(driver.ok("notify_request"), "granted", "notify_request")
    equal(driver.ok("desk_toast", {"title": "t", "body": "b", "target": None}), False, "desk_toast on Linux")
    driver.ok("window_hide_to_tray")
    wait_until(lambda: not visible_windows(), "the window to hide")
    extra = {"area": "messaging", "conversation": "c-17"}
    equal(driver.ok("notify_send", {"id": 1234567, "title": "New text from Ana", "body": "Are you <b>open</b>?",
                                    "sound": "Default", "extra": extra}), None, "notify_send")
    wait_until(lambda: "message-new-instant" in (world.root / "notify.log").read_text(), "the sound hint on the bus")
    wait_until(lambda: run("dunstctl", "count", "displayed").stdout.strip() not in ("", "0"), "dunst to show it")
    run("dunstctl", "action", "0")
    wait_until(visible_windows, "the click to bring the window forward")
    wait_until(lambda: driver.events("desk://notification"), "the click event in the page")
    equal(driver.events("desk://notification"),
          [{"name": "desk://notification", "payload": {"id": 1234567, "extra": extra}}], "clicks the page heard")
    driver.refused("notify_send", {"id": 1.5, "title": "t", "body": "b", "sound": "Default", "extra": None})


def autostart_entry(world):
    """autostart_set writes and removes the XDG autostart entry that launches with --autostart."""
    driver = world.drive()
    equal(driver.ok("autostart_enabled"), False, "autostart before")
    equal(driver.ok("autostart_set", {"on": True}), None, "switching on")
    text = world.autostart_file.read_text()
    expect("\nExec=" in text and text.split("\nExec=")[1].split("\n")[0].endswith(" --autostart"),
           f"the entry launches with --autostart: {text!r}")
    run("desktop-file-validate", str(world.autostart_file))
    equal(driver.ok("autostart_enabled"), True, "autostart after")
    equal(driver.ok("autostart_set", {"on": False}), None, "switching off")
    expect(not world.autostart_file.exists(), "the entry is removed")
    equal(driver.ok("autostart_set", {"on": False}), None, "switching off twice")
    driver.refused("autostart_set", {"on": "yes"})


def page_opener(world):
    """page_open opens portal pages in the default browser and refuses every other address."""
    opened = world.root / "opened.txt"
    browser = world.root / "fake-browser.sh"
    browser.write_text(f'#!/bin/sh\necho "$1" >> "{opened}"\n')
    browser.chmod(0o755)
    apps = Path(world.env["XDG_DATA_HOME"]) / "applications"
    apps.mkdir(parents=True)
    (apps / "fake-browser.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Fake Browser\n"
        f"Exec={browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    (Path(world.env["XDG_CONFIG_HOME"]) / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
        "x-scheme-handler/https=fake-browser.desktop\n")
    driver = world.drive()
    portal = "http://127.0.0.1:38917"
    equal(driver.ok("page_open", {"url": f"{portal}/reset?email=ana%40example.com"}), None, "opening a portal page")
    wait_until(lambda: opened.exists() and opened.read_text().strip(), "the browser to be asked")
    equal(opened.read_text().strip(), f"{portal}/reset?email=ana%40example.com", "the page the browser got")
    for url in ("https://example.com/", f"{portal}@evil.example/", "http://127.0.0.1:1420/", "file:///etc/passwd"):
        driver.refused("page_open", {"url": url})
    time.sleep(0.5)
    equal(len(opened.read_text().split()), 1, "pages the browser got")


def page_contract(world):
    """The bridge as the UI sees it, the content security policy, and hostile requests."""
    driver = world.drive()
    shape = driver.script(
        "const h = window.__velmaroHost; return [typeof h.invoke, typeof h.listen, typeof h.emit, Object.isFrozen(h),"
        " Object.getOwnPropertyDescriptor(window, '__velmaroHost').writable]")
    equal(shape, ["function", "function", "function", True, False], "window.__velmaroHost")
    info = driver.ok("system_info")
    equal({k: info[k] for k in ("app_version", "os", "webview", "dpi_scale")},
          {"app_version": "0.1.0", "os": "linux", "webview": "WebKitGTK", "dpi_scale": 1}, "system_info")
    equal(info["arch"], os.uname().machine, "system_info's arch")
    equal(driver.ok("window_is_maximised"), False, "window_is_maximised")
    equal(driver.ok("window_set_always_on_top", {"on": True}), None, "window_set_always_on_top")
    expect("no host command named" in driver.refused("window_explode"), "an unknown command is named")
    # listen resolves to an unsubscribe function; emit reaches listeners.
    heard = driver.async_script(
        "const done = arguments[arguments.length - 1]; const h = window.__velmaroHost; const got = [];"
        "h.listen('desk://probe', (p) => got.push(p)).then((off) => { h.emit('desk://probe', 1); off();"
        " h.emit('desk://probe', 2); done(got); });")
    equal(heard, [1], "listen, emit and unsubscribe")
    policy = driver.async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch(location.href).then((r) => done(r.headers.get('content-security-policy')), (e) => done(String(e)));")
    equal(policy, "default-src 'self'; img-src 'self' data: blob: http://127.0.0.1:38917; media-src 'self' blob:; "
                  "style-src 'self' 'unsafe-inline'; connect-src 'self' http://127.0.0.1:38917; frame-src 'self' blob:",
          "the CSP header")
    blocked = driver.async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch('http://127.0.0.1:9/').then(() => done('fetched'), () => done('blocked'));")
    equal(blocked, "blocked", "a request to another origin")
    hostile = driver.async_script(
        "const done = arguments[arguments.length - 1]; const h = window.__velmaroHost;"
        "let deep = {}; for (let i = 0; i < 5000; i++) deep = { deep };"
        "const cyclic = {}; cyclic.self = cyclic;"
        "const tries = { long: ['tray_set_tooltip', { text: 'x'.repeat(1 << 20) }],"
        " deep: ['notify_send', { id: 1, title: 't', body: 'b', sound: 'Default', extra: deep }],"
        " cyclic: ['credential_save', { cred: cyclic }], infinite: ['tray_set_badge', { count: 1e400 }],"
        " text: ['window_minimise', 'not an object'], number: [42, null], functions: ['system_info', { f: () => 1 }] };"
        "const names = Object.keys(tries);"
        "Promise.allSettled(names.map((n) => h.invoke(...tries[n]))).then((r) =>"
        " done(Object.fromEntries(r.map((x, i) => [names[i], x.status]))));")
    equal(hostile, {"long": "fulfilled", "deep": "rejected", "cyclic": "rejected", "infinite": "rejected",
                    "text": "rejected", "number": "rejected", "functions": "fulfilled"},
          "hostile requests (JSON drops functions; the rest is refused)")
    equal(driver.ok("system_info")["os"], "linux", "the host after hostile requests")
    expect(world.app_pid(), "the host is still running")


def install_registers_links(world):
    """--install declares the tel: and callto: handler without overriding the person's choice."""
    run(str(world.binary), "--install", env=world.env)
    entry = Path(world.env["XDG_DATA_HOME"]) / "applications" / "com.velmaro.desk.desktop"
    run("desktop-file-validate", str(entry))
    expect("MimeType=x-scheme-handler/tel;x-scheme-handler/callto;" in entry.read_text(), "the entry's schemes")
    for scheme in ("tel", "callto"):
        out = run("gio", "mime", f"x-scheme-handler/{scheme}", env=world.env).stdout
        expect("com.velmaro.desk.desktop" in out.splitlines()[0], f"{scheme} default after install: {out!r}")
    # Someone else's standing choice is kept.
    other = World(world.binary, None)
    try:
        apps = Path(other.env["XDG_DATA_HOME"]) / "applications"
        apps.mkdir(parents=True)
        (apps / "softphone.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Softphone\nExec=true %u\nMimeType=x-scheme-handler/tel;\n")
        (Path(other.env["XDG_CONFIG_HOME"]) / "mimeapps.list").write_text(
            "[Default Applications]\nx-scheme-handler/tel=softphone.desktop\n")
        run(str(other.binary), "--install", env=other.env)
        out = run("gio", "mime", "x-scheme-handler/tel", env=other.env).stdout
        expect("softphone.desktop" in out.splitlines()[0], f"the person's tel: handler is kept: {out!r}")
        out = run("gio", "mime", "x-scheme-handler/callto", env=other.env).stdout
        expect("com.velmaro.desk.desktop" in out.splitlines()[0], f"callto: had no handler: {out!r}")
    finally:
        other.close()
        other.remove()


def restart_relaunches(world):
    """app_restart starts the program again (hidden, as the window was) and the old process ends."""
    driver = world.drive()
    old = world.app_pid()
    driver.ok("window_hide_to_tray")
    wait_until(lambda: not visible_windows(), "the window to hide")
    driver.script("window.__velmaroHost.invoke('app_restart'); return true;")
    new = wait_until(lambda: (world.app_pid() or old) != old and world.app_pid(), "a new process to take over")
    arguments = Path(f"/proc/{new}/cmdline").read_bytes().split(b"\0")
    expect(b"--autostart" in arguments, f"the relaunch of a hidden window starts hidden: {arguments!r}")
    Tray.find()
    time.sleep(1)
    equal(visible_windows(), [], "windows shown by the hidden relaunch")
    equal(len(tray_items()), 1, "tray icons after the relaunch")


def real_ui_loads(world):
    """The shipped binary serves its embedded UI under the CSP with the bridge in place."""
    if world.real is None:
        print("skipped: no real binary given")
        raise SystemExit(SKIP)
    driver = world.drive(binary=world.real)
    equal(driver.script("return [document.title, typeof window.__velmaroHost, location.origin]"),
          ["Velmaro", "object", "app://velmaro"], "the real UI's document")
    wait_until(lambda: driver.script("return document.body && document.body.children.length > 0"),
               "the UI to draw something")


SCENARIOS = {f.__name__: f for f in (
    start_window_and_tray, tray_follows_the_ui, autostart_starts_hidden, close_hides_and_quit_saves,
    frameless_window_moves_and_resizes,
    geometry_is_restored, end_of_session_saves, second_launch_forwards_link, startup_link_waits,
    credentials_in_the_keyring, hotkey_toggles, hotkey_held_elsewhere, notification_click, autostart_entry,
    page_opener, page_contract, install_registers_links, restart_relaunches, real_ui_loads)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS) + ["list"])
    parser.add_argument("--binary")
    parser.add_argument("--real")
    options = parser.parse_args()
    if options.scenario == "list":
        print("\n".join(SCENARIOS))
        return 0
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS") or \
            not os.environ.get("VELMARO_SESSION_ROOT"):
        print("skipped: run inside host/tests/integration/session.sh (scripts/test-host.sh does)")
        return SKIP
    if owner_pid("com.velmaro.desk"):
        print("another Velmaro is already running on this session bus")
        return 1
    world = World(options.binary, options.real)
    try:
        SCENARIOS[options.scenario](world)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        print("--- application log ---")
        print(world.app_log()[-4000:])
        return 1
    finally:
        world.close()
        world.remove()
    print(f"passed: {SCENARIOS[options.scenario].__doc__.splitlines()[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
