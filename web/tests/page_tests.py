#!/usr/bin/env python3
"""The disk's page in a real browser (Debian's chromium, headless).

  page_tests.py CASE --page BUILD_WEB --reference PAGE_REFERENCE_TOOL --scratch DIR

CASE: menu (the canvas after the fade-in equals the native renderer's PNG, byte for byte),
keys (the start prompt, Down, Enter, the player screen, Esc, Esc, the menu), sound (the first
seconds of a demo song as played against `orvesta --render`; --orvesta and --demo-songs name
the native programs), damaged_file (a dropped damaged file gets the program's message and the
page goes on), no_sound (a browser without WebAudio: the disk plays on silently), underruns
(the demo songs played for --seconds and the underruns counted: a measurement, not a test).
Exit status 77 (a skip, with the reason) when chromium or the built page is missing."""

import argparse
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SKIP = 77
WIDTH, HEIGHT = 720, 400
# Rows of the menu (0-based) where songs 1 and 2 are highlighted: black on light grey.
SONG_ROWS = {1: 3, 2: 6}
HIGHLIGHT = 0x70


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def read_png_rgba(path):
    """The pixels of an 8-bit RGBA PNG without interlacing (what WritePng writes)."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG file")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check((depth, colour, interlace) == (8, 6, 0), path + ": not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    pixels = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[x] = (row[x] + predictor) & 0xFF
        pixels[y * stride:(y + 1) * stride] = row
        previous = row
    return width, height, bytes(pixels)


class Page:
    """One browser with the page loaded, sound allowed without a gesture."""

    def __init__(self, options, autoplay=True, before_load=None):
        self.options = options
        self.server = browser.PageServer(options.page)
        self.browser = browser.Browser(
            ["--autoplay-policy=no-user-gesture-required"] if autoplay else [])
        self.browser.open_page(self.server.url, before_load)

    def close(self):
        self.browser.close()
        self.server.close()

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def wait_for(self, expression, timeout=10):
        return self.browser.wait_for(expression, timeout)

    def press(self, key, key_code, text=None):
        self.browser.press(key, key_code=key_code, text=text)

    def wait_for_menu(self, highlighted_song=1):
        """The menu with that song highlighted, faded in: keys pressed during a fade are read
        by the fade (Esc cuts it short), as they were on the original console."""
        column, row = 40, SONG_ROWS[highlighted_song]
        self.wait_for("window.orvestaPage && orvestaPage.state === 'running' && "
                      "orvestaPage.textRows === 25 && "
                      "orvestaPage.attributeAt(%d, %d) === %d && "
                      "orvestaPage.dacAt(7).join() === '42,42,42'" % (column, row, HIGHLIGHT))

    def screen_text(self):
        return self.evaluate("orvestaPage.screenText()")

    def wait_for_text(self, text, timeout=10):
        self.wait_for("orvestaPage.screenText().some((line) => line.includes(%s))"
                      % json.dumps(text), timeout)

    def reference_menu(self):
        path = os.path.join(self.options.scratch, "page-reference-menu.png")
        subprocess.run([self.options.reference, "menu", path], check=True)
        width, height, pixels = read_png_rgba(path)
        check((width, height) == (WIDTH, HEIGHT), "the reference is %dx%d" % (width, height))
        return pixels

    def wait_for_canvas(self, pixels, timeout=10):
        """Waits until the canvas holds exactly these pixels; returns the page's time then."""
        digest = hashlib.sha256(pixels).hexdigest()
        try:
            self.wait_for("orvestaPage.canvasDigest().then((d) => d === '%s')" % digest, timeout)
        except browser.BrowserError:
            canvas = browser.decode_base64(self.evaluate("orvestaPage.canvasBase64()"))
            differing = sum(1 for i in range(0, len(pixels), 4) if canvas[i:i + 4] != pixels[i:i + 4])
            raise Failure("the canvas differs from the native renderer's PNG in %d of %d pixels"
                          % (differing, WIDTH * HEIGHT))
        return self.evaluate("performance.now()")


def case_menu(page):
    pixels = page.reference_menu()
    shown_at = page.wait_for_canvas(pixels)
    print("the menu as the native renderer draws it, %.0f ms after the page began loading"
          % shown_at)


