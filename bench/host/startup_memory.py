#!/usr/bin/env python3
"""The host benchmark: cold start to the UI's first paint and to the sign-in screen, and memory
(PSS and RSS summed over the host and its WebKit processes) once idle with a business open, as the
median of several runs, beside two baselines: a bare WebKitGTK window on a blank page (the floor)
and the same UI in Chromium's app mode. The floor and the host report their own start-up: both
ask their page every 10 ms for its first contentful paint (the host when VELMARO_STARTUP_PROBE names
the screen to wait for); Chromium is asked as often through Playwright. Start times come from /proc.
Run inside host/tests/integration/session.sh; bench/host/run.sh does that. Prints a Markdown table;
goals are compared in it, never asserted.
"""
import argparse
import functools
import http.server
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "host" / "tests" / "integration"))
import integration_test as it  # noqa: E402  (the test's WebDriver and bus helpers)

SERVICE = "http://127.0.0.1:3000"
ACCOUNT = ("agent@demo.velmaro.test", "demo-agent")  # one business: it opens without the picker
SIGN_IN = "input[type=password]"
BUSINESS_OPEN = "nav[aria-label=Areas]"


def boot_to_epoch():
    return time.time() - time.clock_gettime(time.CLOCK_BOOTTIME)


def start_epoch_ms(pid):
    """When the process started, from /proc (clock ticks since boot)."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (boot_to_epoch() + int(fields[19]) / os.sysconf("SC_CLK_TCK")) * 1000


def children_map():
    kids = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            ppid = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        kids.setdefault(ppid, []).append(int(entry.name))
    return kids


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return ""


def tree(root, include_root=True):
    kids = children_map()
    found, queue = [], [root]
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(kids.get(pid, []))
    return found if include_root else found[1:]


def memory_mb(pids):
    """PSS and RSS summed over the processes, in MB."""
    pss = rss = 0
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    pss += int(line.split()[1])
                elif line.startswith("Rss:"):
                    rss += int(line.split()[1])
        except OSError:
            continue
    return pss / 1024, rss / 1024


def poll(check, timeout=30.0, step=0.02):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(step)
    return None


def outcome(started, painted, seen, idle, processes):
    """Start to first paint and start to the awaited screen, in ms, and the memory (PSS, RSS) of
    `processes()` once `idle` seconds have passed after that screen appeared."""
    memory = None
    if idle and seen:
        time.sleep(idle)
        memory = memory_mb(processes())
    return (painted - started if painted else None), (seen - started if seen else None), memory


def sign_in_token():
    body = json.dumps({"email": ACCOUNT[0], "password": ACCOUNT[1], "device": "host benchmark"}).encode()
    request = urllib.request.Request(f"{SERVICE}/api/desk/v1/auth/login", data=body, method="POST",
                                     headers={"Content-Type": "application/json", "Origin": "app://velmaro"})
    with urllib.request.urlopen(request, timeout=10) as response:
        answer = json.load(response)
    return {"token": answer["token"], "expiresAt": answer["expires_at"], "account": answer["user"]["email"]}


def service_up():
    try:
        with urllib.request.urlopen(f"{SERVICE}/healthz", timeout=2):
            return True
    except OSError:
        return False


def keyring(credential):
    lookup = ["service", "Keldra Desk", "user", "session"]
    subprocess.run(["secret-tool", "clear", *lookup], check=False, capture_output=True)
    if credential is not None:
        subprocess.run(["secret-tool", "store", "--label=Velmaro sign-in", *lookup], check=True,
                       input=json.dumps(credential, separators=(",", ":")), text=True, capture_output=True)


# --- the floor and the host: WebKitGTK programs that report their own start-up -----------------

def probed_run(command, env, idle):
    """Runs a WebKitGTK program that prints its start-up probe (first paint and the awaited screen,
    epoch ms) as one JSON line, then measures its processes once idle."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        started = start_epoch_ms(process.pid)
        line = process.stdout.readline()
        report = json.loads(line) if line.strip() else {}
        return outcome(started, report.get("first_paint_epoch_ms"), report.get("seen_epoch_ms"), idle,
                       lambda: tree(process.pid))
    finally:
        it.end(process, timeout=15)


def floor_run(binary, idle):
    first, _, memory = probed_run([binary], dict(os.environ), idle)
    return first, None, memory


# --- the host ---------------------------------------------------------------------------------

