#!/usr/bin/env python3
"""Start-up and idle cost of the program beside a minimal GTK + WebKitGTK
program, measured side by side in one run.

Start-up: exec to "drawn" (the program: its panel's page showing the signed-in
panel from a stored session; the minimal program: its blank page loaded), the
CPU time of the process tree by then and its RSS and PSS summed over every
process of the tree (UI, web and network processes). Runs are paired: the same
count of each, alternating which goes first.

Idle: both programs running at once, the panel hidden; after a settle time,
the CPU share of one core and the context switches of each whole tree over the
measured time; once with the timer idle and once with it running.

Run by bench/startup/run.sh inside a desktop session with a keyring of its own
and the local back end (devserver/) on the address the program is built with.
"""
import argparse
import json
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
        self.first = self.read()
        self.last = dict(self.first)

    def read(self) -> dict:
        counts = {}
        for pid in process_tree(self.root):
            counts.update(task_switches(pid))
        return counts

    def sample(self):
        self.last.update(self.read())

    def total(self) -> int:
        return sum(count - self.first.get(task, 0) for task, count in self.last.items())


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

    def wait_drawn(self, timeout: float = 60) -> float:
        deadline = time.monotonic() + timeout
        os.set_blocking(self.process.stdout.fileno(), True)
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if line.strip() == "drawn":
                return time.perf_counter() - self.started
            if line == "" and self.process.poll() is not None:
                break
        self.end()
        sys.exit(f"{self.process.args[0]} never drew its page: {self.process.stderr.read()}")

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
            run.end()
            results[name].append((elapsed, sample))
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
    print(f"start-up, median of {runs} paired runs (exec to drawn; the tree when drawn):")
    for label, s in (("program", ours), ("minimal", floor)):
        print(f"  {label}: {s['time'] * 1000:7.1f} ms, CPU {s['cpu'] * 1000:6.0f} ms, "
              f"RSS {s['rss']:6.1f} MiB, PSS {s['pss']:6.1f} MiB  [{s['processes']}]")
    print(f"  ratio:   {ours['time'] / floor['time']:.2f}x time, {ours['cpu'] / floor['cpu']:.2f}x CPU, "
          f"{ours['rss'] / floor['rss']:.2f}x RSS, {ours['pss'] / floor['pss']:.2f}x PSS")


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


def idle(panel: Path, minimal: Path, env: dict, settle: float, seconds: float, label: str):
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
    (cpu, floor_cpu) = [(a - b) / elapsed * 100 for a, b in zip(cpu_after, cpu_before)]
    (per_minute, floor_per_minute) = [c.total() / elapsed * 60 for c in switches]
    print(f"idle, {label} ({seconds:.0f} s after {settle:.0f} s of settling, both at once):")
    print(f"  program: {cpu:6.3f} % of a core, {per_minute:6.0f} context switches a minute")
    print(f"  minimal: {floor_cpu:6.3f} % of a core, {floor_per_minute:6.0f} context switches a minute")
    print(f"  ratio:   {cpu / floor_cpu if floor_cpu else float('inf'):.2f}x CPU, "
          f"{per_minute / floor_per_minute if floor_per_minute else float('inf'):.2f}x "
          "context switches")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir", type=Path)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--settle", type=float, default=60)
    parser.add_argument("--idle", type=float, default=600, help="seconds measured; 0 skips")
    args = parser.parse_args()
    repo = Path(__file__).resolve().parents[2]
    panel, minimal = args.bin_dir / "bench_panel_probe", args.bin_dir / "bench_minimal_webview"
    env = dict(os.environ)

    sign_in_once(panel, env)
    startup(panel, minimal, env, args.runs)
    if args.idle <= 0:
        return
    idle(panel, minimal, env, args.settle, args.idle, "signed in, timer idle")
    backend = Backend(anon_key(repo))
    entry = backend.start_entry()
    try:
        idle(panel, minimal, env, args.settle, args.idle, "signed in, timer running")
    finally:
        backend.end_entry(entry)


if __name__ == "__main__":
    main()
