// The player page in headless Chromium: it loads cleanly, shows a song given through the file
// input, and its AudioWorklet plays exactly the native render; the controls and keys act; a
// broken file shows its message and the next song plays; the README's embedding example works.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { serve } from '../tools/serve.mjs';
import {
  builtinSong, firstDifference, goldenDir, goldenSongs, nativeRender, playerDir, repo, tmp,
} from './support.mjs';

const readme = fs.readFileSync(path.join(repo, 'README.md'), 'utf8');
const example = readme.split('<!-- embed-example -->\n```html\n')[1].split('```')[0];
const embedSong = path.join(goldenDir, 'ym6-effects.ym');
const screenshot = path.join(path.dirname(playerDir), 'player-test.png');

let server, browser, base;

before(async () => {
  server = await serve(playerDir, 0, '127.0.0.1', {
    '/embed.html': ['text/html', example],
    '/song.ym': ['application/octet-stream', fs.readFileSync(embedSong)],
  });
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await puppeteer.launch({
    executablePath: process.env.YM_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page with every console error and uncaught exception collected.
async function openPage(url) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (m) => m.type() === 'error' && page.problems.push(m.text()));
  page.on('pageerror', (e) => page.problems.push(e.message));
  await page.goto(base + url);
  return page;
}

async function waitFor(page, fn, arg, what, timeout = 20000) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
  } catch {
    assert.fail(`timed out waiting for ${what}`);
  }
}

// What the page knows: the song, the worklet's last status, its figures and the context.
const state = (page) => page.evaluate(() => {
  const p = window.ymPlayer;
  const s = p.status ? { ...p.status, scope: undefined } : null;
  return {
    info: p.info,
    status: s,
    message: document.getElementById('message').textContent,
    title: document.getElementById('title').textContent,
    time: p.sound ? p.sound.context.currentTime : 0,
    rate: p.sound ? p.sound.context.sampleRate : 0,
    resampled: p.sound ? p.sound.resampled : null,
    processorError: p.sound ? p.sound.processorError : null,
    tapped: p.tap.reduce((n, b) => n + b.length, 0),
    loop: document.getElementById('loop').checked,
    filter: document.getElementById('filter').checked,
    firstSampleMs: p.firstSampleMs,
  };
});

const tapped = (page, count) => page.evaluate((count) => {
  const all = new Int16Array(window.ymPlayer.tap.reduce((n, b) => n + b.length, 0));
  let at = 0;
  for (const b of window.ymPlayer.tap) {
    all.set(b, at);
    at += b.length;
  }
  return Array.from(all.subarray(0, count));
}, count);

async function upload(page, ...files) {
  const input = await page.$('#open');
  await input.uploadFile(...files);
}

