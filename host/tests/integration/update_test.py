#!/usr/bin/env python3
"""Self-update, end to end, with the real host binary, the stand-in's feed and Debian's minisign:

    update_test.py SCENARIO --from BIN --to BIN1 --from-version N --to-version N1 --feed DIR --good DIR --old DIR

BIN is the host at version N, built with a UI whose update schedule is shortened
(VITE_UPDATE_DEMO=1). The stand-in serves DIR/release.json from --feed; --good holds the signed
N1 release made by scripts/make-release.sh and --old a signed release of N. Releases that must
be refused (another key, a tampered file, an old installer offered as new, one not newer) are
made here from those. Run inside session.sh; scripts/test-update.sh does all of it.

The page is driven through WebKitGTK's WebDriver attached to the running program (its remote
inspector), so that the program the update restarts can be reached again the same way.
"""
import argparse
import json
import os
import shutil
import stat
import subprocess
import sys
import time
from pathlib import Path

from integration_test import (SKIP, Driver, Failure, World, equal, expect, free_port, owner_pid, run,
                              visible_windows, wait_until)

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
READY_LINE = "Update ready \u2014 Velmaro {version}. Restart to use it."
SHELL = ".update-line, .update-line-empty"
# Keeps the quiet install from starting by itself while the test reads the update line.
TOUCH = "window.dispatchEvent(new PointerEvent('pointerdown'));"


class AttachedDriver(Driver):
    """WebKitWebDriver attached to a program already running with a remote inspector."""

    def __init__(self, target, env, log):  # pylint: disable=super-init-not-called
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}", f"--target={target}"], env=env,
                                        stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        wait_until(self._ready, "WebKitWebDriver to listen")
        answer = wait_until(self._session, "a WebDriver session with the running program", timeout=30, step=0.5)
        self.session = answer["sessionId"]
        wait_until(lambda: self.script("return document.readyState") == "complete", "the page to load")

    def _session(self):
        answer = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {}}}})
        return answer if isinstance(answer, dict) and "sessionId" in answer else None

    def find(self, css):
        answer = self.call("POST", f"/session/{self.session}/element", {"using": "css selector", "value": css})
        expect(isinstance(answer, dict) and ELEMENT in answer, f"no element {css!r}: {answer!r}")
        return answer[ELEMENT]

    def type(self, css, text):
        self.call("POST", f"/session/{self.session}/element/{self.find(css)}/value", {"text": text})

    def click(self, css):
        self.call("POST", f"/session/{self.session}/element/{self.find(css)}/click", {})


class UpdateWorld(World):
    def __init__(self, options):
        super().__init__(options.from_binary, None)
        self.options = options
        self.inspector = f"127.0.0.1:{free_port()}"
        self.env["WEBKIT_INSPECTOR_SERVER"] = self.inspector
        self.program = self.root / "app" / "velmaro-desk"
        self.program.parent.mkdir()
        shutil.copy(options.from_binary, self.program)
        self.program.chmod(0o755)
        self.cache = Path(self.env["XDG_CACHE_HOME"]) / "com.velmaro.desk" / "updates"

    def start(self):
        self.launch("--automation", binary=self.program)
        wait_until(lambda: owner_pid("com.velmaro.desk"), "the application to claim its name on the bus")
        return self.attach()

    def attach(self):
        driver = AttachedDriver(self.inspector, self.env, self.log)
        self.drivers.append(driver)
        return driver


# --- the feed ----------------------------------------------------------------------------------

def offer(options, source, version=None, file_bytes=None):
    """Puts the release in `source` on the feed, optionally claiming another version or other bytes."""
    feed = Path(options.feed)
    for old in feed.iterdir():
        old.unlink()
    record = json.loads((Path(source) / "release.json").read_text())
    for entry in record["platforms"].values():
        name = entry["url"]
        data = (Path(source) / name).read_bytes() if file_bytes is None else file_bytes(
            (Path(source) / name).read_bytes())
        (feed / name).write_bytes(data)
    if version is not None:
        record["version"] = version
    (feed / "release.json").write_text(json.dumps(record))


