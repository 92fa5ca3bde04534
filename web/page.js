// The page around the program: the canvas it draws into, the keys and taps it reads, the sound
// it plays, the songs the listener gives it and the demo songs it keeps. The program
// (orvesta.js) reaches all of this as Module.page; the tests read the same object as
// window.orvestaPage.
'use strict';

(function () {
  const kWidth = 720;
  const kHeight = 400;
  const kSampleRate = 44100;
  const Input = { kNone: 0, kKey: 1, kBreak: 2, kNewChoice: 3 };
  // The disk's own six songs: given all together, they are played as the disk plays its songs.
  const kDiskSongs = ['KELVRANE.S3M', 'ANCIENT.S3M', 'DATA.S3M', 'NO_GOOD.S3M', 'BRAIN.S3M',
                      'ABOVE.S3M'];
  // What this build is (web/Stamp.cmake writes it): the demo songs kept from another build are
  // composed again, since the composer may have changed.
  const kBuild = self.orvestaBuild || { id: 'unstamped', program: 'unstamped' };

  const screen = document.getElementById('screen');
  // Desynchronized: the browser shows what is drawn without a compositor frame for each
  // change, which costs a software-composited browser more than the drawing itself.
  const screenContext = screen.getContext('2d', { alpha: false, desynchronized: true });
  // The picture itself, 720x400, as the program drew it; the screen shows it scaled.
  const pictureCanvas = document.createElement('canvas');
  pictureCanvas.width = kWidth;
  pictureCanvas.height = kHeight;
  const context = pictureCanvas.getContext('2d', { alpha: false, willReadFrequently: true });
  const picture = context.createImageData(kWidth, kHeight);
  const consoleBox = document.getElementById('console');
  const status = document.getElementById('status');
  const underrunText = document.getElementById('underruns');
  const controls = document.getElementById('controls');
  const hint = document.getElementById('hint');
  const fullScreenButton = document.getElementById('full-screen');
  const inputs = [];

  const page = {
    state: 'loading',   // loading, prompt, running, ended
    exitStatus: null,
    framesDrawn: 0,
    firstDrawAt: null,
    consoleLines: [],
    choice: 'demo\n\n',
    givenFolders: 0,
    startedAt: performance.now(),
    songsFrom: null,     // 'storage' or 'composed', once the demo songs are there
    songsStored: false,  // the composed songs are in the browser's storage
    layout: null,        // the picture's place and scale, for the tests
    touch: false,        // a touch device: hints speak of taps, the controls are shown
    controlsShown: false,
    mode: 'prompt',      // which controls apply: prompt, menu, player, ended
  };
  window.orvestaPage = page;

  // ---- Resting -------------------------------------------------------------------------------

  // The program rests through this: a timer, ended early by the listener's input when asked
  // (and always by the gesture that lets the sound start).
  let wake = null;
  let restEndsOnInput = false;
  page.rest = function (milliseconds, endOnInput) {
    ShowPicture();
    return new Promise((resolve) => {
      const timer = setTimeout(done, milliseconds);
      restEndsOnInput = endOnInput;
      wake = done;
      function done() {
        clearTimeout(timer);
        if (wake === done) wake = null;
        resolve();
      }
    });
  };
  function Wake() {
    if (wake) wake();
  }
  function PushInput(input) {
    inputs.push(input);
    if (restEndsOnInput) Wake();
  }

  // ---- The picture ---------------------------------------------------------------------------

  // The screen is drawn at its size in device pixels, so the browser shows it as it is:
  // enlarged by whole factors with nearest neighbour, then brought down to that size with the
  // linear filter. Every source pixel shows whole and only the device pixels on a boundary
  // between two of them blend the two (the window's sharp scaler). Where the size is itself a
  // whole enlargement, nothing is filtered at all.
  const enlarged = document.createElement('canvas');
  const enlargedContext = enlarged.getContext('2d', { alpha: false });
  let factorX = 1;
  let factorY = 1;
  let whole = true;
  function ShowRegion(x, y, width, height) {
    if (whole) {
      screenContext.drawImage(pictureCanvas, x, y, width, height, x * factorX, y * factorY,
                              width * factorX, height * factorY);
      return;
    }
    enlargedContext.drawImage(pictureCanvas, x, y, width, height, x * factorX, y * factorY,
                              width * factorX, height * factorY);
    // The filter reaches half a source pixel beyond the region: one more on each side.
    const left = Math.max(0, x - 1);
    const top = Math.max(0, y - 1);
    const right = Math.min(kWidth, x + width + 1);
    const bottom = Math.min(kHeight, y + height + 1);
    const scaleX = screen.width / kWidth;
    const scaleY = screen.height / kHeight;
    const dx = Math.floor(left * scaleX);
    const dy = Math.floor(top * scaleY);
    const dw = Math.ceil(right * scaleX) - dx;
    const dh = Math.ceil(bottom * scaleY) - dy;
    // The device pixels whose centres fall in those: sampled from the enlargement.
    screenContext.drawImage(enlarged, dx / scaleX * factorX, dy / scaleY * factorY,
                            dw / scaleX * factorX, dh / scaleY * factorY, dx, dy, dw, dh);
  }

  // The program draws the changed cells of a frame one span at a time; they are shown together
  // when it rests, in one rectangle.
  let dirty = null;
  page.drawPicture = function (heap, address, x, y, width, height) {
    const data = picture.data;
    for (let row = y; row < y + height; row++) {
      const at = (row * kWidth + x) * 4;
      data.set(heap.subarray(address + at, address + at + width * 4), at);
    }
    if (dirty) {
      const right = Math.max(dirty.x + dirty.width, x + width);
      const bottom = Math.max(dirty.y + dirty.height, y + height);
      dirty.x = Math.min(dirty.x, x);
      dirty.y = Math.min(dirty.y, y);
      dirty.width = right - dirty.x;
      dirty.height = bottom - dirty.y;
    } else {
      dirty = { x, y, width, height };
    }
    page.framesDrawn++;
    if (page.firstDrawAt === null) page.firstDrawAt = performance.now();
  };
  function ShowPicture() {
    if (!dirty) return;
    context.putImageData(picture, 0, 0, dirty.x, dirty.y, dirty.width, dirty.height);
    ShowRegion(dirty.x, dirty.y, dirty.width, dirty.height);
    dirty = null;
  }

  // The text on the screen presented last (printable ASCII; anything else as a space) and
  // the attribute of a cell: the tests read what the program wrote, and a tap finds its song.
  page.showDisplayState = function (address, rows, dacAddress) {
    page.textAddress = address;
    page.textRows = rows;
    page.dacAddress = dacAddress;
    UpdateMode();
  };
  // A DAC entry as [red, green, blue], 6 bits each.
  page.dacAt = function (index) {
    const at = page.dacAddress + index * 3;
    return Array.from(Module.HEAPU8.subarray(at, at + 3));
  };
  page.screenText = function () {
    const heap = Module.HEAPU8;
    const lines = [];
    for (let row = 0; row < page.textRows; row++) {
      let line = '';
      for (let column = 0; column < 80; column++) {
        const code = heap[page.textAddress + (row * 80 + column) * 2];
        line += code >= 0x20 && code < 0x7F ? String.fromCharCode(code) : ' ';
      }
      lines.push(line);
    }
    return lines;
  };
  page.attributeAt = function (column, row) {
    return Module.HEAPU8[page.textAddress + (row * 80 + column) * 2 + 1];
  };

  // The canvas as drawn, for the tests: a digest to wait on and the bytes to compare.
  page.canvasDigest = async function () {
    ShowPicture();
    const pixels = context.getImageData(0, 0, kWidth, kHeight).data;
    const digest = await crypto.subtle.digest('SHA-256', pixels);
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
  };
  page.canvasBase64 = function () {
    ShowPicture();
    const pixels = context.getImageData(0, 0, kWidth, kHeight).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };

  // ---- Layout --------------------------------------------------------------------------------

  const app = document.getElementById('app');
  const side = document.getElementById('side');
  // Sizes of whole factors whose shape is within 2 % of 4:3: shown at exactly that size where
  // it fills nearly all of the room, every pixel whole.
  const kWholeSizes = [[3, 4], [6, 8], [9, 12]].map(([x, y]) => [x * kWidth, y * kHeight, x, y]);
  const kSideWidth = 340;  // the controls beside the screen, in CSS pixels

  function Layout() {
    const width = document.documentElement.clientWidth;
    const height = window.innerHeight;
    // Below the screen or beside it, whichever leaves the larger screen.
    app.classList.remove('beside');
    side.style.width = '';
    const below = Math.min(width, (height - side.offsetHeight) * 4 / 3);
    const beside = page.controlsShown ? Math.min(width - kSideWidth, height * 4 / 3) : 0;
    const isBeside = beside > below;
    app.classList.toggle('beside', isBeside);
    let cssWidth = Math.max(80, isBeside ? beside : below);
    const ratio = window.devicePixelRatio || 1;
    let deviceWidth = Math.floor(cssWidth * ratio);
    let deviceHeight = Math.floor(deviceWidth * 3 / 4);
    let exact = false;
    for (const [w, h] of kWholeSizes) {
      if (w <= deviceWidth && h <= deviceHeight && w >= deviceWidth * 0.9) {
        deviceWidth = w;
        deviceHeight = h;
        exact = true;
      }
    }
    factorX = Math.max(1, Math.ceil(deviceWidth / kWidth));
    factorY = Math.max(1, Math.ceil(deviceHeight / kHeight));
    whole = deviceWidth === kWidth * factorX && deviceHeight === kHeight * factorY;
    if (screen.width !== deviceWidth || screen.height !== deviceHeight) {
      screen.width = deviceWidth;
      screen.height = deviceHeight;
    }
    screenContext.imageSmoothingEnabled = !whole;
    screenContext.imageSmoothingQuality = 'low';
    if (whole) {
      enlarged.width = enlarged.height = 0;
    } else if (enlarged.width !== kWidth * factorX || enlarged.height !== kHeight * factorY) {
      enlarged.width = kWidth * factorX;
      enlarged.height = kHeight * factorY;
    }
    enlargedContext.imageSmoothingEnabled = false;
    ShowPicture();
    ShowRegion(0, 0, kWidth, kHeight);
    screen.style.width = deviceWidth / ratio + 'px';
    screen.style.height = deviceHeight / ratio + 'px';
    page.layout = { beside: isBeside, cssWidth: deviceWidth / ratio, cssHeight: deviceHeight / ratio,
                    deviceWidth, deviceHeight, factorX, factorY, whole };
    UpdateHints();
  }
  window.addEventListener('resize', Layout);
  document.addEventListener('fullscreenchange', Layout);
  if (window.matchMedia) {
    window.matchMedia('(orientation: portrait)').addEventListener('change', Layout);
  }

  // ---- Full screen ---------------------------------------------------------------------------

  function ToggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (app.requestFullscreen) {
      app.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
    }
  }
  page.toggleFullScreen = ToggleFullScreen;

  // ---- Keys ----------------------------------------------------------------------------------

  // Keys without a character: the program reads 0 and then the PC scan code.
  const kExtendedKeys = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  // Keys with a character and a scan code of their own.
  const kControlKeys = { Enter: [13, 28], Escape: [27, 1], Backspace: [8, 14], Tab: [9, 15] };

  // What a key press means to the disk, or null for a key the browser keeps.
  function KeyInput(event) {
    const key = event.key;
    if ((event.ctrlKey && (key === 'c' || key === 'C')) || (event.ctrlKey && key === 'Pause') ||
        key === 'Cancel') {
      return { kind: Input.kBreak };
    }
    if (event.altKey && key === 'Enter') return { kind: 'fullscreen' };
    if (key in kExtendedKeys) return { kind: Input.kKey, character: 0, scan: kExtendedKeys[key] };
    if (key in kControlKeys) {
      const [character, scan] = kControlKeys[key];
      return { kind: Input.kKey, character, scan };
    }
    // With Ctrl, Alt or the system key a letter is a shortcut, not typing (AltGr types).
    const shortcut = (event.ctrlKey || event.altKey || event.metaKey) &&
                     !event.getModifierState('AltGraph');
    if ([...key].length === 1 && !shortcut) {
      return { kind: Input.kKey, character: key.codePointAt(0), scan: 0 };
    }
    return null;
  }
  // The input a key gives when pressed alone: what the on-screen controls send.
  function PlainKey(key) {
    return KeyInput({ key, ctrlKey: false, altKey: false, metaKey: false,
                      getModifierState: () => false });
  }
  page.plainKey = PlainKey;
  page.sentKeys = [];  // what the controls and taps sent, for the tests

  // A key from a control or a tap: the same as the keyboard's, and like it the first one only
  // lets the sound start.
  function SendKey(key) {
    if (!Gesture()) return;
    const input = PlainKey(key);
    page.sentKeys.push(key);
    PushInput(input);
  }

  function OnKeyDown(event) {
    // Keys typed into the page's own controls stay there.
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLButtonElement) return;
    const input = KeyInput(event);
    if (!input) return;
    event.preventDefault();
    if (!Gesture()) return;  // the key that started the sound is not the disk's
    if (input.kind === 'fullscreen') {
      ToggleFullScreen();
      return;
    }
    PushInput(input);
  }
  document.addEventListener('keydown', OnKeyDown);

  page.takeInput = function (heap, index) {
    const input = inputs.shift();
    if (!input) return Input.kNone;
    heap[index] = input.character || 0;
    heap[index + 1] = input.scan || 0;
    return input.kind;
  };
  page.inputWaiting = function () {
    return inputs.length > 0;
  };

  // ---- Taps on the screen --------------------------------------------------------------------

  // The menu: song i is on rows 3 + 3i to 5 + 3i, highlighted (black on light grey) on its
  // first row when chosen.
  const kMenuHighlight = 0x70;
  function HighlightedSong() {
    for (let song = 0; song < 6; song++) {
      if (page.attributeAt(40, 3 + 3 * song) === kMenuHighlight) return song;
    }
    return null;
  }
  // Where the highlight will be once the keys sent are read: a second tap before then still
  // counts from the song it chose.
  let menuTarget = null;
  function TapMenu(row) {
    if (row < 3 || row > 20) return;
    const song = Math.floor((row - 3) / 3);
    const shown = HighlightedSong();
    if (shown === null) return;
    const current = inputs.length > 0 && menuTarget !== null ? menuTarget : shown;
    if (song === current) {
      SendKey('Enter');
      menuTarget = null;
      return;
    }
    // The shorter way round: the highlight wraps at both ends.
    const down = (song - current + 6) % 6;
    const key = down <= 3 ? 'ArrowDown' : 'ArrowUp';
    for (let step = 0; step < (down <= 3 ? down : 6 - down); step++) SendKey(key);
    menuTarget = song;
  }

  function OnScreenTap(event) {
    screen.focus();
    if (!Gesture()) return;
    if (page.state === 'ended') {
      SendKey(' ');
      return;
    }
    if (page.mode !== 'menu') return;
    const box = screen.getBoundingClientRect();
    const row = Math.floor((event.clientY - box.top) / box.height * page.textRows);
    TapMenu(row);
  }
  screen.addEventListener('pointerup', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    OnScreenTap(event);
  });
  // A finger held on the screen is not a request for the browser's menu.
  screen.addEventListener('contextmenu', (event) => event.preventDefault());
  screen.addEventListener('dblclick', (event) => {
    event.preventDefault();
    // A double click on a song plays it; on the player screen, as in the window, it is full
    // screen. A double tap is two taps, never full screen.
    const fromTouch = event.sourceCapabilities && event.sourceCapabilities.firesTouchEvents;
    if (page.mode === 'player' && !fromTouch) ToggleFullScreen();
  });

  // ---- Controls ------------------------------------------------------------------------------

  // Every control sends a key of the keyboard; `repeat` ones repeat while held, as a held key.
  const kControlSets = {
    prompt: [
      { label: 'Start', title: 'Start the disk', key: ' ', wide: true },
    ],
    ended: [
      { label: 'Start again', title: 'Start the disk again (any key)', key: ' ', wide: true },
    ],
    menu: [
      { label: '\u25B2', title: 'Previous song (Up)', key: 'ArrowUp', repeat: true },
      { label: '\u25BC', title: 'Next song (Down)', key: 'ArrowDown', repeat: true },
      { label: 'Play', title: 'Play the song (Enter)', key: 'Enter', wide: true },
      { label: 'Quit', title: 'Leave the disk (Esc)', key: 'Escape' },
    ],
    player: [
      { label: 'Vol \u2212', title: 'Volume down (-)', key: '-', repeat: true },
      { label: 'Vol +', title: 'Volume up (+)', key: '+', repeat: true },
      { label: '\u25C0 Order', title: 'Previous order (Left)', key: 'ArrowLeft', repeat: true },
      { label: 'Order \u25B6', title: 'Next order (Right)', key: 'ArrowRight', repeat: true },
      { label: 'Text \u25B2', title: 'Scroll the comment up (Up)', key: 'ArrowUp', repeat: true },
      { label: 'Text \u25BC', title: 'Scroll the comment down (Down)', key: 'ArrowDown',
        repeat: true },
      { label: 'Flash', title: 'Flash on or off (F)', key: 'f' },
      { label: 'Fade', title: 'Fade out; again: stop (Esc)', key: 'Escape', id: 'fade' },
      { label: 'R \u2212', title: 'Flash red down (F1)', key: 'F1', repeat: true, colour: 'red' },
      { label: 'R +', title: 'Flash red up (F2)', key: 'F2', repeat: true, colour: 'red' },
      { label: 'G \u2212', title: 'Flash green down (F3)', key: 'F3', repeat: true,
        colour: 'green' },
      { label: 'G +', title: 'Flash green up (F4)', key: 'F4', repeat: true, colour: 'green' },
      { label: 'B \u2212', title: 'Flash blue down (F5)', key: 'F5', repeat: true,
        colour: 'blue' },
      { label: 'B +', title: 'Flash blue up (F6)', key: 'F6', repeat: true, colour: 'blue' },
      { label: 'All \u2212', title: 'Flash all down (F7)', key: 'F7', repeat: true },
      { label: 'All +', title: 'Flash all up (F8)', key: 'F8', repeat: true },
    ],
  };
  const kRepeatDelay = 400;
  const kRepeatInterval = 70;

  function MakeControl(control) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'key' + (control.wide ? ' wide' : '') +
                       (control.colour ? ' ' + control.colour : '');
    button.textContent = control.label;
    button.title = control.title;
    button.dataset.key = control.key;
    if (control.id) button.id = control.id;
    let timer = null;
    const stop = () => {
      clearTimeout(timer);
      timer = null;
      button.classList.remove('held');
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      button.setPointerCapture && button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      // The keyboard stays with the screen: a key typed next is the disk's, not the button's.
      screen.focus({ preventScroll: true });
      SendKey(control.key);
      if (!control.repeat) return;
      const again = () => {
        SendKey(control.key);
        timer = setTimeout(again, kRepeatInterval);
      };
      timer = setTimeout(again, kRepeatDelay);
    });
    button.addEventListener('pointerup', stop);
    button.addEventListener('pointercancel', stop);
    button.addEventListener('lostpointercapture', stop);
    // A button pressed from the keyboard (Tab, then Enter or space) has no pointer.
    button.addEventListener('click', (event) => {
      if (event.detail === 0) SendKey(control.key);
    });
    return button;
  }

  function ShowControls(mode) {
    controls.textContent = '';
    controls.dataset.mode = mode;
    for (const control of kControlSets[mode]) controls.appendChild(MakeControl(control));
  }

  function UpdateMode() {
    let mode = 'prompt';
    if (page.state === 'ended') {
      mode = 'ended';
    } else if (page.state === 'running') {
      mode = page.textRows === 50 ? 'player' : HighlightedSong() !== null ? 'menu' : page.mode;
    }
    if (mode === page.mode && controls.dataset.mode === mode) return;
    page.mode = mode;
    ShowControls(mode);
    UpdateHints();
    Layout();
  }

  // Shown on touch devices; a desktop shows them on request (and at its first touch).
  function ShowControlsPanel(shown) {
    page.controlsShown = shown;
    document.documentElement.classList.toggle('controls', shown);
    Layout();
  }
  function SetTouch(touch) {
    if (page.touch === touch) return;
    page.touch = touch;
    document.documentElement.classList.toggle('touch', touch);
    ShowControlsPanel(touch);
  }
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)');
  SetTouch(Boolean((coarse && coarse.matches) || navigator.maxTouchPoints > 0));
  if (coarse) coarse.addEventListener('change', () => SetTouch(coarse.matches));
  window.addEventListener('touchstart', () => SetTouch(true), { passive: true, capture: true });
  document.getElementById('show-controls').addEventListener('click', () => {
    ShowControlsPanel(!page.controlsShown);
  });
  // A browser without full screen for a page (a phone's may have it for videos only) shows no
  // control for it; added to the home screen, the page opens full screen by its manifest.
  fullScreenButton.hidden = !app.requestFullscreen;
  fullScreenButton.addEventListener('click', ToggleFullScreen);
  document.getElementById('leave-full-screen').addEventListener('click', ToggleFullScreen);

  // ---- Hints ---------------------------------------------------------------------------------

  // What the prompt on the screen says: the program asks for it.
  page.startHint = function () {
    return page.touch ? 'Tap the screen to start.' : 'Press a key or click to start.';
  };
  function UpdateHints() {
    fullScreenButton.textContent = document.fullscreenElement ? 'Leave full screen'
                                                              : 'Full screen';
    let text = '';
    if (page.touch) {
      if (page.mode === 'prompt') text = 'Tap the screen to start.';
      else if (page.mode === 'menu') text = 'Tap a song to choose it, tap it again to play.';
      else if (page.mode === 'ended') text = 'Tap the screen to start the disk again.';
      if (page.layout && !page.layout.beside && window.innerHeight > window.innerWidth &&
          page.mode !== 'ended') {
        text += (text ? ' ' : '') + 'Turn sideways for a larger screen.';
      }
    } else {
      if (page.mode === 'prompt') text = 'Press a key or click to start.';
      else if (page.mode === 'menu') text = 'Up, Down, Enter: choose and play (or click a song).';
      else if (page.mode === 'player') {
        text = '+ - volume, Left Right order, Up Down comment, F flash, F1-F8 colours, Esc fade.';
      } else if (page.mode === 'ended') text = 'Press a key to start the disk again.';
      text += (text ? ' ' : '') + 'Alt+Enter: full screen.';
    }
    hint.textContent = text;
  }

  // ---- Console lines and the end -------------------------------------------------------------

  function ShowLine(text, className) {
    const line = document.createElement('div');
    line.className = className;
    line.textContent = text;
    consoleBox.appendChild(line);
  }
  page.consoleLine = function (text, isError) {
    page.consoleLines.push({ text, isError });
    ShowLine(text, isError ? 'error' : 'line');
  };
  page.clearConsole = function () {
    page.consoleLines = [];
    consoleBox.textContent = '';
    page.state = 'running';
    page.exitStatus = null;
    status.textContent = page.noSound ? 'Playing without sound (this browser has none).'
                                      : 'Playing.';
    UpdateMode();
  };
  page.programEnded = function (exitStatus) {
    page.state = 'ended';
    page.exitStatus = exitStatus;
    ShowLine(page.touch ? 'Tap the screen to start the disk again.'
                        : 'Press a key to start the disk again.', 'hint');
    status.textContent = 'The disk has ended (exit status ' + exitStatus + ').';
    UpdateMode();
  };

  // ---- The songs -----------------------------------------------------------------------------

  page.playChoice = function () {
    return page.choice;
  };

  // Written into the program's memory file system, a new folder each time, then played as
  // `orvesta --songs FOLDER` (the six songs) or `orvesta FILE...` (anything else) would.
  page.giveFiles = async function (files) {
    files = Array.from(files);
    if (files.length === 0) return;
    const folder = '/given/' + ++page.givenFolders;
    Module.FS.mkdirTree(folder);
    for (const file of files) {
      Module.FS.writeFile(folder + '/' + file.name, new Uint8Array(await file.arrayBuffer()));
    }
    const names = files.map((file) => file.name);
    const upper = names.map((name) => name.toUpperCase());
    const isDisk = names.length === kDiskSongs.length &&
                   kDiskSongs.every((song) => upper.includes(song));
    page.choice = (isDisk ? 'songs' : 'files') + '\n' + folder + '\n' +
                  (isDisk ? '' : names.join('\n') + '\n');
    Gesture();
    PushInput({ kind: Input.kNewChoice });
  };
  page.playDemoSongs = function () {
    page.choice = 'demo\n\n';
    Gesture();
    PushInput({ kind: Input.kNewChoice });
  };

  const picker = document.getElementById('pick');
  picker.addEventListener('change', () => {
    page.giveFiles(picker.files);
    picker.value = '';
    screen.focus();
  });
  document.getElementById('demo').addEventListener('click', () => {
    page.playDemoSongs();
    screen.focus();
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    page.giveFiles(event.dataTransfer.files);
    screen.focus();
  });

  // ---- The demo songs kept in the browser ----------------------------------------------------

  // One record: the build that composed the songs and their files. A visit finds them there
  // and needs no composing; a new build composes its own once and replaces them.
  const kSongsFolder = '/demo-songs';
  const kDatabase = 'orvesta';
  const kStore = 'demo-songs';
  const kRecord = 'songs';
  function OpenDatabase() {
    return new Promise((resolve, reject) => {
      if (!self.indexedDB) {
        reject(new Error('no IndexedDB'));
        return;
      }
      const request = indexedDB.open(kDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kStore);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  function Transact(mode, work) {
    return OpenDatabase().then((db) => new Promise((resolve, reject) => {
      const transaction = db.transaction(kStore, mode);
      const request = work(transaction.objectStore(kStore));
      transaction.oncomplete = () => {
        db.close();
        resolve(request.result);
      };
      transaction.onerror = transaction.onabort = () => {
        db.close();
        reject(transaction.error);
      };
    }));
  }
  page.readStoredSongs = () => Transact('readonly', (store) => store.get(kRecord));
  page.writeStoredSongs = (record) => Transact('readwrite', (store) => store.put(record, kRecord));

  // Before the program starts: the kept songs of this build into its file system.
  async function LoadStoredSongs() {
    try {
      const record = await page.readStoredSongs();
      if (!record || record.build !== kBuild.program || !Array.isArray(record.files)) return;
      Module.FS.mkdirTree(kSongsFolder);
      for (const file of record.files) {
        Module.FS.writeFile(kSongsFolder + '/' + file.name, file.bytes);
      }
      page.songsFrom = 'storage';
      page.songsStored = true;
    } catch (error) {
      // Without storage (a private window, a full disk) the songs are composed every visit.
      console.log('orvesta: no stored demo songs: ' + error);
    }
  }
  // The program has composed the songs into its file system.
  page.demoSongsComposed = function (folder) {
    page.songsFrom = 'composed';
    const files = Module.FS.readdir(folder).filter((name) => !name.startsWith('.'))
      .map((name) => ({ name, bytes: Module.FS.readFile(folder + '/' + name) }));
    page.writeStoredSongs({ build: kBuild.program, files })
      .then(() => { page.songsStored = true; })
      .catch((error) => console.log('orvesta: the demo songs are not kept: ' + error));
  };

  // The page's own files, kept by its service worker for a visit without the network.
  if (navigator.serviceWorker && window.isSecureContext) {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.log('orvesta: no service worker: ' + error);
    });
  }

  // ---- Sound ---------------------------------------------------------------------------------

  const sound = {
    context: null,
    node: null,
    waiting: [],      // messages queued before the worklet was ready
    generation: 0,
    playing: false,
    unlocked: false,  // the browser has let the sound start once
    queued: 0,        // frames of this generation handed to the worklet
    consumed: 0,      // frames of this generation the worklet had played when it last said
    reportFrame: 0,   // the context's frame at that report
    underruns: 0,
    heardBefore: 0,   // frames heard of the sources before this one
    recording: null,
    restartedAt: 0,
    suspendTimer: null,
  };
  page.sound = sound;

  function Post(message, transfer) {
    if (page.noSound) return;
    if (sound.node) {
      sound.node.port.postMessage(message, transfer || []);
    } else {
      sound.waiting.push([message, transfer]);
    }
  }

  function OnWorkletMessage(event) {
    const message = event.data;
    if (message.type === 'recording') {
      if (sound.recording) sound.recording(message);
      sound.recording = null;
      return;
    }
    if (message.underruns !== sound.underruns) {
      sound.underruns = message.underruns;
      underrunText.textContent = 'Underruns: ' + sound.underruns;
    }
    if (message.generation !== sound.generation) return;
    sound.consumed = message.consumed;
    sound.reportFrame = message.frame;
  }

  async function CreateSound() {
    try {
      // The longer of the browser's buffers: fewer wake-ups of its audio threads, and the
      // program keeps a quarter of a second queued ahead in any case.
      sound.context = new AudioContext({ sampleRate: kSampleRate, latencyHint: 'playback' });
      sound.context.addEventListener('statechange', () => {
        if (sound.context.state === 'running' && !sound.unlocked) {
          sound.unlocked = true;
          RestSound(sound.playing);
          Wake();
        }
      });
      await sound.context.audioWorklet.addModule('orvesta-audio.js');
      const node = new AudioWorkletNode(sound.context, 'orvesta-output',
                                        { numberOfInputs: 0, outputChannelCount: [2] });
      node.port.onmessage = OnWorkletMessage;
      node.connect(sound.context.destination);
      sound.node = node;
      for (const [message, transfer] of sound.waiting) Post(message, transfer);
      sound.waiting = [];
    } catch (error) {
      // The disk still plays, silently and at its own pace.
      page.noSound = true;
      sound.waiting = [];
      status.textContent = 'No sound in this browser: ' + error;
    }
  }

  // Browsers start sound only after a key or a tap on the page; until then the disk waits.
  function Gesture() {
    const wasRunning = page.soundAllowed();
    if (sound.context && !sound.unlocked && sound.context.state !== 'running') {
      sound.context.resume();
    }
    if (!sound.context) page.noSound = true;
    Wake();
    return wasRunning;
  }
  page.soundAllowed = function () {
    if (sound.context && sound.context.state === 'running') sound.unlocked = true;
    return page.noSound === true || sound.unlocked;
  };

  // While nothing plays the context is suspended: its audio threads then rest as well. It
  // stays on a little after a song, for the last frames queued to be heard.
  function RestSound(playing) {
    clearTimeout(sound.suspendTimer);
    sound.suspendTimer = null;
    if (!sound.context || !sound.unlocked) return;
    if (playing) {
      if (sound.context.state === 'suspended') sound.context.resume();
    } else {
      sound.suspendTimer = setTimeout(() => {
        if (!sound.playing && sound.context.state === 'running') sound.context.suspend();
      }, 1000);
    }
  }

  sound.open = function () {};
  sound.restart = function (playing) {
    sound.heardBefore += sound.framesHeard();
    sound.generation++;
    sound.playing = playing;
    sound.queued = 0;
    sound.consumed = 0;
    sound.reportFrame = sound.context ? Math.round(sound.context.currentTime * kSampleRate) : 0;
    sound.restartedAt = performance.now();
    Post({ type: 'restart', generation: sound.generation, playing });
    RestSound(playing);
  };
  sound.queue = function (samples, frames) {
    const left = new Float32Array(frames);
    const right = new Float32Array(frames);
    for (let i = 0; i < frames; i++) {
      left[i] = samples[2 * i] / 32768;
      right[i] = samples[2 * i + 1] / 32768;
    }
    sound.queued += frames;
    Post({ type: 'chunk', generation: sound.generation, left, right },
         [left.buffer, right.buffer]);
  };
  sound.framesHeard = function () {
    if (page.noSound) {
      const elapsed = Math.floor((performance.now() - sound.restartedAt) * kSampleRate / 1000);
      return sound.playing ? Math.min(elapsed, sound.queued) : 0;
    }
    if (!sound.context || !sound.node || !sound.playing || sound.consumed === 0) {
      return sound.consumed;
    }
    // Since the worklet last said: the context's clock has moved on by what it played since.
    const now = Math.round(sound.context.currentTime * kSampleRate);
    const latency = Math.round((sound.context.outputLatency || 0) * kSampleRate);
    const heard = sound.consumed + Math.max(0, now - sound.reportFrame) - latency;
    return Math.max(0, Math.min(heard, sound.queued));
  };
  sound.framesQueued = function () {
    return Math.max(0, sound.queued - sound.framesHeard());
  };
  // For the tests: the first `frames` frames the next song plays, as played.
  sound.recordNextSong = function (frames) {
    return new Promise((resolve) => {
      sound.recording = resolve;
      Post({ type: 'record', frames });
    });
  };

  // ---- Start ---------------------------------------------------------------------------------

  window.Module = {
    page,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    preRun: [() => {
      Module.addRunDependency('stored-songs');
      LoadStoredSongs().finally(() => Module.removeRunDependency('stored-songs'));
    }],
    onRuntimeInitialized: () => {
      page.state = page.soundAllowed() ? 'running' : 'prompt';
      if (page.state === 'prompt') status.textContent = page.startHint();
    },
  };
  ShowControls('prompt');
  UpdateHints();
  Layout();
  CreateSound();
  screen.focus();
})();
