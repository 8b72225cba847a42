#!/usr/bin/env python3
"""Lighting figures of the whole program against simulated devices on a private vhid bus.

devices  Four devices attached (keyboard, headset, and a mouse and a mousepad named by a catalogue
         file), each in the animated mode of its default profile: CPU of the program (% of one
         core) and wake-ups per second (voluntary context switches of all its threads), with the
         main window hidden and with it shown.
stream   The keyboard's host-streamed modes 29 and 30, with music playing so that the frames
         keep changing, while the simulated keyboard answers every
         report LATE ms late (the link's pace): frames delivered per second against the ceiling
         that pace allows, and the reports still arriving after the mode is left (a backlog would
         keep them coming; the latest-frame slot allows at most the frame in flight).
audio    Audio lighting (mode 29, window hidden) with music played into a private PulseAudio
         daemon: CPU of the program plus the recorder it started; then the latency from a tone's
         onset (its first block written to the player) to the first lit frame reaching the
         keyboard, after a quiet tone (the recorder capturing) and after silence (recorder idle).

Usage: bench/lighting_cpu.py [BUILD_DIR] [SECONDS] [devices|stream|audio ...]
       (default: build/release, 20 s, all three)
Nothing of the user's own setup is touched: every folder is a temporary one.
"""
import json
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

from headset_cpu import Automation, cpu_ticks, thread_ticks, wait_for

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
parts = sys.argv[3:] or ["devices", "stream", "audio"]
program = os.path.join(build, "bin", "pelka-device")
simulator = os.path.join(build, "bin", "pelka-devsim")
hz = os.sysconf("SC_CLK_TCK")
# The mouse and mousepad IDs the catalogue file gives (rows 4/5 mouse, 8/9 mousepad).
CATALOGUE = {"interfaces": [{"row": 4, "vid": 0x1A2B, "pid": 0x3C4D}, {"row": 5, "vid": 0x1A2B, "pid": 0x3C4D},
                            {"row": 8, "vid": 0x2B3C, "pid": 0x4D5E}, {"row": 9, "vid": 0x2B3C, "pid": 0x4D5E}],
             "options": [{"row": 0, "vid": 0x1A2B, "pid": 0x3C4D}, {"row": 2, "vid": 0x2B3C, "pid": 0x4D5E}]}
# The lighting panel of the keyboard page is the second of that name (the mouse page comes first).
KEYBOARD_PANEL = 1
CABLE_CHUNK = 56
RATE = 44100


