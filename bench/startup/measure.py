#!/usr/bin/env python3
"""Start-up and idle cost of the program beside a minimal GTK + WebKitGTK
program, measured side by side in one run.

Start-up: exec to "drawn" (the program: its panel's page showing the signed-in
panel from a stored session; the minimal program: its blank page loaded), and
for the program exec to "data" (that panel showing the profile's running
entry, which a first answer of the back end brings), the CPU time of the
process tree when drawn and its RSS and PSS summed over every process of the
tree (UI, web and network processes). Runs are paired: the same count of each,
alternating which goes first.

Clicks: several starts of the program, each with a few left clicks on its tray
icon once its data is drawn; each click gives the time from the program's
receipt of the click to the panel's content on the screen. The first click
after a start is reported beside the later ones.

Idle: both programs running at once, the panel hidden; after a settle time,
the CPU share of one core and the context switches of each whole tree over the
measured time, and the switches of each of its processes; once with the timer
idle and once with it running.

Run by bench/startup/run.sh inside a desktop session with a keyring of its own
and the local back end (devserver/) on the address the program is built with.
"""
import argparse
import json
import re
import select
import os
import signal
import statistics
import subprocess
import sys
import time
import urllib.request
from datetime import datetime, timezone
from pathlib import Path

DEMO_EMAIL = "demo@vemra.test"
DEMO_PASSWORD = "tandem-demo-2026"
BACKEND = "http://127.0.0.1:54321"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def anon_key(repo: Path) -> str:
    for line in (repo / "frontend" / ".env").read_text().splitlines():
        if line.startswith("VITE_BACKEND_ANON_KEY="):
            return line.split("=", 1)[1].strip()
    sys.exit("no VITE_BACKEND_ANON_KEY in frontend/.env")


# --- the process tree, from /proc -------------------------------------------

def children_of() -> dict:
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        parent = int(stat[stat.rfind(")") + 2:].split()[1])
        tree.setdefault(parent, []).append(int(entry))
    return tree


