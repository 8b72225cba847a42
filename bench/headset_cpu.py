#!/usr/bin/env python3
"""Headset figures of the whole program, against the simulated headset on a private vhid bus.

1. Plug-to-page time: from "plug" on the simulator until the headset's page is selected with its
   audio state shown (the microphone slider at the level the audio library holds), and until the
   connection sequence has finished (the first LED frame reached the headset).
2. CPU of the program with the headset in an animated lighting mode (the default profile's wave)
   and the main window hidden, and how many LED output reports reach the headset meanwhile (twelve
   per changed frame; an unchanged frame sends none).

Usage: bench/headset_cpu.py [BUILD_DIR] [SECONDS]   (default: build/release, 20)
Nothing of the user's own setup is touched: every folder is a temporary one.
"""
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
program = os.path.join(build, "bin", "pelka-device")
simulator = os.path.join(build, "bin", "pelka-devsim")
plugs = 5
hz = os.sysconf("SC_CLK_TCK")


class Automation:
    def __init__(self, path, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.02)
        self.pending = b""

    def call(self, request):
        self.sock.sendall((json.dumps(request) + "\n").encode())
        while b"\n" not in self.pending:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("automation channel closed")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return json.loads(line)


def wait_for(condition, timeout=15.0, pause=0.002):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(pause)
    raise RuntimeError("timed out")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def thread_ticks(pid):
    """CPU ticks per thread name."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        out[f"{name}/{tid}"] = int(fields[11]) + int(fields[12])
    return out


def main():
    work = tempfile.mkdtemp(prefix="pelka-hs-bench-")
    for sub in ("run", "bus", "data", "config"):
        os.makedirs(os.path.join(work, sub), mode=0o700)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=f"{work}/run",
               XDG_DATA_HOME=f"{work}/data", XDG_CONFIG_HOME=f"{work}/config",
               PELKA_VHID_DIR=f"{work}/bus", PELKA_HID_TRANSPORTS="vhid",
               PELKA_UPDATE_URL="http://127.0.0.1:9/api/",
               PULSE_SERVER="unix:/nonexistent/pelka-bench-native")
    sim = subprocess.Popen([simulator, "--bus", f"{work}/bus", "headset@hs"], env=env,
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    prog = None
    try:
        assert sim.stdout.readline().strip() == "ready"

        def sim_cmd(line):
            sim.stdin.write(line + "\n")
            return sim.stdout.readline().strip()

        def dump():
            return json.loads(sim_cmd("dump hs"))

        assert sim_cmd("unplug hs") == "ok"
        prog = subprocess.Popen([program, "--automation", f"{work}/automation.sock"], env=env,
                                stderr=subprocess.DEVNULL)
        auto = Automation(f"{work}/automation.sock")
        wait_for(lambda: len(auto.call({"op": "windows"}).get("windows", [])) > 0)
        time.sleep(1.0)

        def device(attr):
            return auto.call({"op": "get", "window": "PelkaApp", "name": "HD"}).get(attr)

        page_ms, connected_ms = [], []
        for _ in range(plugs):
            before = dump()["reports_received"]
            start = time.monotonic()
            assert sim_cmd("plug hs") == "ok"
            wait_for(lambda: device("selected") is True)
            level = auto.call({"op": "get", "name": "6533_MicIn_slider"})
            assert level.get("ok"), level
            page_ms.append((time.monotonic() - start) * 1000)
            wait_for(lambda: dump()["reports_received"] > before, pause=0.005)
            connected_ms.append((time.monotonic() - start) * 1000)
            time.sleep(0.5)
            assert sim_cmd("unplug hs") == "ok"
            wait_for(lambda: device("open") is False)
            time.sleep(0.5)
        print(f"plug to page selected with its audio state: median {statistics.median(page_ms):.0f} ms "
              f"(min {min(page_ms):.0f}, max {max(page_ms):.0f}, {plugs} plugs)")
        print(f"plug to connection sequence done (first LED frame): median "
              f"{statistics.median(connected_ms):.0f} ms (min {min(connected_ms):.0f}, "
              f"max {max(connected_ms):.0f})")

        assert sim_cmd("plug hs") == "ok"
        wait_for(lambda: device("selected") is True)
        wait_for(lambda: dump()["reports_received"] > 0)

        def measure(what):
            time.sleep(2.0)
            threads0 = thread_ticks(prog.pid)
            reports0, ticks0, t0 = dump()["reports_received"], cpu_ticks(prog.pid), time.monotonic()
            time.sleep(seconds)
            reports1, ticks1, t1 = dump()["reports_received"], cpu_ticks(prog.pid), time.monotonic()
            threads1 = thread_ticks(prog.pid)
            span = t1 - t0
            reports = reports1 - reports0
            print(f"{what}: {100.0 * (ticks1 - ticks0) / hz / span:.2f}% of one core "
                  f"({ticks1 - ticks0} ticks in {span:.1f} s); {reports} LED reports = "
                  f"{reports / 12 / span:.1f} changed frames/s")
            busy = {name: threads1[name] - threads0.get(name, 0) for name in threads1}
            print("  by thread (ticks): " + ", ".join(
                f"{name} {ticks}" for name, ticks in sorted(busy.items(), key=lambda x: -x[1]) if ticks))

        measure("window shown, wave lighting ")
        assert auto.call({"op": "click", "name": "closebtn"}).get("ok")
        wait_for(lambda: not auto.call({"op": "windows"})["windows"][0]["visible"])
        measure("window hidden, wave lighting")
        auto.call({"op": "quit"})
        prog.wait(timeout=10)
        prog = None
    finally:
        if prog is not None:
            prog.kill()
            prog.wait()
        sim.stdin.close()
        sim.terminate()
        sim.wait()
        subprocess.run(["rm", "-rf", work], check=False)


if __name__ == "__main__":
    main()