def host_run(binary, idle, credential):
    """A cold start of the host with fresh folders, probed in-process like the floor (no WebDriver)."""
    world = it.World(binary, None)
    keyring(credential)
    try:
        env = dict(world.env, VELMARO_STARTUP_PROBE=BUSINESS_OPEN if credential else SIGN_IN)
        return probed_run([binary], env, idle)
    finally:
        world.close()
        world.remove()
        keyring(None)


# --- Chromium's app mode ----------------------------------------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve_ui(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def chromium_run(url, idle, credential):
    args = ["node", str(REPO / "bench" / "host" / "chromium.mjs"), url]
    if credential:
        args.append(json.dumps(credential))
    node = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, cwd=REPO, start_new_session=True)
    try:
        line = node.stdout.readline()
        if not line:
            return None, None, None
        report = json.loads(line)
        # Playwright starts Chromium as node's own child.
        browsers = [pid for pid in children_map().get(node.pid, []) if process_name(pid) == "chromium"]
        if not browsers:
            return None, None, None
        browser = browsers[0]
        started = start_epoch_ms(browser)
        painted, seen = report.get("first_paint_epoch_ms"), report.get("seen_epoch_ms")
        return outcome(started, painted, seen, idle, lambda: tree(browser))
    finally:
        try:
            node.stdin.close()
            node.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(node.pid, signal.SIGKILL)
            node.wait()


# --- the table --------------------------------------------------------------------------------

def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def collect(run, starts, idles):
    first, seen, pss, rss = [], [], [], []
    for n in range(starts):
        a, b, memory = run(idle=0)
        first.append(a)
        seen.append(b)
    for n in range(idles):
        _, _, memory = run(idle=True)
        if memory:
            pss.append(memory[0])
            rss.append(memory[1])
    return {"first": median(first), "seen": median(seen), "pss": median(pss), "rss": median(rss)}


def show(value, unit):
    return "n/a" if value is None else f"{value:.0f} {unit}"


def ratio(a, b):
    return "n/a" if a is None or not b else f"{a / b:.2f}x"


def verdict(host, floor, chromium, against_floor):
    parts = []
    if against_floor:
        parts.append("n/a" if host is None or not floor else ("met" if host <= 1.3 * floor else "missed") + " (<= 1.3x floor)")
    parts.append("n/a" if host is None or chromium is None else ("met" if host < chromium else "missed") + " (< Chromium)")
    return ", ".join(parts)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--ui", required=True)
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--idles", type=int, default=3)
    parser.add_argument("--idle-seconds", type=float, default=10)
    options = parser.parse_args()
    idle = options.idle_seconds
    have_service = service_up()
    credential = sign_in_token() if have_service else None
    server = serve_ui(options.ui)
    url = f"http://127.0.0.1:{server.server_address[1]}/"

    floor = collect(lambda idle=0: floor_run(options.floor, idle and options.idle_seconds), options.starts, options.idles)
    host_starts = collect(lambda idle=0: host_run(options.host, 0, None), options.starts, 0)
    host_idle = collect(lambda idle=0: host_run(options.host, idle and options.idle_seconds, credential),
                        0, options.idles if credential else 0)
    chrome_starts = collect(lambda idle=0: chromium_run(url, 0, None), options.starts, 0)
    chrome_idle = collect(lambda idle=0: chromium_run(url, idle and options.idle_seconds, credential),
                          0, options.idles if credential else 0)
    server.shutdown()

    rows = [
        ("start to first paint", floor["first"], host_starts["first"], chrome_starts["first"], "ms", True),
        ("start to sign-in screen", None, host_starts["seen"], chrome_starts["seen"], "ms", False),
        ("memory PSS, idle, business open", floor["pss"], host_idle["pss"], chrome_idle["pss"], "MB", True),
        ("memory RSS, idle, business open", floor["rss"], host_idle["rss"], chrome_idle["rss"], "MB", True),
    ]
    print(f"Host: median of {options.starts} cold starts and {options.idles} idle measurements "
          f"({idle:.0f} s after the business opened); Xvfb, software rendering. The floor shows a blank page.")
    if not have_service:
        print(f"(no stand-in service at {SERVICE}: the business-open rows are n/a)")
    print()
    print("| measure | bare WebKitGTK (floor) | Velmaro host | Chromium app mode | host / floor | goal |")
    print("|---|---|---|---|---|---|")
    for name, f, h, c, unit, against_floor in rows:
        print(f"| {name} | {show(f, unit)} | {show(h, unit)} | {show(c, unit)} | "
              f"{ratio(h, f) if against_floor else ''} | {verdict(h, f, c, against_floor)} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