def process_tree(root: int) -> list:
    tree, found, todo = children_of(), [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(tree.get(pid, []))
    return found


def read_or_none(path: str):
    try:
        return Path(path).read_text()
    except OSError:
        return None


def process_name(pid: int) -> str:
    return (read_or_none(f"/proc/{pid}/comm") or "?").strip()


def cpu_seconds(pid: int) -> float:
    stat = read_or_none(f"/proc/{pid}/stat")
    if stat is None:
        return 0.0
    fields = stat[stat.rfind(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime, all threads


def task_switches(pid: int) -> dict:
    """Context switches of each thread of the process, by thread id."""
    counts = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return counts
    for task in tasks:
        status = read_or_none(f"/proc/{pid}/task/{task}/status") or ""
        counts[int(task)] = sum(int(line.split()[1]) for line in status.splitlines()
                                if line.startswith(("voluntary_ctxt_switches:",
                                                    "nonvoluntary_ctxt_switches:")))
    return counts


class SwitchCounter:
    """Context switches of a whole process tree over a stretch of time. The
    kernel counts them per thread and forgets a thread when it ends, so the
    tree is sampled often: a thread seen at the start counts from its count
    then, one born later from zero, and each counts up to its last sample."""

    def __init__(self, root: int):
        self.root = root
        self.process_of = {}
        self.first = self.read()
        self.last = dict(self.first)

    def read(self) -> dict:
        counts = {}
        for pid in process_tree(self.root):
            tasks = task_switches(pid)
            name = process_name(pid)
            for task in tasks:
                self.process_of.setdefault(task, name)
            counts.update(tasks)
        return counts

    def sample(self):
        self.last.update(self.read())

    def total(self) -> int:
        return sum(count - self.first.get(task, 0) for task, count in self.last.items())

    def by_process(self) -> dict:
        counts = {}
        for task, count in self.last.items():
            name = self.process_of.get(task, "?")
            counts[name] = counts.get(name, 0) + count - self.first.get(task, 0)
        return counts


def memory_kib(pid: int) -> tuple:
    rss = pss = 0
    for line in (read_or_none(f"/proc/{pid}/smaps_rollup") or "").splitlines():
        if line.startswith("Rss:"):
            rss = int(line.split()[1])
        elif line.startswith("Pss:"):
            pss = int(line.split()[1])
    return rss, pss


class TreeSample:
    def __init__(self, root: int):
        self.pids = process_tree(root)
        self.names = sorted(process_name(pid) for pid in self.pids)
        self.cpu = sum(cpu_seconds(pid) for pid in self.pids)
        memory = [memory_kib(pid) for pid in self.pids]
        self.rss = sum(rss for rss, _ in memory)
        self.pss = sum(pss for _, pss in memory)


# --- running the two programs -----------------------------------------------

class Program:
    """One run of a program that writes "drawn" and then runs until ended."""

    def __init__(self, argv: list, env: dict):
        self.started = time.perf_counter()
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True, text=True)
        self.pending = b""

    def wait_line(self, word: str, timeout: float = 60) -> tuple:
        """Seconds from exec to the first line beginning with `word`, and the
        rest of that line."""
        deadline = time.monotonic() + timeout
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                head, _, rest = line.decode().strip().partition(" ")
                if head == word:
                    return time.perf_counter() - self.started, rest
                if head == "content-missing":
                    break
            else:
                remaining = deadline - time.monotonic()
                ready = remaining > 0 and select.select([self.process.stdout], [], [], remaining)[0]
                chunk = os.read(self.process.stdout.fileno(), 4096) if ready else b""
                if chunk:
                    self.pending += chunk
                    continue
            break
        self.end()
        sys.exit(f"{self.process.args[0]} never wrote {word!r}: {self.process.stderr.read()}")

    def wait_drawn(self, timeout: float = 60) -> float:
        return self.wait_line("drawn", timeout)[0]

    def end(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


def session_file(env: dict) -> Path:
    return Path(env["XDG_DATA_HOME"]) / "com.vemra.tandem" / "session.dat"


def sign_in_once(panel: Path, env: dict):
    """The first run signs in through the page's own form and stores the session."""
    run = Program([str(panel), "--sign-in", DEMO_EMAIL, DEMO_PASSWORD], env)
    run.wait_drawn(120)
    deadline = time.monotonic() + 30
    while not session_file(env).exists() and time.monotonic() < deadline:
        time.sleep(0.1)
    run.end()
    if not session_file(env).exists():
        sys.exit("signing in stored no session")


def dismiss_demo_hint(env: dict):
    """The demo organisation's hint brings the panel forward five seconds after
    each sign-in; dismissed once, as its user would, it keeps the panel hidden."""
    (session_file(env).parent / "demo-hint.dat").write_text('{"demo_hint_shown": true}\n')


def startup(panel: Path, minimal: Path, env: dict, runs: int):
    results = {"panel": [], "minimal": []}
    for index in range(runs):
        order = [("panel", panel), ("minimal", minimal)]
        if index % 2:
            order.reverse()
        for name, program in order:
            run = Program([str(program)], env)
            elapsed = run.wait_drawn()
            sample = TreeSample(run.process.pid)
            data = run.wait_line("data")[0] if name == "panel" else None
            run.end()
            results[name].append((elapsed, sample, data))
            time.sleep(0.5)

    def summary(name):
        rows = results[name]
        return {
            "time": statistics.median(r[0] for r in rows),
            "cpu": statistics.median(r[1].cpu for r in rows),
            "rss": statistics.median(r[1].rss for r in rows) / 1024,
            "pss": statistics.median(r[1].pss for r in rows) / 1024,
            "processes": ", ".join(rows[-1][1].names),
        }

    ours, floor = summary("panel"), summary("minimal")
    data = statistics.median(r[2] for r in results["panel"])
    print(f"start-up, median of {runs} paired runs (exec to drawn; the tree when drawn):")
    for label, s in (("program", ours), ("minimal", floor)):
        print(f"  {label}: {s['time'] * 1000:7.1f} ms, CPU {s['cpu'] * 1000:6.0f} ms, "
              f"RSS {s['rss']:6.1f} MiB, PSS {s['pss']:6.1f} MiB  [{s['processes']}]")
    print(f"  program, exec to its data drawn (the profile's running entry): {data * 1000:7.1f} ms "
          f"({data / floor['time']:.2f}x the minimal program's drawn)")
    print(f"  ratio:   {ours['time'] / floor['time']:.2f}x time, {ours['cpu'] / floor['cpu']:.2f}x CPU, "
          f"{ours['rss'] / floor['rss']:.2f}x RSS, {ours['pss'] / floor['pss']:.2f}x PSS")


# --- clicks on the tray icon --------------------------------------------------

def tray_icon_window() -> str:
    """The program's docked tray icon: the named window inside the tray host's
    "panel" (its name is the tray's tooltip, which a running timer changes)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    host_depth = None
    for line in tree.splitlines():
        match = re.match(r'^(\s*)(0x[0-9a-f]+) "(.*?)":', line)
        depth = len(line) - len(line.lstrip())
        if host_depth is not None and depth <= host_depth:
            host_depth = None
        if match and match.group(3) == "panel":
            host_depth = depth
        elif match and host_depth is not None:
            return match.group(2)
    return ""


def clicks(panel: Path, env: dict, starts: int, per_start: int):
    first, later = [], []
    for _ in range(starts):
        run = Program([str(panel)], env)
        run.wait_line("data")
        # A user's first click comes a few seconds after the start.
        time.sleep(5)
        deadline = time.monotonic() + 20
        while not (icon := tray_icon_window()) and time.monotonic() < deadline:
            time.sleep(0.2)
        if not icon:
            run.end()
            sys.exit(f"no docked tray icon to click (the program "
                     f"{'ended with ' + str(run.process.returncode) if run.process.poll() is not None else 'runs'})")
        for index in range(per_start):
            subprocess.run(["xdotool", "mousemove", "--window", icon, "4", "4", "click", "1"],
                           check=True)
            milliseconds = float(run.wait_line("content", 20)[1])
            (first if index == 0 else later).append(milliseconds)
            run.wait_line("hidden", 20)
            time.sleep(1.0)
        run.end()
        time.sleep(0.5)
    print(f"clicks on the tray icon, {starts} starts x {per_start} clicks (the program's receipt "
          "of the click to the panel's content on the screen):")
    print(f"  first click after start: median {statistics.median(first):6.1f} ms "
          f"({min(first):.1f} to {max(first):.1f})")
    print(f"  later clicks:            median {statistics.median(later):6.1f} ms "
          f"({min(later):.1f} to {max(later):.1f})")
    print(f"  ratio:   {statistics.median(first) / statistics.median(later):.2f}x")


# --- the timer, through the back end's REST interface ------------------------

class Backend:
    def __init__(self, key: str):
        self.key = key
        token = self.call("POST", "/auth/v1/token?grant_type=password",
                          {"email": DEMO_EMAIL, "password": DEMO_PASSWORD}, auth=False)
        self.token = token["access_token"]
        self.user = token["user"]["id"]

    def call(self, method, path, body=None, auth=True):
        headers = {"apikey": self.key, "Content-Type": "application/json",
                   "Prefer": "return=representation"}
        if auth:
            headers["Authorization"] = f"Bearer {self.token}"
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(BACKEND + path, data=data, method=method, headers=headers)
        with urllib.request.urlopen(request, timeout=10) as answer:
            text = answer.read()
        return json.loads(text) if text else None

    def start_entry(self) -> str:
        profile = self.call("GET", f"/rest/v1/profiles?select=id,org_id&id=eq.{self.user}")[0]
        project = self.call("GET", f"/rest/v1/projects?select=id&org_id=eq.{profile['org_id']}"
                                   "&archived_at=is.null&limit=1")[0]
        now = datetime.now(timezone.utc).isoformat(timespec="milliseconds").replace("+00:00", "Z")
        row = self.call("POST", "/rest/v1/time_entries",
                        {"org_id": profile["org_id"], "project_id": project["id"],
                         "profile_id": profile["id"], "started_at": now, "is_manual": False})
        return row[0]["id"]

    def end_entry(self, entry: str):
        now = datetime.now(timezone.utc).isoformat(timespec="milliseconds").replace("+00:00", "Z")
        self.call("PATCH", f"/rest/v1/time_entries?id=eq.{entry}", {"ended_at": now})


def user_at_work() -> subprocess.Popen:
    """Moves the pointer a little every 30 s, away from the tray: the user the
    running timer belongs to, whom the idle auto-pause must not find idle
    (it would pause the timer and bring the panel forward)."""
    return subprocess.Popen(["bash", "-c", "while :; do xdotool mousemove 10 10; sleep 30; "
                             "xdotool mousemove 11 10; sleep 30; done"])


def idle(panel: Path, minimal: Path, env: dict, settle: float, seconds: float, label: str,
         at_work: bool = False):
    user = user_at_work() if at_work else None
    runs = [Program([str(panel)], env), Program([str(minimal)], env)]
    for run in runs:
        run.wait_drawn()
    time.sleep(settle)
    cpu_before = [TreeSample(run.process.pid).cpu for run in runs]
    switches = [SwitchCounter(run.process.pid) for run in runs]
    started = time.monotonic()
    while time.monotonic() - started < seconds:
        time.sleep(min(1.0, max(0.0, seconds - (time.monotonic() - started))))
        for counter in switches:
            counter.sample()
    cpu_after = [TreeSample(run.process.pid).cpu for run in runs]
    elapsed = time.monotonic() - started
    for run in runs:
        run.end()
    if user is not None:
        user.kill()
        user.wait()
    (cpu, floor_cpu) = [(a - b) / elapsed * 100 for a, b in zip(cpu_after, cpu_before)]
    (per_minute, floor_per_minute) = [c.total() / elapsed * 60 for c in switches]
    print(f"idle, {label} ({seconds:.0f} s after {settle:.0f} s of settling, both at once):")
    print(f"  program: {cpu:6.3f} % of a core, {per_minute:6.0f} context switches a minute")
    print(f"  minimal: {floor_cpu:6.3f} % of a core, {floor_per_minute:6.0f} context switches a minute")
    print(f"  ratio:   {cpu / floor_cpu if floor_cpu else float('inf'):.2f}x CPU, "
          f"{per_minute / floor_per_minute if floor_per_minute else float('inf'):.2f}x "
          "context switches")
    for label, counter in (("program", switches[0]), ("minimal", switches[1])):
        shares = ", ".join(f"{name} {count / elapsed * 60:.0f}"
                           for name, count in sorted(counter.by_process().items(),
                                                     key=lambda item: -item[1]))
        print(f"  {label}, context switches a minute by process: {shares}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir", type=Path)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--settle", type=float, default=60)
    parser.add_argument("--idle", type=float, default=600, help="seconds measured; 0 skips")
    parser.add_argument("--starts", type=int, default=5, help="starts of the click runs; 0 skips")
    parser.add_argument("--clicks", type=int, default=3, help="clicks on the tray icon a start")
    args = parser.parse_args()
    repo = Path(__file__).resolve().parents[2]
    panel, minimal = args.bin_dir / "bench_panel_probe", args.bin_dir / "bench_minimal_webview"
    env = dict(os.environ)

    sign_in_once(panel, env)
    dismiss_demo_hint(env)
    backend = Backend(anon_key(repo))
    entry = backend.start_entry()
    try:
        startup(panel, minimal, env, args.runs)
        if args.starts > 0:
            clicks(panel, env, args.starts, max(2, args.clicks))
    finally:
        backend.end_entry(entry)
    if args.idle <= 0:
        return
    idle(panel, minimal, env, args.settle, args.idle, "signed in, timer idle")
    entry = backend.start_entry()
    try:
        idle(panel, minimal, env, args.settle, args.idle, "signed in, timer running, user at work",
             at_work=True)
    finally:
        backend.end_entry(entry)


if __name__ == "__main__":
    main()