test('a song through the file input: its info, and 5 s of worklet output equal to the native render', async () => {
  const page = await openPage('/?tap=1&rate=44100');
  await upload(page, builtinSong);
  await waitFor(page, () => window.ymPlayer.info, null, 'the song info');
  const start = await state(page);
  assert.equal(start.title, 'Orchard of Glass');
  assert.equal(start.rate, 44100);
  assert.equal(start.resampled, false);
  const body = await page.$eval('main', (m) => m.textContent);
  for (const text of ['The ymmusic developers', 'YM 6 (YM-Chip driver)', '1:16', 'Loops from bar 5.'])
    assert.ok(body.includes(text), text);

  const fiveSeconds = 5 * 44100;
  await waitFor(page, (n) => window.ymPlayer.tap.reduce((s, b) => s + b.length, 0) >= n,
    fiveSeconds, '5 s of output');
  await page.screenshot({ path: screenshot });
  const end = await state(page);
  assert.ok(end.time - start.time > 4.5, `the context's time moved: ${start.time} to ${end.time}`);
  assert.equal(end.processorError, null);
  assert.equal(end.status.underruns, 0,
    `render quanta missed ([quantum, frames]): ${JSON.stringify(end.status.underrunAt)}`);
  assert.ok(end.status.position >= 4000, `position ${end.status.position}`);
  // The worklet computes one render quantum of 128 samples at a time.
  const want = nativeRender(builtinSong, 128, fiveSeconds, { loop: false });
  const got = await tapped(page, fiveSeconds);
  assert.equal(firstDifference(Int16Array.from(got), want.samples), -1);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('every kind of song plays in the worklet as the native engine renders it', async () => {
  const page = await openPage('/?tap=1&rate=44100');
  const half = 22050;
  for (const name of goldenSongs) {
    const song = path.join(goldenDir, `${name}.ym`);
    await upload(page, song);
    await waitFor(page, (n) => window.ymPlayer.info?.title !== undefined &&
      window.ymPlayer.tap.reduce((s, b) => s + b.length, 0) >= n, half, `${name} playing`);
    const want = nativeRender(song, 128, half, { loop: false });
    assert.equal(firstDifference(Int16Array.from(await tapped(page, half)), want.samples), -1, name);
  }
  assert.equal((await state(page)).processorError, null);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('seek bar, pause, loop and filter switches and the keys act on the playing song', async () => {
  const page = await openPage('/?rate=44100');
  await page.click('#builtin');
  await waitFor(page, () => window.ymPlayer.status?.position > 0, null, 'playing');
  const position = async () => (await state(page)).status.position;
  const settled = (cond) => waitFor(page, cond, null, cond.toString(), 5000);

  await page.$eval('#seek', (s) => {
    s.value = '30000';
    s.dispatchEvent(new Event('change'));
  });
  await settled(() => window.ymPlayer.status.position >= 30000);
  await page.keyboard.press('ArrowRight');
  await settled(() => window.ymPlayer.status.position >= 35000);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  await settled(() => window.ymPlayer.status.position < 30000);
  // Up goes to the last millisecond (the song may end there); down plays from a minute before.
  await page.keyboard.press('ArrowUp');
  await settled(() => window.ymPlayer.status.position >= 60000);
  await page.keyboard.press('ArrowDown');
  await settled(() => window.ymPlayer.status.position < 30000 && !window.ymPlayer.status.finished);

  await page.keyboard.press(' ');
  await settled(() => window.ymPlayer.status.paused);
  const paused = await position();
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await position(), paused, 'paused: the position stays');
  await page.click('#play');
  await settled(() => !window.ymPlayer.status.paused);
  await waitFor(page, (p) => window.ymPlayer.status.position > p, paused, 'playing again');

  await page.keyboard.press('l');
  await settled(() => window.ymPlayer.status.loop);
  await page.keyboard.press('f');
  await settled(() => !window.ymPlayer.status.lowpass);
  await page.click('#filter');
  await settled(() => window.ymPlayer.status.lowpass);
  const s = await state(page);
  assert.equal(s.loop, true);
  assert.equal(s.filter, true);

  await upload(page, path.join(goldenDir, 'ym6-effects.ym'), path.join(goldenDir, 'mix-signed.ym'));
  await waitFor(page, () => window.ymPlayer.info?.title === 'YM6 effects', null, 'the opened song');
  await page.keyboard.press('n');
  await waitFor(page, () => window.ymPlayer.info?.driverName === 'Digi-Mix driver', null, 'next');
  // The digi-mix song's time comes from the samples played.
  await waitFor(page, () => window.ymPlayer.status?.position > 200, null, 'digi-mix time');
  await page.keyboard.press('p');
  await waitFor(page, () => window.ymPlayer.info?.title === 'YM6 effects', null, 'previous');
  // A folder dropped on the page: its songs, subfolders included, join the playlist in name
  // order and the first of them plays.
  const folder = path.join(tmp, 'dropped');
  fs.mkdirSync(path.join(folder, 'inner'), { recursive: true });
  fs.copyFileSync(builtinSong, path.join(folder, 'a.lzh'));
  fs.copyFileSync(path.join(goldenDir, 'ym2-sweep.ym'), path.join(folder, 'inner', 'b.ym'));
  const box = await (await page.$('main')).boundingBox();
  const cdp = await page.createCDPSession();
  const data = { items: [], files: [folder], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await cdp.send('Input.dispatchDragEvent', { type, x: box.x + 50, y: box.y + 50, data });
  await waitFor(page, () => window.ymPlayer.info?.title === 'Orchard of Glass', null, 'the dropped song');
  const entries = await page.$$eval('#playlist li', (lis) => lis.map((li) => li.textContent));
  assert.deepEqual(entries.slice(-2), ['dropped/a.lzh', 'dropped/inner/b.ym']);
  assert.equal(await page.$eval('#playlist li.current', (li) => li.textContent), 'dropped/a.lzh');
  assert.equal((await state(page)).processorError, null);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a broken file shows its load message and the next song plays', async () => {
  const broken = path.join(tmp, 'broken.ym');
  fs.writeFileSync(broken, 'YM5!NotTurbo');
  const page = await openPage('/?rate=44100');
  await upload(page, broken, path.join(goldenDir, 'ymt1-3v-interleaved.ym'));
  await waitFor(page, () => window.ymPlayer.info?.formatName === 'YM-T1', null, 'the next song');
  await waitFor(page, () => window.ymPlayer.status?.position > 0, null, 'the next song playing');
  const s = await state(page);
  assert.equal(s.message, 'broken.ym: Not a valid YM format !');
  assert.ok(await page.$eval('#playlist li.failed', (li) => li.textContent === 'broken.ym'));
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('at 48,000 Hz the engine runs through the resampler, with its samples unchanged', async () => {
  const page = await openPage('/?tap=1&rate=48000');
  const song = path.join(goldenDir, 'ym6-effects.ym');
  await upload(page, song);
  await waitFor(page, () => window.ymPlayer.tap.reduce((s, b) => s + b.length, 0) >= 44100,
    null, '1 s of engine output');
  const s = await state(page);
  assert.equal(s.rate, 48000);
  assert.equal(s.resampled, true);
  assert.equal(s.processorError, null);
  // The resampler asks the engine for blocks of 128 samples too.
  const want = nativeRender(song, 128, 44100, { loop: false });
  assert.equal(firstDifference(Int16Array.from(await tapped(page, 44100)), want.samples), -1);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("the README's embedding example plays the song the module renders", async () => {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  // Keep what the example hands to the audio graph.
  await page.evaluateOnNewDocument(() => {
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      const data = this.buffer.getChannelData(0);
      const bytes = new Uint8Array(Int16Array.from(data, (v) => v * 32768).buffer);
      window.started = { length: data.length, rate: this.buffer.sampleRate, bytes: Array.from(bytes) };
      return start.apply(this, args);
    };
  });
  await page.goto(`${base}/embed.html`);
  await page.waitForFunction(() => document.getElementById('play').onclick, { timeout: 10000 });
  await page.click('#play');
  await page.waitForFunction(() => window.started, { timeout: 10000 });
  const started = await page.evaluate(() => window.started);
  const length = Math.ceil(6400 * 44.1);
  assert.equal(started.length, length);
  assert.equal(started.rate, 44100);
  const want = nativeRender(embedSong, length, length, { loop: false });
  const hash = (b) => createHash('sha256').update(b).digest('hex');
  assert.equal(hash(Buffer.from(started.bytes)), hash(Buffer.from(want.samples.buffer)));
  assert.deepEqual(problems, []);
  await page.close();
});
