#!/usr/bin/env bash
# CPU of pelka-audio-recorder while music plays and while the desktop is silent, measured on a
# private PulseAudio daemon with a null sink (nothing of the user's sound setup is touched).
# Usage: bench/recorder_cpu.sh [RECORDER] [SECONDS]   (default: build/release/bin/pelka-audio-recorder, 10)
set -euo pipefail
recorder=${1:-build/release/bin/pelka-audio-recorder}
seconds=${2:-10}
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
mkdir -m 700 "$work/run"
export HOME=$work XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work/run PULSE_SERVER=unix:$work/run/native
pulseaudio -n --daemonize=no --exit-idle-time=30 --use-pid-file=no --log-level=error \
  -L "module-null-sink sink_name=bench" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/run/native" & pids+=($!)
# The program's end of the exchange: takes every block and discards it.
python3 - "$work/run/endpoint.ipc" <<'PY' & pids+=($!)
import os, select, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET); s.bind(sys.argv[1]); s.listen(1)
conns = []
while True:
    ready, _, _ = select.select([s] + conns, [], [])
    for c in ready:
        if c is s: conns.append(s.accept()[0])
        elif not c.recv(70000): conns.remove(c)
PY
# Music-like signal: two moving tones and a noise beat, long enough for the measurement.
python3 - "$work/music.wav" $((seconds + 5)) <<'PY'
import math, random, struct, sys, wave
rate = 44100; frames = bytearray()
for i in range(rate * int(sys.argv[2])):
    t = i / rate; beat = math.exp(-((t * 2) % 1) * 8)
    v = 0.3 * math.sin(2 * math.pi * 220 * t) + 0.2 * math.sin(2 * math.pi * (440 + 100 * math.sin(t)) * t) \
        + 0.3 * beat * (random.random() * 2 - 1)
    s = int(max(-1, min(1, v)) * 20000); frames += struct.pack('<hh', s, s)
w = wave.open(sys.argv[1], 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(frames); w.close()
PY
until pactl info >/dev/null 2>&1; do sleep 0.1; done
"$recorder" --endpoint "$work/run/endpoint.ipc" & rec=$!; pids+=($rec)
ticks() { awk '{print $14 + $15}' "/proc/$rec/stat"; }
hz=$(getconf CLK_TCK)
measure() {
  local t0 t1; t0=$(ticks); sleep "$seconds"; t1=$(ticks)
  awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%-8s %.2f%% of one core (%d ticks in %d s)\n", what, 100 * d / hz / s, d, s }'
}
paplay "$work/music.wav" & player=$!; pids+=($player)
sleep 2; measure music
kill $player; wait $player 2>/dev/null || true
sleep 3; measure silence
kill -TERM $rec; wait $rec && echo "recorder ended cleanly on SIGTERM"
