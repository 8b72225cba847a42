#!/usr/bin/env python3
"""Start-up and idle cost of the program side by side with a bare Qt 6 window (one label,
1000x640, bench/bare_qt_window.cpp), in one run:

1. first paint: from starting the process to its first paint, under Xvfb (median of RUNS starts)
   on a 1440x900 screen, where the program's window is drawn at 96 DPI (1000x640, the bare
   window's size; from 1500x960 up it is drawn at 144 DPI from the @2x pictures);
2. resident memory (VmRSS) a second after the first paint, offscreen;
3. wake-ups per second (context switches of all threads) and CPU with the window hidden and no
   device, offscreen, over SECONDS.

Usage: bench/startup_idle.py [BUILD_DIR] [SECONDS] [RUNS]   (default: build/release, 10, 5)
Nothing of the user's own setup is touched: every folder is a temporary one.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
program = os.path.join(build, "bin", "pelka-device")
bare = os.path.join(build, "bench", "bare-qt-window")
if not os.path.exists(bare):
    bare = os.path.join(build, "bin", "bare-qt-window")
hz = os.sysconf("SC_CLK_TCK")


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1440x900x24",
                               "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def environment(work, platform, display=None):
    env = dict(os.environ, QT_QPA_PLATFORM=platform, XDG_RUNTIME_DIR=f"{work}/run",
               XDG_DATA_HOME=f"{work}/data", XDG_CONFIG_HOME=f"{work}/config",
               PELKA_VHID_DIR=f"{work}/bus", PELKA_HID_TRANSPORTS="vhid",
               PELKA_UPDATE_URL="http://127.0.0.1:9/api/", PELKA_STARTUP_LOG="1",
               PULSE_SERVER="unix:/nonexistent/pelka-bench-native")
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return env


def fresh_work():
    work = tempfile.mkdtemp(prefix="pelka-start-bench-")
    for sub in ("run", "bus", "data", "config"):
        os.makedirs(os.path.join(work, sub), mode=0o700)
    return work


def start_until_painted(argv, env):
    """Starts argv; returns (process, ms from the start to the first-paint line)."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stderr=subprocess.PIPE, text=True)
    while True:
        line = proc.stderr.readline()
        if not line:
            proc.wait()
            raise RuntimeError(f"{argv[0]} ended before its first paint")
        if "first paint" in line:
            return proc, (time.monotonic() - start) * 1000


def stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def switches(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def measure(name, shown_argv, hidden_argv, display):
    paints = []
    for _ in range(runs):
        work = fresh_work()
        try:
            proc, ms = start_until_painted(shown_argv, environment(work, "xcb", display))
            paints.append(ms)
            stop(proc)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    work = fresh_work()
    try:
        proc, _ = start_until_painted(shown_argv, environment(work, "offscreen"))
        time.sleep(1.0)
        rss = rss_mib(proc.pid)
        stop(proc)
        proc = subprocess.Popen(hidden_argv, env=environment(work, "offscreen"),
                                stderr=subprocess.DEVNULL)
        time.sleep(3.0)  # past start-up
        s0, t0, w0 = switches(proc.pid), cpu_ticks(proc.pid), time.monotonic()
        time.sleep(seconds)
        s1, t1, w1 = switches(proc.pid), cpu_ticks(proc.pid), time.monotonic()
        stop(proc)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    span = w1 - w0
    return {"name": name, "paint": statistics.median(paints), "paint_min": min(paints),
            "paint_max": max(paints), "rss": rss, "wakeups": (s1 - s0) / span,
            "cpu": 100.0 * (t1 - t0) / hz / span}


def main():
    server, display = start_xvfb()
    try:
        ours = measure("program", [program], [program, "--start-hidden"], display)
        base = measure("bare Qt window", [bare], [bare, "--hidden"], display)
    finally:
        server.terminate()
        server.wait()
    for row in (ours, base):
        print(f"{row['name']:>15}: first paint median {row['paint']:.0f} ms "
              f"({row['paint_min']:.0f}-{row['paint_max']:.0f}, {runs} starts, Xvfb); "
              f"resident {row['rss']:.1f} MiB (offscreen); hidden: {row['wakeups']:.1f} "
              f"wake-ups/s, {row['cpu']:.2f}% of one core")
    print(f"{'ratio':>15}: first paint {ours['paint'] / base['paint']:.2f}x, "
          f"resident {ours['rss'] / base['rss']:.2f}x")


if __name__ == "__main__":
    main()
