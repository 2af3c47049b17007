// Benchmarks of the web player (not a test: it prints figures).
//
//   node web/bench/webBench.mjs     (after the wasm preset and the release build's webReference)
//   YM_BASE_WASM_DIR=OTHER/build/wasm node web/bench/webBench.mjs   (also an older build, side by side)
//
// - The worklet's path as the page runs it: the five-minute song in 128-sample render quanta
//   from the song layer's player (which computes in larger requests), under node; with
//   YM_BASE_WASM_DIR, an older module (whose worklet called compute for each quantum) measured
//   in the same run, rounds taken in turn.
// - The five-minute register-frame song of bench/loadAndPlayBench.cpp, loaded and rendered to
//   its end in requests of 11,025 samples, under node and in headless Chromium: times real time.
// - The size of ymmusic.wasm and ymmusic.mjs, raw and gzipped, and of the page's own code.
// - From the click on a song in the playlist to its first sample leaving the context (the
//   worklet's first frame of the song, placed in time by getOutputTimestamp), first click and
//   later ones. (The page prepares its audio when it opens; headless Chromium lets the context
//   run at once, where a browser would start it at the first click.)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

import { serve } from '../tools/serve.mjs';
import { playerDir, tmp, webReference } from '../tests/support.mjs';

const songFile = path.join(tmp, 'five-minutes.ym');
execFileSync(webReference, ['five-minute-song', songFile]);
const song = fs.readFileSync(songFile);
const seconds = 300;
const rounds = 5;

// The render loop, the same in node and in the page: the best of rounds.
const renderSource = `async (createYmMusic, song, rounds) => {
  const engine = await createYmMusic();
  const out = new Int16Array(11025);
  let best = Infinity;
  for (let r = 0; r < rounds; r++) {
    const t = performance.now();
    const music = engine.load(song);
    for (let done = 0; done < 300 * 44100; done += 11025)
      music.compute(11025, out);
    music.destroy();
    best = Math.min(best, performance.now() - t);
  }
  return best;
}`;

const { createYmMusic } = await import(path.join(playerDir, 'ymmusic.mjs'));
const nodeMs = await eval(renderSource)(createYmMusic, new Uint8Array(song), rounds);

// The worklet's path: quanta of 128 from the layer's player, or (layer false) a compute call
// a quantum.
async function workletPath(dir, layer) {
  const engine = await (await import(path.join(dir, 'ymmusic.mjs'))).createYmMusic();
  const quantum = new Int16Array(128);
  return () => {
    const t = performance.now();
    if (layer) {
      const file = engine.read(new Uint8Array(song));
      const player = file.play(0);
      file.free();
      // As ymWorklet.mjs does: batches of 2,048 from the player, cut into quanta.
      const batch = new Int16Array(2048);
      for (let done = 0; done < seconds * 44100; done += batch.length) {
        player.render(batch);
        for (let at = 0; at < batch.length; at += 128)
          quantum.set(batch.subarray(at, at + 128));
      }
      player.destroy();
    } else {
      const music = engine.load(new Uint8Array(song));
      for (let done = 0; done < seconds * 44100; done += 128)
        music.compute(128, quantum);
      music.destroy();
    }
    return performance.now() - t;
  };
}
const paths = [['this build, through the layer', await workletPath(playerDir, true)],
  ['this build, a call a quantum', await workletPath(playerDir, false)]];
if (process.env.YM_BASE_WASM_DIR)
  paths.push(['base build, a call a quantum', await workletPath(path.resolve(process.env.YM_BASE_WASM_DIR, 'player'), false)]);
const pathMs = paths.map(() => Infinity);
for (let r = 0; r < rounds; r++)
  paths.forEach(([, run], i) => { pathMs[i] = Math.min(pathMs[i], run()); });

const server = await serve(playerDir, 0, '127.0.0.1', {
  '/bench-song.ym': ['application/octet-stream', song],
  '/bench.html': ['text/html', '<!doctype html><title>bench</title>'],
});
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: process.env.YM_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const page = await browser.newPage();
await page.goto(`${base}/bench.html`);
const chromiumMs = await page.evaluate(async (source, rounds) => {
  const { createYmMusic } = await import('./ymmusic.mjs');
  const song = new Uint8Array(await (await fetch('bench-song.ym')).arrayBuffer());
  return (0, eval)(source)(createYmMusic, song, rounds);
}, renderSource, rounds);

// Click to first sample: a playlist of the built-in song, clicked again and again.
await page.goto(`${base}/?rate=44100`);
await page.click('#builtin');
await page.waitForFunction(() => window.ymPlayer.firstSampleMs.length === 1);
for (let i = 2; i <= 10; i++) {
  await new Promise((r) => setTimeout(r, 300));
  await page.click('#playlist li');
  await page.waitForFunction((n) => window.ymPlayer.firstSampleMs.length === n, {}, i);
}
const latency = await page.evaluate(() => ({
  clicks: window.ymPlayer.firstSampleMs,
  outputLatencyMs: window.ymPlayer.sound.context.outputLatency * 1000,
  baseLatencyMs: window.ymPlayer.sound.context.baseLatency * 1000,
}));
await browser.close();
server.close();

const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(playerDir, file)), { level: 9 }).length;
const raw = (file) => fs.statSync(path.join(playerDir, file)).size;
const later = latency.clicks.slice(1).sort((a, b) => a - b);
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;

console.log(`five-minute song, load and render in requests of 11,025 (best of ${rounds}):`);
console.log(`  node      ${nodeMs.toFixed(1)} ms  ${Math.round(seconds * 1000 / nodeMs)}x real time`);
console.log(`  chromium  ${chromiumMs.toFixed(1)} ms  ${Math.round(seconds * 1000 / chromiumMs)}x real time`);
console.log(`the worklet's path, five-minute song in 128-sample quanta under node (best of ${rounds}):`);
paths.forEach(([name], i) => console.log(`  ${name.padEnd(32)} ${pathMs[i].toFixed(1)} ms` +
  (i ? `  (${(pathMs[i] / pathMs[0]).toFixed(2)} times the first)` : '')));
console.log('size:');
for (const f of ['ymmusic.wasm', 'ymmusic.mjs'])
  console.log(`  ${f.padEnd(16)} ${kb(raw(f))} raw, ${kb(gz(f))} gzipped`);
const page_ = ['index.html', 'player.css', 'player.mjs', 'playerAudio.mjs', 'ymWorklet.mjs', 'resampler.mjs'];
console.log(`  page's own code  ${kb(page_.reduce((n, f) => n + raw(f), 0))} raw (${page_.join(', ')})`);
console.log('click on a song to its first sample out (output latency of the context included):');
console.log(`  first click  ${latency.clicks[0].toFixed(1)} ms`);
console.log(`  later clicks: median ${later[later.length >> 1].toFixed(1)} ms, worst ${later[later.length - 1].toFixed(1)} ms`);
console.log(`  (context output latency ${latency.outputLatencyMs.toFixed(1)} ms, base latency ${latency.baseLatencyMs.toFixed(1)} ms)`);
