// The page's end of the audio: an AudioContext with the player's AudioWorklet, which runs the
// engine. Commands go to the worklet as messages; what it reports comes back as events.

// The bytes at url; a failed fetch or an HTTP error status rejects with the reason.
export async function fetchBytes(url) {
  let response;
  try {
    response = await fetch(url);
  } catch (err) {
    throw new Error(`cannot be fetched (${err.message})`);
  }
  if (!response.ok)
    throw new Error(`cannot be fetched (HTTP ${response.status}${response.statusText ? ` ${response.statusText}` : ''})`);
  return response.arrayBuffer();
}
export class YmAudio extends EventTarget {
  // options.sampleRate: a context rate to ask for (the device's otherwise); options.tap: the
  // worklet posts every sample it computes (for tests); options.warmUpSong: an ArrayBuffer of a
  // song the worklet plays silently once, so that the browser has compiled the engine before
  // the first song is heard. The context may start suspended (before any user action): resume
  // it then, and await ready before sending songs.
  static async create(options = {}) {
    const base = new URL('.', import.meta.url);
    const context = new AudioContext(options.sampleRate ? { sampleRate: options.sampleRate } : {});
    let wasmBinary;
    try {
      [wasmBinary] = await Promise.all([
        fetchBytes(new URL('ymmusic.wasm', base)).catch((err) => {
          throw new Error(`ymmusic.wasm ${err.message}`);
        }),
        context.audioWorklet.addModule(new URL('ymWorklet.mjs', base)).catch((err) => {
          throw new Error(`the audio worklet did not load (${err.message || err})`);
        }),
      ]);
    } catch (err) {
      context.close().catch(() => {});
      throw err;
    }
    const node = new AudioWorkletNode(context, 'ym-player', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [2],
      processorOptions: { wasmBinary, tap: !!options.tap, warmUpSong: options.warmUpSong },
    });
    return new YmAudio(context, node);
  }

  constructor(context, node) {
    super();
    this.context = context;
    this.node = node;
    this.processorError = null;
    let failed;
    this.ready = new Promise((resolve, reject) => {
      failed = reject;
      node.port.onmessage = (e) => {
        const msg = e.data;
        if (msg.type === 'ready') {
          this.resampled = msg.resampled;
          this.batchSamples = msg.batchSamples;
          resolve();
        } else if (msg.type === 'fatal') {
          reject(new Error(msg.message));
        }
        this.dispatchEvent(Object.assign(new Event(msg.type), { data: msg }));
      };
    });
    node.onprocessorerror = (e) => {
      this.processorError = e.message || 'processor error';
      failed(new Error('the audio worklet failed'));
      this.dispatchEvent(Object.assign(new Event('processorerror'), { data: e }));
    };
    // The volume: a gain after the worklet, so that the engine's samples stay as they are.
    this.gain = new GainNode(context);
    node.connect(this.gain).connect(context.destination);
  }

  // volume: 0 to 1, heard as even steps (the gain is its square).
  setVolume(volume) {
    this.gain.gain.value = volume * volume;
  }

  send(type, fields = {}) {
    this.node.port.postMessage({ type, ...fields });
  }

  // bytes: an ArrayBuffer of a file, handed over to the worklet, which plays its song index
  // (name: the file's); startMs: where the song starts.
  load(bytes, { id, index = 0, name = '', startMs = 0 }) {
    this.node.port.postMessage({ type: 'load', bytes, id, index, name, startMs }, [bytes]);
  }

  // Performance time (ms) at which the context frame leaves for the device.
  frameToPerformanceTime(frame) {
    const ts = this.context.getOutputTimestamp();
    return ts.performanceTime + (frame / this.context.sampleRate - ts.contextTime) * 1000;
  }
}