def wakeups(pid):
    """Voluntary context switches of every thread: how often the process went to sleep and woke."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total


class Session:
    """The program and the simulator in temporary folders."""

    def __init__(self, devices, extra_env=None):
        self.work = tempfile.mkdtemp(prefix="pelka-light-bench-")
        for sub in ("run", "bus", "data", "config"):
            os.makedirs(os.path.join(self.work, sub), mode=0o700)
        catalogue = os.path.join(self.work, "catalogue.json")
        with open(catalogue, "w") as out:
            json.dump(CATALOGUE, out)
        w = self.work
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=f"{w}/run",
                        XDG_DATA_HOME=f"{w}/data", XDG_CONFIG_HOME=f"{w}/config",
                        PELKA_VHID_DIR=f"{w}/bus", PELKA_HID_TRANSPORTS="vhid",
                        PELKA_UPDATE_URL="http://127.0.0.1:9/api/", PELKA_CATALOGUE=catalogue,
                        PULSE_SERVER="unix:/nonexistent/pelka-bench-native")
        self.env.update(extra_env or {})
        self.sim = subprocess.Popen([simulator, "--bus", f"{w}/bus"] + devices, env=self.env,
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        assert self.sim.stdout.readline().strip() == "ready"
        self.prog = subprocess.Popen([program, "--automation", f"{w}/automation.sock"], env=self.env,
                                     stderr=subprocess.DEVNULL)
        self.auto = Automation(f"{w}/automation.sock")
        wait_for(lambda: len(self.auto.call({"op": "windows"}).get("windows", [])) > 0)

    def sim_cmd(self, line):
        self.sim.stdin.write(line + "\n")
        return self.sim.stdout.readline().strip()

    def dump(self, name):
        return json.loads(self.sim_cmd(f"dump {name}"))

    def device(self, kind):
        return self.auto.call({"op": "get", "window": "PelkaApp", "name": kind})

    def select_keyboard_mode(self, mode):
        answer = self.auto.call({"op": "select", "name": "light_combo_modeSelect",
                                 "index": KEYBOARD_PANEL, "item": mode})
        assert answer.get("ok"), answer

    def keyboard_brightness(self, level):
        """The simulated keyboard starts at brightness level 0, which shows nothing."""
        answer = self.auto.call({"op": "setvalue", "name": "deng_light_slider", "index": KEYBOARD_PANEL,
                                 "value": level})
        assert answer.get("ok"), answer

    def hide(self):
        assert self.auto.call({"op": "click", "name": "closebtn"}).get("ok")
        wait_for(lambda: not self.auto.call({"op": "windows"})["windows"][0]["visible"])

    def close(self):
        try:
            self.auto.call({"op": "quit"})
            self.prog.wait(timeout=10)
        except Exception:
            self.prog.kill()
            self.prog.wait()
        self.sim.stdin.close()
        self.sim.terminate()
        self.sim.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def measure_cpu(what, pids, span):
    """CPU % of one core and wake-ups/s of the processes over `span` seconds."""
    ticks0 = {pid: cpu_ticks(pid) for pid in pids}
    wake0 = {pid: wakeups(pid) for pid in pids}
    threads0 = thread_ticks(pids[0])
    t0 = time.monotonic()
    time.sleep(span)
    t1 = time.monotonic()
    ticks = {pid: cpu_ticks(pid) - ticks0[pid] for pid in pids}
    wake = {pid: wakeups(pid) - wake0[pid] for pid in pids}
    threads1 = thread_ticks(pids[0])
    elapsed = t1 - t0
    total = sum(ticks.values())
    detail = ", ".join(f"pid {pid}: {100.0 * ticks[pid] / hz / elapsed:.2f}% / {wake[pid] / elapsed:.0f} wake-ups/s"
                       for pid in pids) if len(pids) > 1 else ""
    print(f"{what}: {100.0 * total / hz / elapsed:.2f}% of one core ({total} ticks in {elapsed:.1f} s), "
          f"{sum(wake.values()) / elapsed:.0f} wake-ups/s {('(' + detail + ')') if detail else ''}")
    busy = {name: threads1[name] - threads0.get(name, 0) for name in threads1}
    print("  program by thread (ticks): " + ", ".join(
        f"{name} {t}" for name, t in sorted(busy.items(), key=lambda x: -x[1]) if t))


def bench_devices():
    s = Session(["keyboard@kb", "headset@hs", "mouse:1A2B:3C4D@ms", "mousepad:2B3C:4D5E@pad"])
    try:
        for kind in ("keyboard", "mouse", "MousePad", "HD"):
            wait_for(lambda: s.device(kind).get("preview") is True, timeout=30)
        # The keyboard's page is shown (its tab chosen) while its brightness is set.
        tab = s.device("keyboard")["value"]
        assert s.auto.call({"op": "click", "name": "device_select", "index": tab}).get("ok")
        wait_for(lambda: s.device("keyboard").get("selected") is True)
        s.keyboard_brightness(4)
        names = ("kb", "ms", "pad", "hs")

        def reports():
            return {name: s.dump(name)["reports_received"] for name in names}

        def measure(what):
            time.sleep(2.0)
            before, t0 = reports(), time.monotonic()
            measure_cpu(what, [s.prog.pid], seconds)
            after, t1 = reports(), time.monotonic()
            print("  reports reaching the devices per second: " + ", ".join(
                f"{name} {(after[name] - before[name]) / (t1 - t0):.1f}" for name in names))

        measure("four devices, window shown  ")
        s.hide()
        measure("four devices, window hidden ")
    finally:
        s.close()


def bench_stream():
    """Music plays into a private sound server so that the streamed frames keep changing."""
    sound = SoundServer()
    sound.mode = "music"
    try:
        for late in (10, 22):
            s = Session(["keyboard@kb"], {"PULSE_SERVER": sound.address})
            try:
                wait_for(lambda: s.device("keyboard").get("preview") is True, timeout=30)
                s.keyboard_brightness(4)
                keys = s.dump("kb")["key_count"]
                per_frame = math.ceil(keys / CABLE_CHUNK)
                ceiling = 1000.0 / (late * per_frame)
                s.hide()
                for mode in (29, 30):
                    s.select_keyboard_mode(mode)
                    wait_for(lambda: s.device("keyboard").get("io_pending") == 0)
                    assert s.sim_cmd(f"fault kb late {late}") == "ok"
                    time.sleep(2.0)
                    r0, t0 = s.dump("kb")["light_frame_reports"], time.monotonic()
                    time.sleep(seconds / 2)
                    r1, t1 = s.dump("kb")["light_frame_reports"], time.monotonic()
                    frames = (r1 - r0) / per_frame / (t1 - t0)
                    s.select_keyboard_mode(1)  # leaves the streamed modes
                    left = s.dump("kb")["light_frame_reports"]
                    time.sleep(1.0)
                    after = s.dump("kb")["light_frame_reports"] - left
                    assert s.sim_cmd("fault kb none") == "ok"
                    print(f"mode {mode} with music, replies {late} ms late ({per_frame} reports per frame of "
                          f"{keys} slots): {frames:.1f} frames/s of a {ceiling:.1f}/s ceiling = "
                          f"{100 * frames / ceiling:.0f}%; {after} reports after leaving the mode")
            finally:
                s.close()
    finally:
        sound.close()


class SoundServer:
    """A private PulseAudio daemon whose default sink is a null sink."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="pelka-pulse-bench-")
        os.makedirs(f"{self.work}/run", mode=0o700)
        self.address = f"unix:{self.work}/run/native"
        env = dict(os.environ, HOME=self.work, XDG_CONFIG_HOME=self.work, XDG_RUNTIME_DIR=f"{self.work}/run")
        self.env = dict(env, PULSE_SERVER=self.address)
        self.daemon = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=30", "--use-pid-file=no",
             "--disable-shm=yes", "--log-level=error", "-L", "module-null-sink sink_name=bench",
             "-L", f"module-native-protocol-unix auth-anonymous=1 socket={self.work}/run/native"], env=env)
        wait_for(lambda: subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0)
        self.player = subprocess.Popen(["pacat", "--raw", "--format=s16le", "--channels=1", f"--rate={RATE}",
                                        "--latency-msec=10"], env=self.env, stdin=subprocess.PIPE)
        self.mode = "silence"
        self.onset = None
        self.running = True
        self.threads = [threading.Thread(target=self.play, daemon=True)]
        for t in self.threads:
            t.start()

    def play(self):
        """Writes 10 ms blocks in real time: silence, music, or 1 kHz tone bursts (100 ms on, 100 ms
        off) from the moment the mode became "tone"."""
        block = RATE // 100
        n = 0
        tone_start = None
        start = time.monotonic()
        while self.running:
            if self.mode != "tone":
                tone_start = None
            elif tone_start is None:
                tone_start = n
                self.onset = time.monotonic()  # the bursts' first block goes to the player now
            samples = []
            for i in range(block):
                t = (n + i) / RATE
                if self.mode == "quiet":
                    v = 0.02 * math.sin(2 * math.pi * 1000 * t)
                elif self.mode == "music":
                    beat = math.exp(-((t * 2) % 1) * 8)
                    v = 0.3 * math.sin(2 * math.pi * 220 * t) + 0.2 * math.sin(2 * math.pi * (440 + 100 * math.sin(t)) * t) \
                        + 0.3 * beat * math.sin(2 * math.pi * 3000 * t * (1 + 0.1 * math.sin(7 * t)))
                elif self.mode == "tone":
                    on = ((n + i - tone_start) / RATE) % 0.2 < 0.1
                    v = 0.6 * math.sin(2 * math.pi * 1000 * t) if on else 0.0
                else:
                    v = 0.0
                samples.append(int(max(-1, min(1, v)) * 30000))
            n += block
            try:
                self.player.stdin.write(struct.pack(f"<{block}h", *samples))
                self.player.stdin.flush()
            except OSError:
                return
            delay = start + n / RATE - time.monotonic()
            if delay > 0:
                time.sleep(delay)

    def close(self):
        self.running = False
        for p in (self.player, self.daemon):
            p.terminate()
            p.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def bench_audio():
    sound = SoundServer()
    s = Session(["keyboard@kb"], {"PULSE_SERVER": sound.address})
    try:
        wait_for(lambda: s.device("keyboard").get("preview") is True, timeout=30)
        s.keyboard_brightness(4)
        s.select_keyboard_mode(29)
        # Audio mode 3 (rings around G, more of them the louder the sound): the keyboard's frames
        # carry one brightness per key, and in this mode silence is dark.
        answer = s.auto.call({"op": "select", "name": "light_combo_audiomodeSelect",
                              "index": KEYBOARD_PANEL, "item": 3})
        assert answer.get("ok"), answer
        s.hide()
        recorder = None

        def find_recorder():
            nonlocal recorder
            for pid in os.listdir("/proc"):
                if pid.isdigit():
                    try:
                        with open(f"/proc/{pid}/stat") as stat:
                            fields = stat.read().rsplit(")", 1)[1].split()
                        if int(fields[1]) == s.prog.pid:
                            recorder = int(pid)
                            return True
                    except OSError:
                        continue
            return False

        wait_for(find_recorder, timeout=10)
        sound.mode = "music"
        time.sleep(3.0)
        measure_cpu("audio lighting while music plays, window hidden (program, recorder)",
                    [s.prog.pid, recorder], seconds)
        sound.mode = "silence"
        time.sleep(3.0)
        measure_cpu("audio lighting while silent, window hidden (program, recorder)",
                    [s.prog.pid, recorder], seconds / 2)

        def lit_slots():
            frame = s.dump("kb")["light_frame"]
            return sum(frame[i:i + 2] != "00" for i in range(0, len(frame), 2))

        def steady_lit_slots():
            first = lit_slots()
            time.sleep(0.3)
            return first if lit_slots() == first else None

        silent = None

        def settled():
            nonlocal silent
            silent = steady_lit_slots()
            return silent is not None

        def onset_to_lit_frame(before, gap):
            """Plays `before` until the frames settle (at least `gap` s), then tone bursts; the ms
            from writing the bursts' first block to the player (which plays it within its 10 ms
            latency) to the first frame with more lit keys."""
            sound.mode = before
            time.sleep(gap)
            wait_for(settled, timeout=10)
            sound.onset = None
            sound.mode = "tone"
            try:
                wait_for(lambda: sound.onset is not None and lit_slots() > silent, timeout=10, pause=0.001)
            except RuntimeError:
                print(f"no lit frame after the onset (lit slots {lit_slots()}, silent {silent})")
                raise
            return (time.monotonic() - sound.onset) * 1000

        for before, gap, what in (("quiet", 0.0, "after a quiet tone (recorder capturing)"),
                                  ("silence", 2.0, "after 2 s of silence (recorder idle)")):
            latencies = [onset_to_lit_frame(before, gap + 0.037 * i) for i in range(10)]
            print(f"sound onset (written to the player) to the first lit frame at the keyboard, {what}: "
                  f"median {statistics.median(latencies):.0f} ms (min {min(latencies):.0f}, "
                  f"max {max(latencies):.0f}, {len(latencies)} onsets)")
    finally:
        s.close()
        sound.close()


def main():
    for part in parts:
        {"devices": bench_devices, "stream": bench_stream, "audio": bench_audio}[part]()


if __name__ == "__main__":
    main()
