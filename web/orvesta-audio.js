// The page's sound output, on the browser's audio thread: plays the chunks the program queues,
// counts the frames heard and the quanta it had to fill with silence while a song played.
'use strict';

const kReportQuanta = 128;

class OrvestaOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.generation = 0;
    this.playing = false;
    this.fed = false;
    this.consumed = 0;
    this.underruns = 0;
    this.quanta = 0;
    this.unreported = false;
    this.recordFrames = 0;
    this.recording = null;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    switch (message.type) {
      case 'restart':
        this.chunks = [];
        this.offset = 0;
        this.generation = message.generation;
        this.playing = message.playing;
        this.fed = false;
        this.consumed = 0;
        this.quanta = 0;
        this.unreported = true;  // the page hears of the new generation at once
        this.recording = null;
        if (this.playing && this.recordFrames > 0) {
          this.recording = { left: new Float32Array(this.recordFrames),
                             right: new Float32Array(this.recordFrames), at: 0 };
          this.recordFrames = 0;
        }
        break;
      case 'chunk':
        if (message.generation === this.generation) {
          this.chunks.push(message);
          this.fed = true;
        }
        break;
      case 'record':
        // The first frames of the next song, as they are played.
        this.recordFrames = message.frames;
        break;
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const frames = left.length;
    let filled = 0;
    while (filled < frames && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const take = Math.min(frames - filled, chunk.left.length - this.offset);
      left.set(chunk.left.subarray(this.offset, this.offset + take), filled);
      right.set(chunk.right.subarray(this.offset, this.offset + take), filled);
      filled += take;
      this.offset += take;
      if (this.offset === chunk.left.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, filled);
    right.fill(0, filled);
    this.record(left, right, filled);
    // The page counts nothing heard until it hears of the first frames played: it is told at
    // once, not a report later, when the queue it filled ahead may be gone.
    if (this.consumed === 0 && filled > 0) this.unreported = true;
    this.consumed += filled;
    const underrun = this.playing && this.fed && filled < frames;
    if (underrun) this.underruns++;
    // Reported every 128 quanta (0.37 s) while a song plays: each message wakes the page, which
    // estimates the frames heard in between from the context's clock.
    if ((this.playing && ++this.quanta % kReportQuanta === 0) || underrun || this.unreported) {
      this.unreported = false;
      this.port.postMessage({ type: 'heard', generation: this.generation, consumed: this.consumed,
                              frame: currentFrame + frames, underruns: this.underruns });
    }
    return true;
  }

  record(left, right, filled) {
    const recording = this.recording;
    if (!recording || filled === 0) return;
    const take = Math.min(filled, recording.left.length - recording.at);
    recording.left.set(left.subarray(0, take), recording.at);
    recording.right.set(right.subarray(0, take), recording.at);
    recording.at += take;
    if (recording.at === recording.left.length) {
      this.port.postMessage({ type: 'recording', left: recording.left, right: recording.right });
      this.recording = null;
    }
  }
}

registerProcessor('orvesta-output', OrvestaOutput);
