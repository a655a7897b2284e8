#!/usr/bin/env python3
"""Time from exec to the page loaded, and peak memory, of the panel beside a
minimal web-view program. Run inside a desktop session (scripts/with-desktop.sh)."""
import statistics
import subprocess
import sys
import time
from pathlib import Path

RUNS = 10


def measure(program: Path):
    times, peaks = [], []
    for _ in range(RUNS):
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", str(program)],
                              capture_output=True, text=True, timeout=60)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            sys.exit(f"{program.name} exited with {done.returncode}: {done.stderr}")
        peaks.append(int(done.stderr.strip().splitlines()[-1]))  # KiB, whole process tree's largest
    return statistics.median(times), max(peaks)


def main():
    bin_dir = Path(sys.argv[1])
    panel_time, panel_peak = measure(bin_dir / "bench_panel_startup")
    minimal_time, minimal_peak = measure(bin_dir / "bench_minimal_webview")
    print(f"panel:   {panel_time * 1000:7.1f} ms to page loaded (median of {RUNS}), "
          f"peak RSS {panel_peak / 1024:6.1f} MiB")
    print(f"minimal: {minimal_time * 1000:7.1f} ms to page loaded (median of {RUNS}), "
          f"peak RSS {minimal_peak / 1024:6.1f} MiB")
    print(f"ratio:   {panel_time / minimal_time:.2f}x time, {panel_peak / minimal_peak:.2f}x memory")


if __name__ == "__main__":
    main()
