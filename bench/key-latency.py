#!/usr/bin/env python3
# Helper of bench/key-latency: makes the test song, or plays one player in a tmux pane while
# recording the sound server's output, presses the next-order key, and times the change heard.
#
#   key-latency.py song PATH
#   key-latency.py measure SOCKET KEYS PLAYER-COMMAND...
import random
import statistics
import struct
import subprocess
import sys
import threading
import time

RATE = 44100


def write_song(path):
    """Orders alternate a silent pattern (a note cut on row 0) and a loud one (a looped square
    wave from row 0), so every next-order key turns the sound on or off at once."""
    orders = [0, 1] * 40 + [255]
    if len(orders) % 2:
        orders.append(255)
    wave = bytes(([0x20] * 16 + [0xE0] * 16) * 100)  # unsigned 8-bit, 32-sample period
    header = bytearray(0x60)
    header[0:11] = b"key latency"
    header[0x1C] = 0x1A
    header[0x1D] = 16
    struct.pack_into("<HHHHHH", header, 0x20, len(orders), 1, 2, 0, 0x1320, 2)
    header[0x2C:0x30] = b"SCRM"
    header[0x30:0x36] = bytes([64, 6, 125, 0xB0, 0, 0])
    header[0x40:0x60] = bytes([0, 8] + [255] * 30)
    body = bytearray(header) + bytes(orders)
    pointers_at = len(body)
    body += bytes(2 * 3)
    while len(body) % 16:
        body.append(0)

    def packed(events):
        data = bytearray()
        for row in range(64):
            if row == 0:
                data += events
            data.append(0)
        return struct.pack("<H", len(data) + 2) + data

    patterns = [
        packed(bytes([0x20, 254, 0])),  # channel 0: note cut
        packed(bytes([0x20 | 0x40, 0x50, 1, 64])),  # channel 0: C-5, instrument 1, volume 64
    ]
    instrument_at = len(body)
    body += bytes(80)
    pattern_at = []
    for pattern in patterns:
        while len(body) % 16:
            body.append(0)
        pattern_at.append(len(body))
        body += pattern
    while len(body) % 16:
        body.append(0)
    sample_at = len(body)
    body += wave
    instrument = bytearray(80)
    instrument[0] = 1
    instrument[0x0D] = (sample_at >> 20) & 0xFF
    struct.pack_into("<H", instrument, 0x0E, (sample_at >> 4) & 0xFFFF)
    struct.pack_into("<III", instrument, 0x10, len(wave), 0, len(wave))
    instrument[0x1C] = 64
    instrument[0x1F] = 1  # looped
    struct.pack_into("<I", instrument, 0x20, 8363)
    instrument[0x30:0x36] = b"square"
    instrument[0x4C:0x50] = b"SCRS"
    body[instrument_at:instrument_at + 80] = instrument
    struct.pack_into("<HHH", body, pointers_at, instrument_at >> 4, pattern_at[0] >> 4,
                     pattern_at[1] >> 4)
    with open(path, "wb") as out:
        out.write(body)


def measure(socket, keys, command):
    recorder = subprocess.Popen(
        ["parec", "--device=bench.monitor", "--raw", "--format=s16le", "--rate=44100",
         "--channels=2", "--latency-msec=5"], stdout=subprocess.PIPE)
    chunks = []  # (time read, frames so far)
    levels = bytearray()  # loudness of each block of 44 frames (about 1 ms), 0..255
    frames = 0
    block = 44 * 4

    recorded = []

    # Only timed and kept here: a reader that fell behind would make every frame look late.
    def read():
        nonlocal frames
        while True:
            data = recorder.stdout.read1(65536)
            if not data:
                return
            now = time.monotonic()
            recorded.append(data)
            frames += len(data) // 4
            chunks.append((now, frames))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    time.sleep(0.5)
    subprocess.run(["tmux", "-L", socket, "new-session", "-d", "-s", "latency", "-x", "100",
                    "-y", "55", "exec " + " ".join(command)], check=True)
    pid = int(subprocess.run(["tmux", "-L", socket, "list-panes", "-t", "latency", "-F",
                              "#{pane_pid}"], capture_output=True, text=True).stdout)
    time.sleep(5)  # start-up, fades, settling

    def cpu():
        total = 0
        for task in subprocess.run(["ls", "/proc/%d/task" % pid], capture_output=True,
                                   text=True).stdout.split():
            try:
                total += int(open("/proc/%d/task/%s/schedstat" % (pid, task)).read().split()[0])
            except OSError:
                pass
        return total

    cpu_before, start = cpu(), time.monotonic()
    pressed = []
    for _ in range(keys):
        time.sleep(random.uniform(1.2, 1.8))  # never in step with the buffers
        before = time.monotonic()
        subprocess.run(["tmux", "-L", socket, "send-keys", "-t", "latency", "Right"], check=True)
        pressed.append((before + time.monotonic()) / 2)
    time.sleep(1)
    used = (cpu() - cpu_before) / 1e9 / (time.monotonic() - start) * 100
    subprocess.run(["tmux", "-L", socket, "kill-server"])
    recorder.terminate()
    reader.join(2)
    sound = b"".join(recorded)
    for at in range(0, len(sound) - block + 1, block):
        samples = struct.unpack_from("<%dh" % (block // 2), sound, at)
        levels.append(min(255, max(abs(s) for s in samples) >> 7))

    # The frame read at t was heard at t at the latest: the smallest lag of the reads around a
    # key is taken as the moment of each frame then (reads come in small parts, so the error is
    # a few ms). Around each key, because the sink's clock and ours drift apart over a run.
    loud = sorted(levels)[int(len(levels) * 0.9)]
    threshold = max(loud // 3, 4)
    latencies = []
    for at in pressed:
        offset = min(t - n / RATE for t, n in chunks if abs(t - at) < 1.5)
        first = int((at - offset) * RATE / 44)
        if first <= 0 or first + 600 >= len(levels):
            continue
        was = levels[first - 1] > threshold
        for i in range(first, first + 600):
            if (levels[i] > threshold) != was and all(
                    (levels[j] > threshold) != was for j in range(i, i + 5)):
                latencies.append(round((i - first) * 44 / RATE * 1000))
                break
    return latencies, used, len(pressed)


def main():
    if sys.argv[1] == "song":
        write_song(sys.argv[2])
        return
    latencies, used, pressed = measure(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    if not latencies:
        print("no change heard after any of %d keys" % pressed)
        return
    print("%d of %d keys heard: median %.0f ms, %d-%d ms (spread %d ms); processor %.2f %% of a core"
          % (len(latencies), pressed, statistics.median(latencies), min(latencies),
             max(latencies), max(latencies) - min(latencies), used))
    print("  each: " + " ".join(str(v) for v in latencies))


if __name__ == "__main__":
    main()
