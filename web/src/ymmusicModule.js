// The JavaScript side of ymmusic.mjs, appended after the compiler's glue (which defines
// createYmMusicCore). Every method is one call of the C interface of ymMusic.h; samples pass
// through unchanged (computeFloat32 only divides them by 32768).

const infoBytes = 28; // YmMusicInfo in wasm32: five text pointers, durationSeconds, durationMs

function isNode() {
  return typeof process === 'object' && typeof process.versions === 'object' &&
    typeof process.versions.node === 'string';
}

function latin1(bytes) {
  let s = '';
  for (const b of bytes)
    s += String.fromCharCode(b);
  return s;
}

// Song texts are 8-bit with no declared character set: the text as it is when it is valid
// UTF-8, else read as Latin-1 (as ymtool shows them).
function decodeText(bytes) {
  let utf8 = '';
  for (let i = 0; i < bytes.length;) {
    const b = bytes[i];
    const more = b < 0x80 ? 0 : (b & 0xe0) === 0xc0 ? 1 : (b & 0xf0) === 0xe0 ? 2 :
      (b & 0xf8) === 0xf0 ? 3 : -1;
    if (more < 0 || i + more >= bytes.length)
      return latin1(bytes);
    let code = more ? b & (0x3f >> more) : b;
    for (let k = 1; k <= more; k++) {
      const c = bytes[i + k];
      if ((c & 0xc0) !== 0x80)
        return latin1(bytes);
      code = (code << 6) | (c & 0x3f);
    }
    const least = [0, 0x80, 0x800, 0x10000][more];
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
      return latin1(bytes);
    utf8 += String.fromCodePoint(code);
    i += more + 1;
  }
  return utf8;
}

class YmMusicSong {
  constructor(engine, handle) {
    this._engine = engine;
    this._handle = handle;
    this._loop = false;
    this._lowpass = true;
    this.finished = false;
  }

  _live() {
    if (!this._handle)
      throw new Error('the music is destroyed');
    return this._handle;
  }

  // Replaces the song with the one in bytes; on failure the music is left empty and the
  // loader's message is thrown.
  load(bytes) {
    const core = this._engine._core;
    const handle = this._live();
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    const block = core._malloc(Math.max(1, data.length));
    if (!block)
      throw new Error('MALLOC Error');
    core.HEAPU8.set(data, block);
    const ok = core._ymMusicLoadMemory(handle, block, data.length);
    core._free(block);
    this.finished = false;
    if (!ok)
      throw new Error(this._engine._text(core._ymMusicGetLastError(handle)));
    core._ymMusicSetLoopMode(handle, this._loop ? 1 : 0);
    core._ymMusicSetLowpassFiler(handle, this._lowpass ? 1 : 0);
    return this;
  }

  get info() {
    const core = this._engine._core;
    const record = this._engine._scratchInfo;
    core._ymMusicGetInfo(this._live(), record);
    const words = new Uint32Array(core.HEAPU8.buffer, record, infoBytes / 4);
    const text = (p) => (p ? this._engine._text(p) : '');
    return {
      title: text(words[0]),
      author: text(words[1]),
      comment: text(words[2]),
      formatName: text(words[3]),
      driverName: text(words[4]),
      durationMs: words[6],
      seekable: core._ymMusicIsSeekable(this._handle) !== 0,
    };
  }

  // The engine's next n samples, in a view of the module's memory valid until the next call.
  _run(n) {
    const core = this._engine._core;
    const handle = this._live();
    const buffer = this._engine._samples(n);
    this.finished = core._ymMusicCompute(handle, buffer, n) === 0;
    return this._engine._sampleView(n);
  }

  // n samples as a new Int16Array, or written into out (an Int16Array of at least n).
  compute(n, out) {
    const samples = this._run(n);
    if (!out)
      return samples.slice();
    out.set(samples);
    return out;
  }