def case_keys(page):
    # Without a key or a click the browser keeps the sound off: the prompt waits for one, and
    # that key only starts the disk.
    page.wait_for("window.orvestaPage && orvestaPage.state === 'prompt'")
    page.wait_for_text("Press a key or click to start.")
    page.press("ArrowDown", 40)
    page.wait_for_menu(highlighted_song=1)
    page.press("ArrowDown", 40)
    page.wait_for_menu(highlighted_song=2)
    page.press("Enter", 13, text="\r")
    # The player screen with the song's fields, and its clock running.
    page.wait_for("orvestaPage.textRows === 50")
    page.wait_for_text("Filename : (ANCIENT .S3M)")
    page.wait_for_text("Songname : (Ancient")
    page.wait_for_text("TimePlayed : (OO:O1)", timeout=5)
    # A character and a function key the browser would take for itself: the master volume
    # down, the red flash level down.
    page.wait_for_text("Volume : (64)")
    page.press("-", 189, text="-")
    page.wait_for_text("Volume : (63)")
    page.wait_for_text("R : (14)")
    page.press("F1", 112)
    page.wait_for_text("R : (13)")
    check(not any("Thanks for listening" in line for line in page.screen_text()),
          "the player screen shows the farewell")
    page.press("Escape", 27, text="\x1b")
    page.press("Escape", 27, text="\x1b")
    page.wait_for_menu(highlighted_song=2)
    page.press("Escape", 27, text="\x1b")
    page.wait_for("orvestaPage.state === 'ended'")
    check(page.evaluate("orvestaPage.exitStatus") == 0, "the disk ended with a failure")
    lines = page.evaluate("orvestaPage.consoleLines")
    check(lines == [{"text": "Thanks for listening Orvesta...", "isError": False}],
          "console lines at the end: %r" % lines)
    # A key starts the disk again.
    page.press("a", 65, text="a")
    page.wait_for_menu(highlighted_song=1)


def case_damaged_file(page):
    page.wait_for_menu()
    # A module header cut short: the reader refuses it as the program would.
    page.evaluate("""(() => {
        const bytes = new Uint8Array(200);
        bytes.set([...'SCRM'].map((c) => c.charCodeAt(0)), 44);
        const files = new DataTransfer();
        files.items.add(new File([bytes], 'BROKEN.S3M'));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true,
                                                       cancelable: true }));
        return true;
    })()""")
    page.wait_for("orvestaPage.state === 'ended'")
    check(page.evaluate("orvestaPage.exitStatus") == 1, "a damaged file did not end with 1")
    lines = page.evaluate("orvestaPage.consoleLines")
    check(lines == [{"text": "BROKEN.S3M: not an S3M module", "isError": True}],
          "console lines for a damaged file: %r" % lines)
    # The page goes on. The six songs given together play as the disk's songs (here the
    # demo songs, written by the page itself).
    page.evaluate("""(() => {
        const files = Module.FS.readdir('/demo-songs').filter((name) => name.endsWith('.S3M'))
            .map((name) => new File([Module.FS.readFile('/demo-songs/' + name)], name));
        orvestaPage.giveFiles(files);
        return true;
    })()""")
    page.wait_for("orvestaPage.choice.startsWith('songs')")
    page.wait_for("orvestaPage.dacAt(7)[0] < 42")  # the screen of the last run fading out
    page.wait_for_menu()
    page.press("Escape", 27, text="\x1b")
    page.wait_for("orvestaPage.state === 'ended'")
    # And the demo songs again. A new run starts from the screen the last one left and fades
    # it out first.
    page.evaluate("document.getElementById('demo').click(), true")
    page.wait_for("orvestaPage.dacAt(7)[0] < 42")
    page.wait_for_menu()
    page.press("Enter", 13, text="\r")
    page.wait_for_text("Filename : (KELVRANE.S3M)")


SOUND_SECONDS = 5
SAMPLE_RATE = 44100


def first_sound(samples):
    return next((i for i, sample in enumerate(samples) if sample != 0), len(samples))


