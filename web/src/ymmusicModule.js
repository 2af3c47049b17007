// The JavaScript side of ymmusic.mjs, appended after the compiler's glue (which defines
// createYmMusicCore). A music's methods are calls of the C interface of ymMusic.h; samples pass
// through unchanged (computeFloat32 only divides them by 32768). What a file holds, what a song
// is and playing it in time come from the song layer compiled in (webSongs.cpp): its texts
// arrive as UTF-8 by the layer's rule and its descriptions as JSON, so nothing here knows a
// record layout, a text rule or a time rule.

function isNode() {
  return typeof process === 'object' && typeof process.versions === 'object' &&
    typeof process.versions.node === 'string';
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
    const data = this._engine._checked(bytes);
    const block = this._engine._block(data);
    const ok = core._ymMusicLoadMemory(handle, block, data.length);
    core._free(block);
    this.finished = false;
    this._info = null;
    if (!ok)
      throw new Error(this._engine._text(core._ymMusicGetLastError(handle)));
    this._bytes = data;
    core._ymMusicSetLoopMode(handle, this._loop ? 1 : 0);
    core._ymMusicSetLowpassFiler(handle, this._lowpass ? 1 : 0);
    return this;
  }

  // The song's description by the song layer (its first song, for an archive).
  get info() {
    this._live();
    if (!this._info) {
      const file = this._engine.read(this._bytes);
      const f = file.songs[0] || {};
      file.free();
      this._info = {
        title: f.title ?? '', author: f.author ?? '', comment: f.comment ?? '',
        formatName: f.formatName ?? '', driverName: f.driverName ?? '',
        durationMs: f.durationMs ?? 0, seekable: !!f.seekable,
      };
    }
    return this._info;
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

// What a file holds (engine.read): songs, one description each, and the file's own message.
class YmSongFile {
  constructor(engine, handle) {
    this._engine = engine;
    this._handle = handle;
    const core = engine._core;
    this.error = engine._text(core._ymWebFileError(handle));
    this.songs = [];
    for (let i = 0, n = core._ymWebFileSongCount(handle); i < n; i++)
      this.songs.push(JSON.parse(engine._text(core._ymWebFileSong(handle, i))));
  }

  // A player of song index (see YmSongPlayer); throws Error(load message) when it does not load.
  play(index = 0) {
    const core = this._engine._core;
    const handle = core._ymWebPlaybackCreate();
    if (!core._ymWebPlaybackLoad(handle, this._live(), index)) {
      const message = this._engine._text(core._ymWebPlaybackError(handle));
      core._ymWebPlaybackDestroy(handle);
      throw new Error(message);
    }
    return new YmSongPlayer(this._engine, handle);
  }

  _live() {
    if (!this._handle)
      throw new Error('the file is freed');
    return this._handle;
  }

  free() {
    if (this._handle)
      this._engine._core._ymWebFileFree(this._handle);
    this._handle = 0;
  }
}

// One song playing in time through the song layer: renders in the layer's request sizes (the
// same samples as every other front), positions and seeks to the sample, loops and the end.
class YmSongPlayer {
  constructor(engine, handle) {
    this._engine = engine;
    this._handle = handle;
    this.facts = JSON.parse(engine._text(engine._core._ymWebPlaybackFacts(handle)));
  }

  _live() {
    if (!this._handle)
      throw new Error('the player is destroyed');
    return this._handle;
  }

  // Fills out (an Int16Array) with the next samples (pairs, left first, in stereo: see
  // channels); returns how many samples (pairs) there were, fewer only where the song ends.
  render(out) {
    const core = this._engine._core;
    const channels = this.channels;
    const buffer = this._engine._samples(out.length);
    const n = core._ymWebPlaybackRender(this._live(), buffer, Math.floor(out.length / channels)) >>> 0;
    out.set(this._engine._sampleView(out.length).subarray(0, n * channels));
    return n;
  }

  // Bit v set: voice v sounds (all on at first). voiceCount: the song's voices.
  set voiceMask(mask) { this._engine._core._ymWebPlaybackSetVoiceMask(this._live(), mask >>> 0); }
  get voiceCount() { return this._engine._core._ymWebPlaybackVoiceCount(this._live()); }
  // layout: an index of engine.stereoLayouts (0, mono, at first); separation 0 to 100 %.
  setStereo(layout, separation) { this._engine._core._ymWebPlaybackSetStereo(this._live(), layout, separation); }
  // 2 while a stereo layout is set, else 1.
  get channels() { return this._engine._core._ymWebPlaybackChannels(this._live()); }

  get ended() { return this._engine._core._ymWebPlaybackEnded(this._live()) !== 0; }
  get position() { return this._engine._core._ymWebPlaybackPosition(this._live()); }
  get positionMs() { return this._engine._core._ymWebPlaybackPositionMs(this._live()); }
  // False (and nothing changes) for a song that does not seek or a time at or past its end.
  seek(sample) { return this._engine._core._ymWebPlaybackSeek(this._live(), sample) !== 0; }
  seekMs(ms) { return this._engine._core._ymWebPlaybackSeekMs(this._live(), ms) !== 0; }
  set loop(on) { this._engine._core._ymWebPlaybackSetLoop(this._live(), on ? 1 : 0); }
  set filter(on) { this._engine._core._ymWebPlaybackSetFilter(this._live(), on ? 1 : 0); }
  register(r) { return this._engine._core._ymWebPlaybackRegister(this._live(), r | 0); }

  destroy() {
    if (this._handle)
      this._engine._core._ymWebPlaybackDestroy(this._handle);
    this._handle = 0;
  }
}

class YmMusicEngine {
  constructor(core) {
    this._core = core;
    this._scratch = 0;
    this._scratchCount = 0;
    this.inputLimit = core._ymWebInputLimit();
    this.stereoLayouts = JSON.parse(this._text(core._ymWebStereoLayouts()));
  }

  // What the file in bytes holds (name: the file's, for display titles where a song has none).
  read(bytes, name = '') {
    const core = this._core;
    const data = this._checked(bytes);
    const block = this._block(data);
    const namePointer = this._string(name, block);
    const handle = core._ymWebFileRead(block, data.length, namePointer);
    core._free(block);
    core._free(namePointer);
    return new YmSongFile(this, handle);
  }

  // Whether bytes start as a song or an archive.
  holdsSong(bytes) {
    const data = this._checked(bytes);
    const block = this._block(data);
    const yes = this._core._ymWebHoldsSong(block, data.length) !== 0;
    this._core._free(block);
    return yes;
  }

  // One folder's entries ([{ name, folder }]) by the song layer's rule for what a folder
  // holds, in the order they play: [{ name, part: 'song' | 'folder' | 'left', playlist,
  // reason }], reason saying why an entry is left out (a text is not a song).
  sortFolder(entries) {
    const core = this._core;
    const sizes = entries.map((e) => core.lengthBytesUTF8(e.name) + 2);
    const size = sizes.reduce((a, b) => a + b, 0);
    const block = core._malloc(Math.max(1, size));
    if (!block)
      throw new Error(this._text(core._ymWebOutOfMemoryMessage()));
    let at = block;
    entries.forEach((e, k) => {
      core.stringToUTF8((e.folder ? 'd' : 'f') + e.name, at, sizes[k]);
      at += sizes[k];
    });
    const json = this._text(core._ymWebFolderSort(block, size));
    core._free(block);
    return JSON.parse(json);
  }

  // The paths the playlist in bytes, found at path ('list.m3u', 'sub/list.m3u'), names: each
  // under the playlist's folder, as ymtool reads a playlist.
  playlistEntries(bytes, path) {
    const core = this._core;
    const data = this._checked(bytes);
    const block = this._block(data);
    const pathPointer = this._string(path, block);
    const json = this._text(core._ymWebPlaylistEntries(block, data.length, pathPointer));
    core._free(block);
    core._free(pathPointer);
    return JSON.parse(json);
  }

  // What a playlist that names itself, or a playlist that names it, says.
  get playlistCycleMessage() { return this._text(this._core._ymWebPlaylistCycleMessage()); }

  // Throws the layer's message for an input of size bytes above its limit, so that a caller
  // can refuse a file by its size before reading it.
  checkSize(size) {
    if (size > this.inputLimit)
      throw new Error(this._text(this._core._ymWebInputLimitMessage()));
  }

  // The bytes as a Uint8Array, refused (before anything is held) above the layer's limit.
  _checked(bytes) {
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    this.checkSize(data.length);
    return data;
  }

  // text in UTF-8 in the module's memory (free it), or Error("MALLOC Error") with held freed.
  _string(text, held) {
    const core = this._core;
    const size = core.lengthBytesUTF8(text) + 1;
    const pointer = core._malloc(size);
    if (!pointer) {
      core._free(held);
      throw new Error(this._text(core._ymWebOutOfMemoryMessage()));
    }
    core.stringToUTF8(text, pointer, size);
    return pointer;
  }

  // A copy of data in the module's memory (free it), or Error("MALLOC Error").
  _block(data) {
    const block = this._core._malloc(Math.max(1, data.length));
    if (!block)
      throw new Error(this._text(this._core._ymWebOutOfMemoryMessage()));
    this._core.HEAPU8.set(data, block);
    return block;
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
      throw new Error(this._text(this._core._ymWebOutOfMemoryMessage()));
    return new YmMusicSong(this, handle);
  }

  // The rate of the samples compute gives, per second.
  get sampleRate() { return this._core._ymWebSampleRate(); }

  // Bytes of the module's memory: it grows when needed and never shrinks.
  get heapBytes() { return this._core.HEAPU8.length; }

  // A text of the module's memory, UTF-8 (the layer's texts are, the engine's messages are ASCII).
  _text(pointer) {
    return this._core.UTF8ToString(pointer);
  }

  _samples(n) {
    if (n > this._scratchCount) {
      this._core._free(this._scratch);
      this._scratch = this._core._malloc(2 * n);
      this._view = null;
      if (!this._scratch) {
        this._scratchCount = 0;
        throw new Error(this._text(this._core._ymWebOutOfMemoryMessage()));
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