  // The same samples divided by 32768, as a new Float32Array or into out.
  computeFloat32(n, out) {
    const samples = this._run(n);
    const result = out || new Float32Array(n);
    for (let i = 0; i < n; i++)
      result[i] = samples[i] / 32768;
    return result;
  }

  seek(ms) { return this._engine._core._ymMusicSeek(this._live(), ms >>> 0) >>> 0; }
  get position() { return this._engine._core._ymMusicGetPos(this._live()) >>> 0; }
  get loop() { return this._loop; }
  set loop(on) {
    this._loop = !!on;
    this._engine._core._ymMusicSetLoopMode(this._live(), this._loop ? 1 : 0);
  }
  get lowpass() { return this._lowpass; }
  set lowpass(on) {
    this._lowpass = !!on;
    this._engine._core._ymMusicSetLowpassFiler(this._live(), this._lowpass ? 1 : 0);
  }
  play() { this._engine._core._ymMusicPlay(this._live()); }
  pause() { this._engine._core._ymMusicPause(this._live()); }
  stop() { this._engine._core._ymMusicStop(this._live()); }
  restart() {
    this._engine._core._ymMusicRestart(this._live());
    this.finished = false;
  }
  register(r) { return this._engine._core._ymMusicGetRegister(this._live(), r | 0); }

  destroy() {
    if (this._handle)
      this._engine._core._ymMusicDestroy(this._handle);
    this._handle = 0;
  }
}

class YmMusicEngine {
  constructor(core) {
    this._core = core;
    this._scratchInfo = core._malloc(infoBytes);
    this._scratch = 0;
    this._scratchCount = 0;
  }

  // A new music holding the song in bytes; throws Error(load message) when it does not load.
  load(bytes) {
    const music = this.create();
    try {
      return music.load(bytes);
    } catch (e) {
      music.destroy();
      throw e;
    }
  }

  // A new, empty music (silence until a load).
  create() {
    const handle = this._core._ymMusicCreate();
    if (!handle)
      throw new Error('MALLOC Error');
    return new YmMusicSong(this, handle);
  }

  // The rate of the samples compute gives, per second.
  get sampleRate() { return this._core._ymWebSampleRate(); }

  // Bytes of the module's memory: it grows when needed and never shrinks.
  get heapBytes() { return this._core.HEAPU8.length; }

  _text(pointer) {
    const heap = this._core.HEAPU8;
    let end = pointer;
    while (heap[end])
      end++;
    return decodeText(heap.subarray(pointer, end));
  }

  _samples(n) {
    if (n > this._scratchCount) {
      this._core._free(this._scratch);
      this._scratch = this._core._malloc(2 * n);
      this._view = null;
      if (!this._scratch) {
        this._scratchCount = 0;
        throw new Error('MALLOC Error');
      }
      this._scratchCount = n;
    }
    return this._scratch;
  }

  // The first n samples of the scratch buffer, a view kept from call to call (made again when
  // the memory has grown or n changed), so that a steady caller allocates nothing.
  _sampleView(n) {
    const v = this._view;
    if (!v || v.length !== n || v.buffer !== this._core.HEAPU8.buffer)
      this._view = new Int16Array(this._core.HEAPU8.buffer, this._scratch, n);
    return this._view;
  }
}

// The engine: options.wasmBinary (the bytes of ymmusic.wasm) is needed where the module cannot
// fetch it (AudioWorklets); under node the file beside this module is read when it is not given.
export async function createYmMusic(options = {}) {
  let wasmBinary = options.wasmBinary;
  if (!wasmBinary && isNode()) {
    const fs = await import('node:fs');
    wasmBinary = fs.readFileSync(new URL('ymmusic.wasm', import.meta.url));
  }
  const base = options.wasmUrl || (typeof URL === 'function'
    ? new URL('ymmusic.wasm', import.meta.url).href : 'ymmusic.wasm');
  const core = await createYmMusicCore({
    wasmBinary,
    locateFile: () => base,
  });
  return new YmMusicEngine(core);
}