def case_sound(page):
    """The first seconds of demo song 1 as the page played them, against `orvesta --render` of
    the same song natively: the same samples, but for the rounding of the page's float output.
    The page's player begins with a row's worth of silent ticks, as Scream Tracker 3 did; the
    render begins at the first row, so the two are lined up at their first sound."""
    folder = os.path.join(page.options.scratch, "page-sound")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run([page.options.demo_songs, folder], check=True, stdout=subprocess.DEVNULL)
    rendered = os.path.join(folder, "KELVRANE.wav")
    subprocess.run([page.options.orvesta, "--render", rendered,
                    os.path.join(folder, "KELVRANE.S3M")], check=True)
    with wave.open(rendered) as file:
        check((file.getframerate(), file.getnchannels(), file.getsampwidth()) == (SAMPLE_RATE, 2, 2),
              "the render is not 44100 Hz 16-bit stereo")
        frames = SOUND_SECONDS * SAMPLE_RATE
        reference = struct.unpack("<%dh" % (2 * frames), file.readframes(frames))
    shutil.rmtree(folder, ignore_errors=True)

    page.wait_for_menu()
    # Room for the lead-in: a row at the slowest pace is well under two seconds.
    page.evaluate("""window.recorded = null;
        orvestaPage.sound.recordNextSong(%d).then((r) => { window.recorded = r; }), true"""
                  % (frames + 2 * SAMPLE_RATE))
    page.press("Enter", 13, text="\r")
    page.wait_for("window.recorded !== null", timeout=SOUND_SECONDS + 30)
    played = browser.decode_base64(page.evaluate("""(() => {
        const { left, right } = window.recorded;
        const samples = new Int16Array(left.length * 2);
        for (let i = 0; i < left.length; i++) {
          samples[2 * i] = Math.max(-32768, Math.min(32767, Math.round(left[i] * 32768)));
          samples[2 * i + 1] = Math.max(-32768, Math.min(32767, Math.round(right[i] * 32768)));
        }
        let text = '';
        const bytes = new Uint8Array(samples.buffer);
        for (let i = 0; i < bytes.length; i += 0x8000) {
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return btoa(text);
    })()"""))
    played = struct.unpack("<%dh" % (len(played) // 2), played)
    check(any(reference), "the render is silent")
    lead_in = first_sound(played) - first_sound(reference)
    check(lead_in >= 0 and lead_in % 2 == 0, "the page's sound starts before the render's")
    played = played[lead_in:lead_in + len(reference)]
    check(len(played) == len(reference), "the page played %d samples after its lead-in, not %d"
          % (len(played), len(reference)))
    worst = max(abs(a - b) for a, b in zip(played, reference))
    if worst > 1:
        first = next(i for i, (a, b) in enumerate(zip(played, reference)) if abs(a - b) > 1)
        raise Failure("the sound differs from the render %d frames in (by up to %d)"
                      % (first // 2, worst))
    underruns = page.evaluate("orvestaPage.sound.underruns")
    check(underruns == 0, "%d underruns while the song started" % underruns)
    print("%d s of song 1 as `orvesta --render` makes it, after a lead-in of %d frames "
          "(largest difference %d)" % (SOUND_SECONDS, lead_in // 2, worst))


def case_no_sound(page):
    """A browser that gives the page no sound (no AudioWorklet outside a secure context): the
    disk plays on silently, at the song's own pace, and says so."""
    page.wait_for_menu()
    page.press("Enter", 13, text="\r")
    page.wait_for_text("TimePlayed : (OO:O2)", timeout=10)
    check("without sound" in page.evaluate("document.getElementById('status').textContent"),
          "the page does not say that it plays without sound")


def case_underruns(page):
    """A measurement: the demo songs twice over, one after another as `orvesta FILE...` plays
    them, for --seconds; the underruns the page counted meanwhile."""
    page.wait_for_menu()
    page.evaluate("""(() => {
        const names = Module.FS.readdir('/demo-songs').filter((name) => name.endsWith('.S3M'));
        const files = [];
        for (const round of [1, 2]) {
          for (const name of names) {
            files.push(new File([Module.FS.readFile('/demo-songs/' + name)], round + name));
          }
        }
        orvestaPage.giveFiles(files);
        return true;
    })()""")
    page.wait_for("orvestaPage.textRows === 50")
    underruns_before = page.evaluate("orvestaPage.sound.underruns")
    started = time.monotonic()
    while time.monotonic() - started < page.options.seconds:
        time.sleep(1)
    underruns = page.evaluate("orvestaPage.sound.underruns") - underruns_before
    heard = page.evaluate("orvestaPage.sound.heardBefore + orvestaPage.sound.framesHeard()")
    check(page.evaluate("orvestaPage.state") == "running", "the songs ended before the time was up")
    print("%d underruns in %.0f s of songs (%.1f s heard)"
          % (underruns, time.monotonic() - started, heard / SAMPLE_RATE))


AUTOPLAY = {"keys": False}
BEFORE_LOAD = {"no_sound": "window.AudioContext = function () { throw new Error('none'); };"}

CASES = {"menu": case_menu, "keys": case_keys, "sound": case_sound,
         "damaged_file": case_damaged_file, "no_sound": case_no_sound,
         "underruns": case_underruns}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--page", required=True, help="the built page (build-web)")
    parser.add_argument("--reference", help="orvesta-web-page-reference")
    parser.add_argument("--orvesta", help="the native program, for --render")
    parser.add_argument("--demo-songs", help="orvesta-demo-songs")
    parser.add_argument("--scratch", default="/tmp")
    parser.add_argument("--seconds", type=float, default=180)
    options = parser.parse_args()
    # Without emscripten the page in the build folder could be left from older sources.
    if not shutil.which("emcc"):
        print("SKIP: emscripten is not installed (Debian package emscripten)")
        return SKIP
    if not os.access(browser.CHROMIUM, os.X_OK):
        print("SKIP: chromium is not installed (Debian package chromium)")
        return SKIP
    if not os.path.exists(os.path.join(options.page, "orvesta.wasm")):
        print("SKIP: the page is not built in %s (emscripten missing?)" % options.page)
        return SKIP
    page = Page(options, autoplay=AUTOPLAY.get(options.case, True),
                before_load=BEFORE_LOAD.get(options.case))
    try:
        CASES[options.case](page)
    except (Failure, browser.BrowserError) as error:
        print("FAILED: %s" % error)
        print("screen:\n" + "\n".join(page.screen_text() or []) if page.evaluate(
            "!!(window.orvestaPage && orvestaPage.textRows)") else "no screen")
        return 1
    finally:
        page.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
