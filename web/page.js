// The page around the program: the canvas it draws into, the keys it reads, the sound it
// plays, the songs the listener gives it. The program (orvesta.js) reaches all of this as
// Module.page; the tests read the same object as window.orvestaPage.
'use strict';

(function () {
  const kWidth = 720;
  const kHeight = 400;
  const kSampleRate = 44100;
  const Input = { kNone: 0, kKey: 1, kBreak: 2, kNewChoice: 3 };
  // The disk's own six songs: given all together, they are played as the disk plays its songs.
  const kDiskSongs = ['KELVRANE.S3M', 'ANCIENT.S3M', 'DATA.S3M', 'NO_GOOD.S3M', 'BRAIN.S3M',
                      'ABOVE.S3M'];

  const screen = document.getElementById('screen');
  const context = screen.getContext('2d', { alpha: false });
  const picture = context.createImageData(kWidth, kHeight);
  const consoleBox = document.getElementById('console');
  const status = document.getElementById('status');
  const underrunText = document.getElementById('underruns');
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
  };
  window.orvestaPage = page;

  // ---- The picture ---------------------------------------------------------------------------

  page.drawPicture = function (heap, address, x, y, width, height) {
    const data = picture.data;
    for (let row = y; row < y + height; row++) {
      const at = (row * kWidth + x) * 4;
      data.set(heap.subarray(address + at, address + at + width * 4), at);
    }
    context.putImageData(picture, 0, 0, x, y, width, height);
    page.framesDrawn++;
    if (page.firstDrawAt === null) page.firstDrawAt = performance.now();
  };

  // The text on the screen presented last (printable ASCII; anything else as a space) and
  // the attribute of a cell: the tests read what the program wrote.
  page.showDisplayState = function (address, rows, dacAddress) {
    page.textAddress = address;
    page.textRows = rows;
    page.dacAddress = dacAddress;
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
    const pixels = context.getImageData(0, 0, kWidth, kHeight).data;
    const digest = await crypto.subtle.digest('SHA-256', pixels);
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
  };
  page.canvasBase64 = function () {
    const pixels = context.getImageData(0, 0, kWidth, kHeight).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };

  function ToggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.getElementById('frame').requestFullscreen().catch(() => {});
    }
  }
  screen.addEventListener('dblclick', ToggleFullScreen);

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
    inputs.push(input);
  }
  document.addEventListener('keydown', OnKeyDown);
  screen.addEventListener('mousedown', () => {
    screen.focus();
    Gesture();
  });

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
    status.textContent = (page.noSound ? 'Playing without sound (this browser has none). '
                                       : 'Playing. ') + 'Double-click or Alt+Enter: full screen.';
  };
  page.programEnded = function (exitStatus) {
    page.state = 'ended';
    page.exitStatus = exitStatus;
    ShowLine('Press a key to start the disk again.', 'hint');
    status.textContent = 'The disk has ended (exit status ' + exitStatus + ').';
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
    inputs.push({ kind: Input.kNewChoice });
  };
  page.playDemoSongs = function () {
    page.choice = 'demo\n\n';
    Gesture();
    inputs.push({ kind: Input.kNewChoice });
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

  // ---- Sound ---------------------------------------------------------------------------------

  const sound = {
    context: null,
    node: null,
    waiting: [],      // messages queued before the worklet was ready
    generation: 0,
    playing: false,
    queued: 0,        // frames of this generation handed to the worklet
    consumed: 0,      // frames of this generation the worklet had played when it last said
    reportFrame: 0,   // the context's frame at that report
    underruns: 0,
    heardBefore: 0,   // frames heard of the sources before this one
    recording: null,
    restartedAt: 0,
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
      sound.context = new AudioContext({ sampleRate: kSampleRate, latencyHint: 'interactive' });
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

  // Browsers start sound only after a key or a click on the page; until then the disk waits.
  function Gesture() {
    const wasRunning = page.soundAllowed();
    if (sound.context && sound.context.state !== 'running') sound.context.resume();
    if (!sound.context) page.noSound = true;
    return wasRunning;
  }
  page.soundAllowed = function () {
    return page.noSound === true || (sound.context !== null && sound.context.state === 'running');
  };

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
    onRuntimeInitialized: () => {
      page.state = page.soundAllowed() ? 'running' : 'prompt';
      if (page.state === 'prompt') status.textContent = 'Press a key or click to start.';
    },
  };
  CreateSound();
  screen.focus();
})();
