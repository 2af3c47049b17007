// Where the web tests find the WebAssembly build, the native reference and the test songs, and
// the native renders they compare with.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const playerDir = path.resolve(repo, process.env.YM_WASM_BUILD_DIR || 'build/wasm', 'player');
const nativeDir = path.resolve(repo, process.env.YM_NATIVE_BUILD_DIR || 'build/release');
export const webReference = path.join(nativeDir, 'web', 'webReference');
export const goldenDir = path.join(repo, 'tests', 'data', 'golden');
export const goldenSongs = fs.readdirSync(goldenDir).filter((f) => f.endsWith('.ym'))
  .map((f) => f.slice(0, -3)).sort();
export const builtinSong = path.join(repo, 'data', 'embeddedSong.lzh');

export const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'ymweb-'));
process.on('exit', () => fs.rmSync(tmp, { recursive: true, force: true }));

// The native render of a song file: total samples in requests of request samples, as
// {samples: Int16Array, results: '1101…'}.
export function nativeRender(song, request, total, { loop = true, lowpass = true } = {}) {
  const out = path.join(tmp, `render-${path.basename(song)}-${request}-${total}-${+loop}${+lowpass}.s16`);
  const results = execFileSync(webReference,
    ['render', song, String(request), String(total), loop ? '1' : '0', lowpass ? '1' : '0', out],
    { encoding: 'latin1' }).trim();
  return { samples: readS16(out), results };
}

// Song index of a file as every front plays it (through the song layer), its first total
// samples: {samples, title}.
// Song index of the file as the native song layer plays it: total samples (pairs of them in a
// stereo layout, with stereo = [layout, separation]).
export function nativePlay(song, total, index = 0, stereo = []) {
  const out = path.join(tmp, `play-${path.basename(song)}-${index}-${total}-${stereo.join('-')}.s16`);
  const title = execFileSync(webReference, ['play', song, String(index), String(total), out, ...stereo.map(String)],
    { encoding: 'utf8' }).replace(/\n$/, '');
  return { samples: readS16(out), title };
}

export function nativeMessage(song) {
  return execFileSync(webReference, ['message', song], { encoding: 'latin1' }).replace(/\n$/, '');
}

export function readS16(file) {
  const b = fs.readFileSync(file);
  return new Int16Array(b.buffer.slice(b.byteOffset, b.byteOffset + b.length));
}

// The same render through the module: a fresh music, loop and filter as given.
export function moduleRender(engine, bytes, request, total, { loop = true, lowpass = true } = {}) {
  const music = engine.load(bytes);
  music.loop = loop;
  music.lowpass = lowpass;
  const samples = new Int16Array(total);
  let results = '';
  for (let done = 0; done < total; done += request) {
    const n = Math.min(request, total - done);
    samples.set(music.compute(n), done);
    results += music.finished ? '0' : '1';
  }
  music.destroy();
  return { samples, results };
}

// The index of the first sample where a and b differ, or -1.
export function firstDifference(a, b) {
  if (a.length !== b.length)
    return Math.min(a.length, b.length);
  for (let i = 0; i < a.length; i++)
    if (a[i] !== b[i])
      return i;
  return -1;
}