def signed_by_stranger(options, into):
    """The good release, signed again by a key the program does not trust."""
    shutil.copytree(options.good, into)
    run("minisign", "-G", "-W", "-p", str(into / "stranger.pub"), "-s", str(into / "stranger.key"))
    record = json.loads((into / "release.json").read_text())
    for entry in record["platforms"].values():
        file = into / entry["url"]
        run("minisign", "-S", "-s", str(into / "stranger.key"), "-m", str(file), "-x", f"{file}.minisig",
            "-t", f"version:{options.to_version}")
        entry["signature"] = Path(f"{file}.minisig").read_text()
    (into / "release.json").write_text(json.dumps(record))
    return into


def flip_a_byte(data):
    changed = bytearray(data)
    changed[len(changed) // 2] ^= 0x01
    return bytes(changed)


# --- the page ------------------------------------------------------------------------------------

def sign_in(driver):
    wait_until(lambda: driver.script("return !!document.querySelector('input[autocomplete=username]')"),
               "the sign-in form")
    driver.type("input[autocomplete=username]", "agent@demo.velmaro.test")
    driver.type("input[autocomplete=current-password]", "demo-agent")
    driver.click("button[type=submit]")
    wait_for_shell(driver)


def wait_for_shell(driver):
    wait_until(lambda: driver.script(f"return !!document.querySelector({SHELL!r})"),
               "the shell of a signed-in business", timeout=30)


def update_line(driver):
    """The update line's words without its button, or None while no line is shown."""
    return driver.script(TOUCH + "const l = document.querySelector('.update-line');"
                         "if (!l) return null;"
                         "const words = Array.from(l.querySelectorAll('span')).map((s) => s.textContent.trim());"
                         "return words.find((w) => w.startsWith('Update ready') || w.startsWith('Installing')) ?? '';")


def must_refuse(driver, options, words):
    found = driver.ok("update_check", {"timeout_ms": 30000})
    equal(found and found.get("version"), options.to_version, "the release the feed offers")
    refusal = driver.refused("update_download", {"version": options.to_version})
    expect("signature" in refusal and words in refusal, f"the refusal should say {words!r}: {refusal!r}")
    cache = options.world.cache
    leftovers = sorted(p.name for p in cache.iterdir()) if cache.exists() else []
    equal(leftovers, [], "what a refused release leaves in the cache")


def updates_itself(world, options):
    """Refuses a stranger's, a tampered, an old-as-new and a not-newer release; installs a good one."""
    options.world = world
    original = world.program.read_bytes()

    # A quiet look at a tampered release changes nothing on screen.
    offer(options, options.good, file_bytes=flip_a_byte)
    driver = world.start()
    sign_in(driver)
    time.sleep(8)  # past the shortened first look
    equal(update_line(driver), None, "the update line after a quiet look at a tampered release")
    must_refuse(driver, options, "does not match the downloaded file")

    offer(options, signed_by_stranger(options, world.root / "stranger"))
    must_refuse(driver, options, "another key")

    offer(options, options.old, version=options.to_version)
    must_refuse(driver, options, f"is for version {options.from_version}")

    offer(options, options.old)
    equal(driver.ok("update_check", {"timeout_ms": 30000}), None, "a look at a release that is not newer")
    equal(world.program.read_bytes(), original, "the program after every refusal")

    # The good release: a fresh document starts the schedule again, signed in from the keyring.
    offer(options, options.good)
    driver.script("location.reload()")
    wait_for_shell(driver)
    expected = READY_LINE.format(version=options.to_version)
    wait_until(lambda: update_line(driver) == expected, "the update line", timeout=60, step=0.5)
    equal(driver.script("const b = document.querySelector('.update-line button'); return b && b.textContent"),
          "Restart now", "the update line's button")
    ready = sorted(p.name for p in world.cache.iterdir())
    equal(ready, [f"velmaro-{options.to_version}.verified"], "the fetched release in the cache")
    mode = (world.cache / ready[0]).stat().st_mode
    expect(not mode & (stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH), f"a fetched release is not executable ({oct(mode)})")
    equal(world.program.read_bytes(), original, "the program before the restart")

    before = owner_pid("com.velmaro.desk")
    driver.click(".update-line button")
    wait_until(lambda: owner_pid("com.velmaro.desk") not in (None, before), "the application to come back",
               timeout=40, step=0.2)
    world.drivers.remove(driver)
    driver.close()

    driver = world.attach()
    wait_for_shell(driver)
    equal(driver.ok("system_info")["app_version"], options.to_version, "the version after the restart")
    expect(visible_windows(), "the window comes back on screen, as it was")
    equal(world.program.read_bytes(), Path(options.to_binary).read_bytes(), "the program file after the install")
    equal(sorted(p.name for p in world.program.parent.iterdir()), ["velmaro-desk"], "the program's folder")
    time.sleep(8)
    equal(update_line(driver), None, "the update line once the new version runs")


def installs_at_a_quiet_moment(world, options):
    """Waits while a text box holds unsent words; then installs by itself and comes back hidden."""
    offer(options, options.good)
    driver = world.start()
    box = "input[autocomplete=username]"
    wait_until(lambda: driver.script(f"return !!document.querySelector({box!r})"), "the sign-in form")
    verified = world.cache / f"velmaro-{options.to_version}.verified"
    wait_until(verified.exists, "the release to be fetched and verified", timeout=40, step=0.2)
    driver.type(box, "agent@demo")
    driver.ok("window_hide_to_tray")
    before = owner_pid("com.velmaro.desk")
    # Well past the shortened idle time and several quiet looks: held back by the words in the box.
    time.sleep(16)
    equal(owner_pid("com.velmaro.desk"), before, "the running program while words are unsent")
    equal(world.program.read_bytes(), Path(options.from_binary).read_bytes(), "the program while words are unsent")

    # Emptied the way a person's editing would leave it, with no key press that counts as a touch.
    driver.script("const b = document.querySelector(arguments[0]);"
                  "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(b, '');"
                  "b.dispatchEvent(new Event('input', { bubbles: true }));", box)
    wait_until(lambda: owner_pid("com.velmaro.desk") not in (None, before), "the quiet install to restart it",
               timeout=40, step=0.2)
    world.drivers.remove(driver)
    driver.close()
    pid = owner_pid("com.velmaro.desk")
    arguments = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
    expect(b"--autostart" in arguments, f"a hidden window comes back hidden: {arguments!r}")
    driver = world.attach()
    equal(driver.ok("system_info")["app_version"], options.to_version, "the version after the quiet install")
    equal(visible_windows(), [], "windows on screen after a hidden restart")
    equal(world.program.read_bytes(), Path(options.to_binary).read_bytes(), "the program file after the install")


SCENARIOS = {f.__name__: f for f in (updates_itself, installs_at_a_quiet_moment)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--from", dest="from_binary", required=True)
    parser.add_argument("--to", dest="to_binary", required=True)
    parser.add_argument("--from-version", required=True)
    parser.add_argument("--to-version", required=True)
    parser.add_argument("--feed", required=True)
    parser.add_argument("--good", required=True)
    parser.add_argument("--old", required=True)
    options = parser.parse_args()
    if not os.environ.get("VELMARO_SESSION_ROOT"):
        print("skipped: run inside host/tests/integration/session.sh (scripts/test-update.sh does)")
        return SKIP
    if owner_pid("com.velmaro.desk"):
        print("another Velmaro is already running on this session bus")
        return 1
    world = UpdateWorld(options)
    scenario = SCENARIOS[options.scenario]
    try:
        scenario(world, options)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        print("--- application log ---")
        print(world.app_log()[-4000:])
        return 1
    finally:
        world.close()
        shutil.rmtree(world.root, ignore_errors=True)
    print(f"passed: {scenario.__doc__}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
