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

export interface YmMusicEngine {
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
