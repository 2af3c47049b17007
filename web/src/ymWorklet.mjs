// The audio side of the player: the engine runs here, inside the AudioWorklet, so that nothing
// on the page's thread can stall the sound. A song plays through the song layer's player
// (YmSongPlayer of ymmusic.mjs), which computes in the layer's request sizes, so the page gives
// the samples every other front gives. The player is asked for batchSamples at a time (fewer
// calls into the module cost less than one a 128-frame quantum) and quanta are cut from that. The output
// goes out as it is when the context runs at the engine's rate, else through the resampler.
//
// Messages in (port): load {bytes, index, name, id, startMs} (song index of the file in bytes),
// play, pause, stop, restart, seek {ms}, seekBy {ms}, loop {on}, lowpass {on}, unload. Messages
// out: ready, loaded {id, info}, error {id, message}, started {id, frame} (the context frame of
// the song's first sample), ended {id} (once its last sample went out), status {...} about
// twenty times a second, tap {samples} when processorOptions.tap is set.
import { createYmMusic } from './ymmusic.mjs';
import { Resampler } from './resampler.mjs';

const batchSamples = 2048;

class YmPlayerProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const opts = options.processorOptions || {};
    this.tap = !!opts.tap;
    this.player = null;
    this.loop = false;
    this.lowpass = true;
    this.left = new Int16Array(128);
    this.right = new Int16Array(128);
    this.batch = new Int16Array(2 * batchSamples);
    this.voiceMask = 0xff;
    this.stereo = { layout: 0, separation: 50 };
    this.emptyBatch();
    this.scopeFill = 0;
    this.sinceStatus = 0;
    this.resetFigures();
    this.steadyQuanta = 0;
    this.lastFrame = -1;
    this.port.onmessage = (e) => this.command(e.data);
    createYmMusic({ wasmBinary: opts.wasmBinary, wasmUrl: 'ymmusic.wasm' }).then((engine) => {
      this.engine = engine;
      this.rate = engine.sampleRate;
      this.statusEvery = Math.round(this.rate / 20);
      this.scope = new Int16Array(this.statusEvery * 2);
      if (sampleRate !== this.rate) {
        // One resampler a side, in step: the left one pulls the samples, the right one takes
        // what that pull left for it.
        this.resampler = new Resampler(this.rate, sampleRate, (block) => this.pullFloat(block));
        this.resamplerRight = new Resampler(this.rate, sampleRate, (block) => block.set(this.pendingRight));
      }
      // The browser compiles the engine's functions when they first run: a song played here
      // for a moment has that done before any song is heard (else its first render quantum
      // can come too late).
      if (opts.warmUpSong) {
        const file = engine.read(new Uint8Array(opts.warmUpSong));
        const warm = file.play(0);
        file.free();
        for (let i = 0; i < 8; i++)
          warm.render(this.scope.subarray(0, 4096));
        warm.destroy();
      }
      this.announceReady();
    }).catch((err) => this.port.postMessage({ type: 'fatal', message: err.message || String(err) }));
  }

  // Ready once the engine is and the context renders steadily: at its start the browser can
  // skip ahead by a few thousand frames, which must not cut into the first song.
  announceReady() {
    if (this.announced || !this.engine || this.steadyQuanta < 8)
      return;
    this.announced = true;
    this.port.postMessage({ type: 'ready', sampleRate, engineRate: this.rate, batchSamples,
      resampled: !!this.resampler });
    if (this.pending)
      this.command(this.pending);
  }

  // The figures the page and the tests read; reset at every load and play.
  resetFigures() {
    // underrunAt: the first few missed stretches, as [quantum, frames missed].
    this.figures = { samples: 0, quanta: 0, underruns: 0, underrunAt: [], lastFrame: -1 };
    this.tapBuffer = [];
    this.tapCount = 0;
  }

  command(msg) {
    if (!this.announced) {
      // Until the engine is ready a load waits; the switches are kept for the song to come.
      if (msg.type === 'load')
        this.pending = msg;
      else if (msg.type === 'loop')
        this.loop = msg.on;
      else if (msg.type === 'lowpass')
        this.lowpass = msg.on;
      else if (msg.type === 'voices')
        this.voiceMask = msg.mask;
      else if (msg.type === 'stereo')
        this.stereo = { layout: msg.layout, separation: msg.separation };
      return;
    }
    const p = this.player;
    switch (msg.type) {
    case 'load':
      this.loadSong(msg);
      break;
    case 'unload':
      this.unload();
      break;
    case 'play':
      this.resetFigures();
      this.paused = false;
      break;
    case 'pause':
      this.paused = true;
      break;
    case 'stop':
      this.paused = true;
      this.seekTo(0);
      break;
    case 'restart':
      this.seekTo(0);
      break;
    case 'seek':
      this.seekTo(msg.ms);
      break;
    case 'seekBy':
      if (p)
        this.seekTo(Math.min(Math.max(this.positionMs() + msg.ms, 0), Math.max(0, p.facts.durationMs - 1)));
      break;
    case 'loop':
      this.loop = msg.on;
      if (p)
        p.loop = msg.on;
      break;
    case 'lowpass':
      this.lowpass = msg.on;
      if (p)
        p.filter = msg.on;
      break;
    case 'voices':
      this.voiceMask = msg.mask;
      if (p)
        p.voiceMask = msg.mask;
      break;
    case 'stereo':
      this.stereo = { layout: msg.layout, separation: msg.separation };
      p?.setStereo(msg.layout, msg.separation);
      break;
    }
    this.sendStatus();
  }

  unload() {
    this.player?.destroy();
    this.player = null;
    this.emptyBatch();
    // What the scope gathered of the song gone is not the next song's.
    this.scopeFill = 0;
  }

  // Drops the samples rendered ahead (after a seek or a load).
  emptyBatch() {
    this.batchAt = this.batchFill = 0;
    this.batchLast = false;
    this.batchChannels = 1;
  }

  // Copies the player's next samples into left and right (the same in mono); how many there
  // were (fewer only at the end). A batch holds pairs while the player renders stereo.
  takeSamples(left, right) {
    const b = this.batch;
    let done = 0;
    while (done < left.length) {
      if (this.batchAt === this.batchFill) {
        if (this.batchLast)
          break;
        this.batchChannels = this.player.channels;
        this.batchFill = this.player.render(this.batchChannels === 2 ? b : b.subarray(0, batchSamples));
        this.batchAt = 0;
        this.batchLast = this.batchFill < batchSamples;
      }
      const n = Math.min(left.length - done, this.batchFill - this.batchAt);
      if (this.batchChannels === 1) {
        left.set(b.subarray(this.batchAt, this.batchAt + n), done);
        right.set(b.subarray(this.batchAt, this.batchAt + n), done);
      } else {
        for (let i = 0, k = 2 * this.batchAt; i < n; i++, k += 2) {
          left[done + i] = b[k];
          right[done + i] = b[k + 1];
        }
      }
      this.batchAt += n;
      done += n;
    }
    return done;
  }

  // The position of the sample going out now: the player is ahead by what the batch holds.
  positionMs() {
    const ahead = this.batchFill - this.batchAt;
    return Math.max(0, this.player.positionMs - Math.floor(ahead * 1000 / this.rate));
  }

  // Every song gets a player of its own, so that it plays exactly as it does alone.
  loadSong(msg) {
    this.id = msg.id;
    this.unload();
    try {
      const file = this.engine.read(new Uint8Array(msg.bytes), msg.name || '');
      try {
        if (file.error)
          throw new Error(file.error);
        this.player = file.play(msg.index || 0);
      } finally {
        file.free();
      }
    } catch (err) {
      this.port.postMessage({ type: 'error', id: msg.id, message: err.message });
      return;
    }
    const p = this.player;
    p.loop = this.loop;
    p.filter = this.lowpass;
    p.voiceMask = this.voiceMask;
    p.setStereo(this.stereo.layout, this.stereo.separation);
    this.paused = false;
    this.started = false;
    this.finishedSent = false;
    this.resetFigures();
    if (msg.startMs > 0)
      p.seekMs(Math.min(msg.startMs, Math.max(0, p.facts.durationMs - 1)));
    this.port.postMessage({ type: 'loaded', id: msg.id, info: { ...p.facts, voiceCount: p.voiceCount } });
  }

  // A seek plays from there, also after the song has ended.
  seekTo(ms) {
    if (this.player?.seekMs(ms)) {
      this.finishedSent = false;
      this.emptyBatch();
    }
  }

  // The next n samples (Int16, at the engine's rate) of each side: {left, right}, the same in
  // mono. Paused, or after the end, silence.
  computeSamples(n) {
    const left = n === this.left.length ? this.left : this.left.subarray(0, n);
    const right = n === this.right.length ? this.right : this.right.subarray(0, n);
    const p = this.player;
    if (!p || this.paused || this.finishedSent) {
      left.fill(0);
      right.fill(0);
      return { left, right };
    }
    const got = this.takeSamples(left, right);
    left.fill(0, got);
    right.fill(0, got);
    this.figures.samples += n;
    if (!this.started) {
      this.started = true;
      this.port.postMessage({ type: 'started', id: this.id, frame: currentFrame });
    }
    if (got < n || (this.batchLast && this.batchAt === this.batchFill)) {
      this.finishedSent = true;
      this.port.postMessage({ type: 'ended', id: this.id });
    }
    if (this.tap)
      this.tapSamples(left.subarray(0, got));
    this.keepForScope(left);
    return { left, right };
  }

  // The next samples as floats: the left side into block (the resampler's input), the right
  // one kept for the right side's resampler.
  pullFloat(block) {
    const { left, right } = this.computeSamples(block.length);
    if (this.pendingRight?.length !== block.length)
      this.pendingRight = new Float32Array(block.length);
    for (let i = 0; i < block.length; i++) {
      block[i] = left[i] / 32768;
      this.pendingRight[i] = right[i] / 32768;
    }
  }

  tapSamples(samples) {
    this.tapBuffer.push(samples.slice());
    this.tapCount += samples.length;
    if (this.tapCount >= 16384)
      this.flushTap();
  }

  flushTap() {
    if (!this.tapCount)
      return;
    const all = new Int16Array(this.tapCount);
    let at = 0;
    for (const b of this.tapBuffer) {
      all.set(b, at);
      at += b.length;
    }
    this.port.postMessage({ type: 'tap', id: this.id, samples: all }, [all.buffer]);
    this.tapBuffer = [];
    this.tapCount = 0;
  }

  keepForScope(samples) {
    const room = this.scope.length - this.scopeFill;
    const n = Math.min(room, samples.length);
    this.scope.set(samples.subarray(0, n), this.scopeFill);
    this.scopeFill += n;
    this.sinceStatus += samples.length;
    if (this.sinceStatus >= this.statusEvery)
      this.sendStatus();
  }

  sendStatus() {
    const scope = this.scope ? this.scope.slice(0, this.scopeFill) : new Int16Array(0);
    this.scopeFill = 0;
    this.sinceStatus = 0;
    const p = this.player;
    // The chip's registers, for the levels and the notes roll.
    const registers = Array.from({ length: 14 }, (_, r) => (p ? p.register(r) : 0));
    this.port.postMessage({
      type: 'status',
      id: this.id,
      loaded: !!p,
      position: p ? this.positionMs() : 0,
      paused: !!this.paused,
      finished: !!(p && this.finishedSent),
      loop: this.loop,
      lowpass: this.lowpass,
      channels: p ? p.channels : 1,
      registers,
      samples: this.figures.samples,
      quanta: this.figures.quanta,
      underruns: this.figures.underruns,
      underrunAt: this.figures.underrunAt,
      heapBytes: this.engine ? this.engine.heapBytes : 0,
      scope,
    }, [scope.buffer]);
    if (this.tap)
      this.flushTap();
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const channel = out[0];
    this.steadyQuanta = currentFrame === this.lastFrame + channel.length ? this.steadyQuanta + 1 : 0;
    this.lastFrame = currentFrame;
    if (!this.announced)
      this.announceReady();
    const f = this.figures;
    // A render quantum that follows the last one with frames in between was not rendered by
    // us in time: an underrun.
    if (f.lastFrame >= 0 && currentFrame !== f.lastFrame + channel.length) {
      f.underruns++;
      if (f.underrunAt.length < 8)
        f.underrunAt.push([f.quanta, currentFrame - f.lastFrame - channel.length]);
    }
    f.lastFrame = currentFrame;
    f.quanta++;
    const right = out[1] || (this.noRight ||= new Float32Array(channel.length));
    if (this.resampler && this.player) {
      this.resampler.process(channel);
      this.resamplerRight.process(right);
    } else {
      this.pullFloat(channel);
      right.set(this.pendingRight);
    }
    for (let c = 2; c < out.length; c++)
      out[c].set(channel);
    return true;
  }
}

registerProcessor('ym-player', YmPlayerProcessor);
