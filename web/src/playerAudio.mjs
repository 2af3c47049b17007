// The page's end of the audio: an AudioContext with the player's AudioWorklet, which runs the
// engine. Commands go to the worklet as messages; what it reports comes back as events.
export class YmAudio extends EventTarget {
  // options.sampleRate: a context rate to ask for (the device's otherwise); options.tap: the
  // worklet posts every sample it computes (for tests); options.warmUpSong: an ArrayBuffer of a
  // song the worklet plays silently once, so that the browser has compiled the engine before
  // the first song is heard. The context may start suspended (before any user action): resume
  // it then, and await ready before sending songs.
  static async create(options = {}) {
    const base = new URL('.', import.meta.url);
    const context = new AudioContext(options.sampleRate ? { sampleRate: options.sampleRate } : {});
    const [wasmBinary] = await Promise.all([
      fetch(new URL('ymmusic.wasm', base)).then((r) => r.arrayBuffer()),
      context.audioWorklet.addModule(new URL('ymWorklet.mjs', base)),
    ]);
    const node = new AudioWorkletNode(context, 'ym-player', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      processorOptions: { wasmBinary, tap: !!options.tap, warmUpSong: options.warmUpSong },
    });
    return new YmAudio(context, node);
  }

  constructor(context, node) {
    super();
    this.context = context;
    this.node = node;
    this.processorError = null;
    this.ready = new Promise((resolve, reject) => {
      node.port.onmessage = (e) => {
        const msg = e.data;
        if (msg.type === 'ready') {
          this.resampled = msg.resampled;
          resolve();
        } else if (msg.type === 'fatal') {
          reject(new Error(msg.message));
        }
        this.dispatchEvent(Object.assign(new Event(msg.type), { data: msg }));
      };
    });
    node.onprocessorerror = (e) => {
      this.processorError = e.message || 'processor error';
      this.dispatchEvent(Object.assign(new Event('processorerror'), { data: e }));
    };
    node.connect(context.destination);
  }

  send(type, fields = {}) {
    this.node.port.postMessage({ type, ...fields });
  }

  // bytes: an ArrayBuffer, handed over to the worklet.
  load(bytes, id) {
    this.node.port.postMessage({ type: 'load', bytes, id }, [bytes]);
  }

  // Performance time (ms) at which the context frame leaves for the device.
  frameToPerformanceTime(frame) {
    const ts = this.context.getOutputTimestamp();
    return ts.performanceTime + (frame / this.context.sampleRate - ts.contextTime) * 1000;
  }
}
