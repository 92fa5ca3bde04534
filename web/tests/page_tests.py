#!/usr/bin/env python3
"""The disk's page in a real browser (Debian's chromium, headless).

  page_tests.py CASE --page BUILD_WEB --reference PAGE_REFERENCE_TOOL --scratch DIR

CASE: menu (the canvas after the fade-in equals the native renderer's PNG, byte for byte),
keys (the start prompt, Down, Enter, the player screen, Esc, Esc, the menu), sound (the first
seconds of a demo song as played against `orvesta --render`; --orvesta and --demo-songs name
the native programs), damaged_file (a dropped damaged file gets the program's message and the
page goes on), no_sound (a browser without WebAudio: the disk plays on silently), underruns
(the demo songs played for --seconds and the underruns counted: a measurement, not a test);
on a phone (390x844, touch): touch (a tap starts, taps choose and play a song, every control of
the player screen), rotation (the screen's size and the controls' place upright and sideways),
full_screen (in and out by the controls); storage (a second visit with the server gone is
served from the browser's storage, songs of another build are composed again).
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
SONG_ROWS = {song: 3 * song for song in range(1, 7)}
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

    def __init__(self, options, autoplay=True, before_load=None, prepare=None):
        self.options = options
        self.server = browser.PageServer(options.page)
        self.browser = browser.Browser(
            ["--autoplay-policy=no-user-gesture-required"] if autoplay else [])
        self.browser.open_page(self.server.url, before_load, prepare)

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


PHONE = (390, 844)  # CSS pixels of a phone held upright


def phone(browser_):
    browser_.emulate_phone(*PHONE)


def number_after(page, label):
    """The number after "label" (up to its ")") on the player screen; the disk writes its
    zeros as O."""
    for line in page.screen_text():
        at = line.find(label)
        if at >= 0:
            field = line[at + len(label):].split(")")[0].strip().replace("O", "0")
            return int(field.split("/")[0])
    raise Failure("no %r on the screen" % label)


def wait_until(condition, message, timeout=5):
    """Polls a condition on what the page shows; fails with message after timeout seconds."""
    deadline = time.monotonic() + timeout
    while not condition():
        check(time.monotonic() < deadline, message)
        time.sleep(0.02)


def tap_screen_row(page, row):
    """A tap on the middle of a text row of the screen."""
    x, y = page.evaluate("""(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return [box.left + box.width / 2,
                box.top + (%d + 0.5) * box.height / orvestaPage.textRows];
    })()""" % row)
    page.browser.tap(x, y)


def tap_control(page, key):
    """A tap on the on-screen control that sends `key`."""
    selector = "#controls button[data-key=%s]" % json.dumps(key)
    centre = page.browser.centre_of(selector)
    check(centre is not None, "no control for %s is shown" % key)
    page.browser.tap(*centre)


def check_inside_viewport(page):
    """The screen and every control on the page, whole, inside the viewport."""
    outside = page.evaluate("""(() => {
        const out = [];
        for (const element of [document.getElementById('screen'),
                               ...document.querySelectorAll('#controls button')]) {
          const box = element.getBoundingClientRect();
          if (box.left < -0.5 || box.top < -0.5 || box.right > innerWidth + 0.5 ||
              box.bottom > innerHeight + 0.5) out.push(element.id || element.textContent);
        }
        return out;
    })()""")
    check(outside == [], "outside the viewport: %r" % outside)


def case_touch(page):
    """A phone: a tap starts the disk, a tap chooses a song and a second plays it, and every
    control of the player screen sends its key, as the keyboard would."""
    page.wait_for("window.orvestaPage && orvestaPage.state === 'prompt'")
    page.wait_for_text("Tap the screen to start.")
    check(page.evaluate("orvestaPage.touch && orvestaPage.controlsShown"),
          "the page does not take the phone for a touch device")
    tap_screen_row(page, 2)
    page.wait_for_menu(highlighted_song=1)
    check(page.evaluate("orvestaPage.sentKeys.length") == 0, "the starting tap sent a key")
    # Song 3, chosen from song 1, then played with a second tap on it.
    tap_screen_row(page, 10)
    page.wait_for("orvestaPage.attributeAt(40, 9) === %d" % HIGHLIGHT)
    check(page.evaluate("orvestaPage.mode") == "menu", "not in the menu")
    tap_screen_row(page, 10)
    page.wait_for("orvestaPage.textRows === 50")
    page.wait_for_text("Filename : (DATA    .S3M)")
    page.wait_for("orvestaPage.mode === 'player'")
    check_inside_viewport(page)

    # Each control and what it changes on the screen (the disk's own rules decide).
    page.wait_for_text("Volume : (64)")
    for key, label, change in (("-", "Volume : (", -1), ("+", "Volume : (", +1),
                               ("F1", "R : (", -1), ("F2", "R : (", +1),
                               ("F3", "G : (", -1), ("F4", "G : (", +1),
                               ("F5", "B : (", -1), ("F6", "B : (", +1)):
        before = number_after(page, label)
        tap_control(page, key)
        wait_until(lambda: number_after(page, label) == before + change,
                   "%s did not change %s by %d" % (key, label, change))
    levels = [number_after(page, label) for label in ("R : (", "G : (", "B : (")]
    for key, change in (("F7", -1), ("F8", +1)):
        tap_control(page, key)
        wait_until(lambda: [number_after(page, label) for label in ("R : (", "G : (", "B : (")] ==
                   [level + change for level in levels],
                   "%s did not change all three levels" % key)
        levels = [level + change for level in levels]
    # The flash switch: "On" white, then light grey.
    row = next(i for i, line in enumerate(page.screen_text()) if "(On/Off)" in line)
    column = page.screen_text()[row].index("(On/Off)") + 1
    marker = ("[orvestaPage.attributeAt(%d, %d) & 15, orvestaPage.attributeAt(%d, %d) & 15]"
              % (column, row, column + 3, row))
    check(page.evaluate(marker) == [15, 7], "the flash is not on")
    tap_control(page, "f")
    page.wait_for("%s.join() === '7,15'" % marker)
    # The comment (the left half of rows 28 to 33), a line down and back up.
    first, second = [line[:43] for line in page.screen_text()[28:30]]
    tap_control(page, "ArrowDown")
    page.wait_for("orvestaPage.screenText()[28].slice(0, 43) === %s" % json.dumps(second))
    tap_control(page, "ArrowUp")
    page.wait_for("orvestaPage.screenText()[28].slice(0, 43) === %s" % json.dumps(first))
    # The order, one on and one back.
    order = number_after(page, "Order : (")
    tap_control(page, "ArrowRight")
    wait_until(lambda: number_after(page, "Order : (") > order,
               "the next-order control did not move the order on")
    moved = number_after(page, "Order : (")
    tap_control(page, "ArrowLeft")
    wait_until(lambda: number_after(page, "Order : (") < moved,
               "the previous-order control did not move the order back")
    # Fade: the volume falls; a second tap stops the song and the menu returns.
    tap_control(page, "Escape")
    page.wait_for("(() => { const line = orvestaPage.screenText().find((l) => "
                  "l.includes('Volume : ('));"
                  " return line && !line.includes('Volume : (64)'); })()")
    tap_control(page, "Escape")
    page.wait_for_menu(highlighted_song=3)
    # Every control sent the key its keyboard counterpart sends, and nothing else.
    sent = page.evaluate("orvestaPage.sentKeys")
    check(sent == ["ArrowDown", "ArrowDown", "Enter", "-", "+", "F1", "F2", "F3", "F4", "F5",
                   "F6", "F7", "F8", "f", "ArrowDown", "ArrowUp", "ArrowRight", "ArrowLeft",
                   "Escape", "Escape"], "keys sent: %r" % sent)
    # And the menu's own controls: down, quit, start again, play.
    tap_control(page, "ArrowDown")
    page.wait_for_menu(highlighted_song=4)
    tap_control(page, "Escape")
    page.wait_for("orvestaPage.state === 'ended' && orvestaPage.exitStatus === 0")
    tap_control(page, " ")
    page.wait_for_menu(highlighted_song=1)
    tap_control(page, "Enter")
    page.wait_for_text("Filename : (KELVRANE.S3M)")


def screen_box(page):
    return page.evaluate("(() => { const b = document.getElementById('screen')"
                         ".getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; })()")


def case_rotation(page):
    """Upright, the screen takes the width and the controls go below it; turned sideways, the
    screen takes the height and the controls go beside it. Both fit the viewport, crisp: the
    canvas is drawn at its size in device pixels."""
    page.wait_for_menu()
    page.wait_for("orvestaPage.mode === 'menu'")
    for width, height, landscape in ((390, 844, False), (844, 390, True), (390, 844, False)):
        page.browser.emulate_phone(width, height, landscape)
        page.wait_for("innerWidth === %d && innerHeight === %d && orvestaPage.layout && "
                      "orvestaPage.layout.beside === %s" % (width, height,
                                                           "true" if landscape else "false"))
        left, top, shown_width, shown_height = screen_box(page)
        layout = page.evaluate("orvestaPage.layout")
        check(abs(shown_width * 3 / 4 - shown_height) < 1, "the screen is not 4:3: %r" % layout)
        canvas = page.evaluate("(() => { const c = document.getElementById('screen');"
                               " return [c.width, c.height, devicePixelRatio]; })()")
        check(canvas == [layout["deviceWidth"], layout["deviceHeight"], 3] and
              abs(shown_width * 3 - canvas[0]) < 1,
              "the canvas %r is not drawn at its size in device pixels: %r" % (canvas, layout))
        controls = page.evaluate("(() => { const b = document.getElementById('controls')"
                                 ".getBoundingClientRect(); return [b.left, b.top]; })()")
        if landscape:
            check(shown_height >= height * 0.9, "sideways, the screen is %.0f high of %d"
                  % (shown_height, height))
            check(controls[0] >= left + shown_width - 0.5, "the controls are not beside it")
        else:
            check(shown_width >= width - 1, "upright, the screen is %.0f wide of %d"
                  % (shown_width, width))
            check(controls[1] >= top + shown_height - 0.5, "the controls are not below it")
        check_inside_viewport(page)
        check(page.evaluate("document.documentElement.scrollWidth <= innerWidth"),
              "the page scrolls sideways")
    # Where the room allows a whole enlargement (3 x 4 of the source pixels), it is shown at
    # exactly that size: no filtering.
    page.browser.send("Emulation.setDeviceMetricsOverride", {
        "width": 2400, "height": 1700, "deviceScaleFactor": 1, "mobile": False})
    page.browser.send("Emulation.setTouchEmulationEnabled", {"enabled": False})
    page.wait_for("innerWidth === 2400 && orvestaPage.layout.whole")
    check(page.evaluate("(() => { const c = document.getElementById('screen');"
                        " return [c.width, c.height]; })()") == [2160, 1600],
          "not the whole enlargement: %r" % page.evaluate("orvestaPage.layout"))


def case_full_screen(page):
    """Full screen from its control, and always a way back: the control over the screen."""
    page.wait_for_menu()
    centre = page.browser.centre_of("#full-screen")
    check(centre is not None, "no full screen control")
    page.browser.tap(*centre)
    page.wait_for("document.fullscreenElement === document.getElementById('app')")
    page.wait_for("document.getElementById('full-screen').textContent === 'Leave full screen'")
    leave = page.browser.centre_of("#leave-full-screen")
    check(leave is not None, "no way out of full screen is shown")
    page.browser.tap(*leave)
    page.wait_for("document.fullscreenElement === null")
    check(page.browser.centre_of("#leave-full-screen") is None,
          "the way out stays shown outside full screen")
    # The menu still takes taps afterwards.
    tap_screen_row(page, 6)
    page.wait_for_menu(highlighted_song=2)


def case_storage(page):
    """The demo songs composed on the first visit are kept; the second visit, with the server
    gone, is served from the browser's storage (the page by its service worker, the songs from
    IndexedDB) and plays them. Songs kept by another build are composed again and replaced."""
    page.wait_for_menu()
    page.wait_for("orvestaPage.songsFrom === 'composed' && orvestaPage.songsStored")
    page.wait_for("navigator.serviceWorker.ready.then(() => true)", timeout=30)
    build = page.evaluate("orvestaBuild.program")
    record = page.evaluate("orvestaPage.readStoredSongs().then((r) => [r.build, "
                           "r.files.map((f) => f.name + ' ' + f.bytes.length)])")
    on_disk = page.evaluate("Module.FS.readdir('/demo-songs').filter((n) => !n.startsWith('.'))"
                            ".map((n) => n + ' ' + Module.FS.stat('/demo-songs/' + n).size)")
    check(record == [build, on_disk], "the stored songs: %r, composed: %r" % (record, on_disk))
    # The second visit, with nothing to serve it but the browser.
    page.server.close()
    page.browser.send("Page.reload")
    page.wait_for("window.orvestaPage && orvestaPage.songsFrom === 'storage'", timeout=20)
    page.wait_for_menu()
    page.press("Enter", 13, text="\r")
    page.wait_for_text("Filename : (KELVRANE.S3M)")
    page.wait_for_text("TimePlayed : (OO:O1)", timeout=5)
    # Songs kept by another build: composed again, and the record replaced.
    page.evaluate("orvestaPage.writeStoredSongs({ build: 'older', files: [{ name: 'KELVRANE.S3M',"
                  " bytes: new Uint8Array(10) }] }).then(() => true)")
    page.browser.send("Page.reload")
    page.wait_for("window.orvestaPage && orvestaPage.songsFrom === 'composed' && "
                  "orvestaPage.songsStored", timeout=20)
    page.wait_for_menu()
    check(page.evaluate("orvestaPage.readStoredSongs().then((r) => r.build)") == build,
          "the songs of the older build were not replaced")


AUTOPLAY = {"keys": False, "touch": False}
PREPARE = {"touch": phone, "rotation": phone, "full_screen": phone}
BEFORE_LOAD = {"no_sound": "window.AudioContext = function () { throw new Error('none'); };"}

CASES = {"menu": case_menu, "keys": case_keys, "sound": case_sound,
         "damaged_file": case_damaged_file, "no_sound": case_no_sound,
         "underruns": case_underruns, "touch": case_touch, "rotation": case_rotation,
         "full_screen": case_full_screen, "storage": case_storage}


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
                before_load=BEFORE_LOAD.get(options.case), prepare=PREPARE.get(options.case))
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
