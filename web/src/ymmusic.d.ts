// Types of ymmusic.mjs: the chip-music engine compiled to WebAssembly.

export interface YmMusicInfo {
  title: string;
  author: string;
  comment: string;
  /** "YM 2", "YM 3", "YM 3b (loop)", "YM 5", "YM 6", "MIX1", "YM-T1" or "YM-T2" */
  formatName: string;
  /** "YM-Chip driver", "Digi-Mix driver" or "Universal Tracker" */
  driverName: string;
  durationMs: number;
  seekable: boolean;
}

/** One music object of the engine, holding one song. */
export interface YmMusic {
  readonly info: YmMusicInfo;
  /** True once a compute call has found the song ended (loop off). */
  readonly finished: boolean;
  /** Milliseconds played; 0 for digi-mix songs and songs that are not seekable. */
  readonly position: number;
  /** At its end the song continues from its loop point (off for a new music). */
  loop: boolean;
  /** The chip's low-pass filter (on for a new music). */
  lowpass: boolean;
  /** Replaces the song; throws Error(load message) and leaves the music empty on failure. */
  load(bytes: Uint8Array | ArrayBuffer): this;
  /** The next n samples, signed 16-bit mono at 44,100 Hz, new or written into out. */
  compute(n: number, out?: Int16Array): Int16Array;
  /** The same samples divided by 32768. */
  computeFloat32(n: number, out?: Float32Array): Float32Array;
  /** Moves to ms; returns the time set (0 when not seekable; digi-mix songs seek but give 0). */
  seek(ms: number): number;
  play(): void;
  pause(): void;
  /** Pauses and rewinds. */
  stop(): void;
  /** Seeks to 0 and clears finished. */
  restart(): void;
  /** The value last written to chip register r (0..13), or -1 for another number. */
  register(r: number): number;
  /** Frees the music and its song; the object is unusable afterwards. */
  destroy(): void;
}

/** A song's description by the song layer (texts in UTF-8 by its one rule). */
export interface YmSongFacts {
  title: string; author: string; comment: string;
  /** The title to show: the file's or member's name where the song has none. */
  displayTitle: string;
  formatName: string; driverName: string; tag: string;
  /** "register frames", "digi-mix" or "tracker" */
  family: string;
  frames: number; frameRate: number; framePeriod: number; loopFrame: number;
  chipClock: number; trackerVoices: number;
  durationMs: number; durationSamples: number; loopStartSample: number;
  seekable: boolean;
  archived: boolean; archiveMethod: string; archiveLevel: number;
  /** The member's path in the archive; empty for a raw song. */
  member: string;
  /** SHA-256 of the song's bytes, in hex. */
  hash: string;
}

/** What a file holds: its songs (a description each, or {member, error}), or its message. */
export interface YmSongFile {
  readonly error: string;
  readonly songs: Array<YmSongFacts | { member: string; error: string }>;
  /** A player of song index; throws Error(load message) when it does not load. */
  play(index?: number): YmSongPlayer;
  /** Frees what the module holds for the file (players made stay valid). */
  free(): void;
}

/** One song playing in time through the song layer: the samples every front gives. */
export interface YmSongPlayer {
  readonly facts: YmSongFacts;
  /** Fills out; returns how many samples there were (fewer only at the end, 0 after it). */
  render(out: Int16Array): number;
  readonly ended: boolean;
  /** The next sample's place, in samples and in milliseconds, from the song's start. */
  readonly position: number;
  readonly positionMs: number;
  /** Moves to the sample (or millisecond); false for a song that does not seek or past its end. */
  seek(sample: number): boolean;
  seekMs(ms: number): boolean;
  /** Loop passes without end (off: the render ends with the song). */
  loop: boolean;
  filter: boolean;
  register(r: number): number;
  destroy(): void;
}

export interface YmMusicEngine {
  /** What the file in bytes holds (name: the file's); refused above inputLimit. */
  read(bytes: Uint8Array | ArrayBuffer, name?: string): YmSongFile;
  /** Whether bytes start as a song or an archive. */
  holdsSong(bytes: Uint8Array | ArrayBuffer): boolean;
  /** One folder's entries by the song layer's rule for what a folder holds, in the order they play. */
  sortFolder(entries: { name: string; folder: boolean }[]): {
    name: string; part: 'song' | 'folder' | 'left'; playlist: boolean; reason: string }[];
  /** The paths the playlist in bytes, found at path, names, each under the playlist's folder. */
  playlistEntries(bytes: Uint8Array | ArrayBuffer, path: string): string[];
  /** What a playlist that takes itself in says. */
  readonly playlistCycleMessage: string;
  /** Throws the song layer's message when an input of size bytes lies above inputLimit. */
  checkSize(size: number): void;
  /** The largest input read or loaded (256 MiB); a larger one throws the song layer's message. */
  readonly inputLimit: number;
  /** A new music holding the song; throws Error(load message) when it does not load. */
  load(bytes: Uint8Array | ArrayBuffer): YmMusic;
  /** A new, empty music (silence until a load). */
  create(): YmMusic;
  /** The rate of the samples compute gives (44,100 a second). */
  readonly sampleRate: number;
  /** Bytes of the module's memory (it grows when needed and never shrinks). */
  readonly heapBytes: number;
}

export interface YmMusicOptions {
  /** The bytes of ymmusic.wasm; needed where the module cannot fetch it (AudioWorklets). */
  wasmBinary?: ArrayBuffer | Uint8Array;
  /** Where to fetch ymmusic.wasm (beside the module by default). */
  wasmUrl?: string;
}

export function createYmMusic(options?: YmMusicOptions): Promise<YmMusicEngine>;
