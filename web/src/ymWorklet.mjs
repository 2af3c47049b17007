// The audio side of the player: the engine runs here, inside the AudioWorklet, so that nothing
// on the page's thread can stall the sound. The engine's output goes out as it is when the
// context runs at the engine's rate, else through the resampler. Render quanta are cut from
// batches of the engine's samples (sampleBatch.mjs).
//
// Messages in (port): load {bytes, id, startMs}, play, pause, stop, restart, seek {ms}, seekBy {ms},
// loop {on}, lowpass {on}, unload. Messages out: ready, loaded {id, info}, error {id, message},
// started {id, frame} (the context frame of the song's first sample), ended {id} (once its last
// sample went out),
// status {...} about twenty times a second, tap {samples} when processorOptions.tap is set.
import { createYmMusic } from './ymmusic.mjs';
import { Resampler } from './resampler.mjs';
import { SampleBatch, batchSamples } from './sampleBatch.mjs';


class YmPlayerProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const opts = options.processorOptions || {};
    this.tap = !!opts.tap;
    this.music = null;
    this.loaded = false;
    this.ownClock = false;
    this.quantum = new Int16Array(128);
    this.batch = new SampleBatch();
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
      if (sampleRate !== this.rate)
        this.resampler = new Resampler(this.rate, sampleRate, (block) => this.pullFloat(block));
      this.music = engine.create();
      // The browser compiles the engine's functions when they first run: a song played here
      // for a moment has that done before any song is heard (else its first render quantum
      // can come too late).
      if (opts.warmUpSong) {
        const warm = engine.load(new Uint8Array(opts.warmUpSong));
        for (let i = 0; i < 8; i++)
          warm.compute(4096, this.scope.subarray(0, 4096));
        warm.destroy();
      }
      this.announceReady();
    }).catch((err) => this.port.postMessage({ type: 'fatal', message: err.message || String(err) }));
  }


  // Ready once the engine is and the context renders steadily: at its start the browser can
  // skip ahead by a few thousand frames, which must not cut into the first song.
  announceReady() {
    if (this.announced || !this.music || this.steadyQuanta < 8)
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
      if (msg.type === 'load')
        this.pending = msg;
      return;
    }
    const m = this.music;
    switch (msg.type) {
    case 'load':
      this.loadSong(msg);
      break;
    case 'unload':
      this.loaded = false;
      this.batch.empty();
      break;
    case 'play':
      this.resetFigures();
      m.play();
      this.paused = false;
      break;
    case 'pause':
      m.pause();
      this.paused = true;
      break;
    case 'stop':
      m.stop();
      this.paused = true;
      this.batch.empty();
      this.clock = { baseMs: 0, samples: 0 };
      break;
    case 'restart':
      m.restart();
      this.finishedSent = false;
      this.batch.empty();
      this.clock = { baseMs: 0, samples: 0 };
      break;
    case 'seek':
      this.seekTo(msg.ms);
      break;
    case 'seekBy': {
      if (!this.loaded)
        break;
      const last = this.info.durationMs ? this.info.durationMs - 1 : 0;
      this.seekTo(Math.min(Math.max(this.positionMs() + msg.ms, 0), last));
      break;
    }
    case 'loop':
      m.loop = msg.on;
      break;
    case 'lowpass':
      m.lowpass = msg.on;
      break;
    }
    this.sendStatus();
  }

  // Every song gets a music of its own, so that it plays exactly as it does alone (a music
  // carries the frame phase of its last song into the next).
  loadSong(msg) {
    this.id = msg.id;
    const { loop, lowpass } = this.music;
    this.music.destroy();
    this.loaded = false;
    this.batch.empty();
    try {
      this.music = this.engine.load(new Uint8Array(msg.bytes));
    } catch (err) {
      this.music = this.engine.create();
      this.port.postMessage({ type: 'error', id: msg.id, message: err.message });
      return;
    } finally {
      this.music.loop = loop;
      this.music.lowpass = lowpass;
    }
    this.info = this.music.info;
    // The interface reports no position for digi-mix songs: their time is counted here from
    // the samples played, as ymtool does.
    this.ownClock = !this.info.seekable || this.info.driverName === 'Digi-Mix driver';
    this.clock = { baseMs: 0, samples: 0 };
    this.loaded = true;
    this.paused = false;
    this.started = false;
    this.finishedSent = false;
    this.resetFigures();
    if (msg.startMs > 0)
      this.seekTo(Math.min(msg.startMs, Math.max(0, this.info.durationMs - 1)));
    this.port.postMessage({ type: 'loaded', id: msg.id, info: this.info });
  }

  // A seek plays from there, also after the song has ended (restart clears the end, which the
  // engine may have reached in the last request without saying so yet).
  seekTo(ms) {
    if (!this.loaded || !this.info.seekable)
      return;
    this.music.restart();
    this.finishedSent = false;
    this.batch.empty();
    const set = this.music.seek(ms);
    this.clock = { baseMs: ms >= this.info.durationMs ? 0 : this.ownClock ? ms : set, samples: 0 };
  }

  positionMs() {
    if (!this.loaded)
      return 0;
    if (!this.ownClock) {
      // The engine is ahead by the samples of the batch not yet out.
      const ahead = Math.floor(this.batch.ahead * 1000 / this.rate);
      return Math.max(0, this.music.position - ahead);
    }
    const ms = this.clock.baseMs + Math.floor(this.clock.samples * 1000 / this.rate);
    return this.info.durationMs ? ms % this.info.durationMs : 0;
  }

  // The next engine samples (Int16, at the engine's rate) into this.quantum's first n: cut
  // from the batch, which is computed again once used up. Paused, nothing is taken.
  computeSamples(n) {
    const samples = n === this.quantum.length ? this.quantum : this.quantum.subarray(0, n);
    if (!this.loaded || this.paused) {
      samples.fill(0);
      return samples;
    }
    if (this.batch.take(this.music, samples) && !this.finishedSent) {
      this.finishedSent = true;
      this.port.postMessage({ type: 'ended', id: this.id });
    }
    if (!this.finishedSent)
      this.clock.samples += n;
    this.figures.samples += n;
    if (!this.started) {
      this.started = true;
      this.port.postMessage({ type: 'started', id: this.id, frame: currentFrame });
    }
    if (this.tap)
      this.tapSamples(samples);
    this.keepForScope(samples);
    return samples;
  }

  // The next engine samples into block as floats: the resampler's input, or the output itself.
  pullFloat(block) {
    const samples = this.computeSamples(block.length);
    for (let i = 0; i < block.length; i++)
      block[i] = samples[i] / 32768;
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
    const m = this.music;
    const levels = [8, 9, 10].map((r) => (m && this.loaded ? m.register(r) : 0));
    this.port.postMessage({
      type: 'status',
      id: this.id,
      loaded: this.loaded,
      position: this.positionMs(),
      paused: !!this.paused,
      finished: !!(this.loaded && this.finishedSent),
      loop: !!(m && m.loop),
      lowpass: !!(m && m.lowpass),
      levels,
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
    if (this.resampler && this.loaded)
      this.resampler.process(channel);
    else
      this.pullFloat(channel);
    for (let c = 1; c < out.length; c++)
      out[c].set(channel);
    return true;
  }
}

registerProcessor('ym-player', YmPlayerProcessor);
