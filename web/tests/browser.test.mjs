// The player page in headless Chromium and Firefox ESR: its AudioWorklet plays exactly the
// native render; the controls, keys and the playlist act; songs open by address; every failure
// says so; it works by keyboard alone, passes axe-core at WCAG 2.1 AA, reloads offline; the
// README's embedding example works. Screenshots land beside the player folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';

import { serve, types } from '../tools/serve.mjs';
import { browserNames, launch, openPage, waitFor } from './browsers.mjs';
import {
  builtinSong, firstDifference, goldenDir, goldenSongs, nativePlay, nativeRender, playerDir, repo, tmp,
  webReference,
} from './support.mjs';

const readme = fs.readFileSync(path.join(repo, 'README.md'), 'utf8');
const example = readme.split('<!-- embed-example -->\n```html\n')[1].split('```')[0];
const golden = (name) => path.join(goldenDir, `${name}.ym`);
const embedSong = golden('ym6-effects');
const axeSource = fs.readFileSync(new URL('../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
const shots = path.dirname(playerDir);

// The player's files again under /nowasm/ (its engine answers 500) and /noworklet/ (its
// worklet throws), for the failure paths.
function brokenCopies() {
  const routes = {};
  for (const f of fs.readdirSync(playerDir)) {
    const file = [types[path.extname(f)] || 'application/octet-stream', fs.readFileSync(path.join(playerDir, f))];
    routes[`/nowasm/${f}`] = f === 'ymmusic.wasm' ? (req, res) => res.writeHead(500).end() : file;
    routes[`/noworklet/${f}`] = f === 'ymWorklet.mjs' ? ['text/javascript', 'throw new Error("broken");'] : file;
  }
  return routes;
}

const server = await serve(playerDir, 0, '127.0.0.1', {
  '/embed.html': ['text/html', example],
  '/song.ym': ['application/octet-stream', fs.readFileSync(embedSong)],
  '/songs/ym6-effects.ym': ['application/octet-stream', fs.readFileSync(embedSong)],
  '/songs/short.ym': ['application/octet-stream', fs.readFileSync(golden('ym3b-loop16'))],
  '/songs/not-a-song.ym': ['application/octet-stream', 'YM5!NotTurbo'],
  '/songs/gone.ym': (req, res) => res.writeHead(404, 'Not Found').end(),
  ...brokenCopies(),
});
const base = `http://127.0.0.1:${server.address().port}`;
after(() => server.close());

// What the page knows: the song, the worklet's last status, its figures and the context.
const state = (page) => page.evaluate(() => {
  const p = window.ymPlayer;
  const s = p.status ? { ...p.status, scope: undefined } : null;
  const text = (id) => document.getElementById(id).textContent;
  return {
    info: p.info,
    status: s,
    message: text('message'),
    announce: text('announce'),
    title: text('title'),
    docTitle: document.title,
    playLabel: document.getElementById('play').getAttribute('aria-label'),
    time: p.sound ? p.sound.context.currentTime : 0,
    rate: p.sound ? p.sound.context.sampleRate : 0,
    batch: p.sound ? p.sound.batchSamples : 0,
    resampled: p.sound ? p.sound.resampled : null,
    processorError: p.sound ? p.sound.processorError : null,
    loop: document.getElementById('loop').checked,
    filter: document.getElementById('filter').checked,
    entries: [...document.querySelectorAll('#playlist button')].map((b) => b.textContent),
    current: document.querySelector('#playlist [aria-current=true]')?.textContent ?? null,
  };
});

const tappedCount = () => window.ymPlayer.tap.reduce((n, b) => n + b.length, 0);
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

// The worklet's first count samples of the song equal the native ones, played as every front
// plays it.
async function assertNativeSamples(page, song, count, what, index = 0) {
  await waitFor(page, (n) => window.ymPlayer.tap.reduce((s, b) => s + b.length, 0) >= n, count, `${what}: output`);
  const want = nativePlay(song, count, index);
  assert.equal(firstDifference(Int16Array.from(await tapped(page, count)), want.samples), -1, what);
}

async function axeViolations(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
  }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

for (const name of browserNames) {
  describe(name, () => {
    let browser;
    const chromium = name === 'chromium';
    // Firefox starts afresh for each test: one whose audio stalled once took the browser down
    // with it for the tests after.
    const fresh = name === 'firefox';
    before(async () => { if (!fresh) browser = await launch(name); });
    after(async () => { if (!fresh) await browser?.close(); });
    beforeEach(async () => { if (fresh) browser = await launch(name); });
    afterEach(async () => { if (fresh) await browser?.close(); });
    const open = (url, size) => openPage(browser, url && base + url, size);

    test('a song through the file input: its texts and title, and worklet output equal to the native render', async () => {
      const page = await open('/?tap=1&rate=44100&nosw');
      await upload(page, builtinSong);
      await waitFor(page, () => window.ymPlayer.info, null, 'the song info');
      const start = await state(page);
      assert.equal(start.title, 'Orchard of Glass');
      assert.equal(start.docTitle, 'Orchard of Glass — The ymmusic developers');
      assert.equal(start.rate, 44100);
      assert.equal(start.resampled, false);
      const body = await page.$eval('main', (m) => m.textContent);
      for (const text of ['The ymmusic developers', 'YM 6 (YM-Chip driver)', '1:16', 'Loops from bar 5.'])
        assert.ok(body.includes(text), text);
      const seconds = 3 * 44100;
      await assertNativeSamples(page, builtinSong, seconds, 'the built-in song');
      // The notes roll's text alternative names what the channels play.
      await waitFor(page, () => /^A [A-G]#?\d · B .+ · C .+$/.test(document.getElementById('notes').textContent),
        null, 'the notes');
      if (chromium)
        await page.screenshot({ path: path.join(shots, 'player-1280x800.png') });
      const end = await state(page);
      assert.ok(end.time - start.time > 2.5, `the context's time moved: ${start.time} to ${end.time}`);
      assert.equal(end.processorError, null);
      assert.equal(end.status.underruns, 0,
        `render quanta missed ([quantum, frames]): ${JSON.stringify(end.status.underrunAt)}`);
      assert.ok(end.status.position >= 2000, `position ${end.status.position}`);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('every kind of song plays in the worklet as the native engine renders it', async () => {
      const page = await open('/?tap=1&rate=44100&nosw');
      for (const song of goldenSongs) {
        await upload(page, golden(song));
        await waitFor(page, (n) => window.ymPlayer.playlist.length === n && window.ymPlayer.info,
          goldenSongs.indexOf(song) + 1, `${song} loaded`);
        await assertNativeSamples(page, golden(song), 22050, song);
      }
      assert.equal((await state(page)).processorError, null);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('at 48,000 Hz the engine runs through the resampler, with its samples unchanged', async () => {
      const page = await open('/?tap=1&rate=48000&nosw');
      await upload(page, embedSong);
      await assertNativeSamples(page, embedSong, 44100, 'resampled');
      const s = await state(page);
      assert.equal(s.rate, 48000);
      assert.equal(s.resampled, true);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('an archive of several songs gives one entry each, named by its member; a dropped folder and playlist read by the folder rule', async () => {
      const text = path.join(tmp, 'readme.txt');
      fs.writeFileSync(text, 'just words\n');
      const archive = path.join(tmp, 'several.lzh');
      execFileSync(webReference, ['archive', archive, 'first.ym', golden('ym6-effects'), 'readme.txt', text,
        'second.ym', golden('mix-signed')]);
      const page = await open('/?tap=1&rate=44100&nosw');
      await upload(page, archive);
      await waitFor(page, () => window.ymPlayer.info, null, 'the first song of the archive');
      assert.deepEqual((await state(page)).entries, ['first.ym', 'second.ym']);
      await page.click('#next');
      await waitFor(page, () => window.ymPlayer.info?.member === 'second.ym' && window.ymPlayer.tap.length, null, 'its second song');
      await assertNativeSamples(page, archive, 20000, 'the second song', 1);
      if (chromium) {
        // A folder and a playlist dropped on the page: the folder's songs, subfolders included,
        // in natural order, its playlist and text left out; the playlist's entries found among
        // the dropped files, a missing one said in the same line.
        const folder = path.join(tmp, 'dropped');
        fs.mkdirSync(path.join(folder, 'inner'), { recursive: true });
        fs.copyFileSync(builtinSong, path.join(folder, 'a.lzh'));
        fs.copyFileSync(golden('ym2-sweep'), path.join(folder, 'inner', 'b.ym'));
        fs.copyFileSync(archive, path.join(folder, 'c.lzh'));
        fs.writeFileSync(path.join(folder, 'list.m3u'), 'a.lzh\n');
        fs.copyFileSync(text, path.join(folder, 'readme.txt'));
        const playlist = path.join(tmp, 'top.m3u');
        fs.writeFileSync(playlist, '# dropped beside the folder\ndropped/inner/b.ym\nmissing.ym\n');
        const box = await (await page.$('main')).boundingBox();
        const cdp = await page.createCDPSession();
        const data = { items: [], files: [folder, playlist], dragOperationsMask: 1 };
        for (const type of ['dragEnter', 'dragOver', 'drop'])
          await cdp.send('Input.dispatchDragEvent', { type, x: box.x + 50, y: box.y + 50, data });
        await waitFor(page, () => window.ymPlayer.info?.title === 'Orchard of Glass', null, 'the dropped song');
        const s = await state(page);
        assert.deepEqual(s.entries.slice(2),
          ['dropped/a.lzh', 'first.ym', 'second.ym', 'dropped/inner/b.ym', 'dropped/inner/b.ym']);
        assert.equal(s.current, 'dropped/a.lzh');
        assert.equal(await page.$eval('#summary', (p) => p.textContent),
          'Left out: dropped/list.m3u (a playlist), dropped/readme.txt (not a song); ' +
          'not among the dropped files: missing.ym (in top.m3u).');
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('seek bar, pause, loop and filter switches, volume and the keys act on the playing song', async () => {
      const page = await open('/?rate=44100&nosw');
      await page.click('#builtin');
      await waitFor(page, () => window.ymPlayer.status?.position > 0, null, 'playing');
      const settled = (cond) => waitFor(page, cond, null, cond.toString(), 5000);
      await page.$eval('#seek', (s) => {
        s.value = '10000';
        s.dispatchEvent(new Event('change'));
      });
      await settled(() => window.ymPlayer.status.position >= 10000);
      // The page's keys, with the focus on no control.
      await page.evaluate(() => document.activeElement.blur());
      for (const [key, cond] of [
        ['l', () => window.ymPlayer.status.loop],
        ['ArrowRight', () => window.ymPlayer.status.position >= 15000],
        ['ArrowLeft', () => window.ymPlayer.status.position < 15000],
        ['ArrowUp', () => window.ymPlayer.status.position >= 70000],
        ['ArrowDown', () => window.ymPlayer.status.position < 15000],
        ['f', () => !window.ymPlayer.status.lowpass],
        [' ', () => window.ymPlayer.status.paused],
      ]) {
        await page.keyboard.press(key);
        await settled(cond);
      }
      const paused = (await state(page)).status.position;
      assert.equal((await state(page)).playLabel, 'Play');
      await new Promise((r) => setTimeout(r, 300));
      assert.equal((await state(page)).status.position, paused, 'paused: the position stays');
      await page.click('#play');
      await waitFor(page, (p) => window.ymPlayer.status.position > p, paused, 'playing again');
      assert.equal((await state(page)).playLabel, 'Pause');
      await page.click('#filter');
      await settled(() => window.ymPlayer.status.lowpass);

      // Stereo: the worklet renders pairs; the voices: all three off, silence; solo, one heard.
      await page.select('#stereo', '1');
      await settled(() => window.ymPlayer.status.channels === 2);
      await page.select('#stereo', '0');
      await settled(() => window.ymPlayer.status.channels === 1);
      for (const v of ['A', 'B', 'C'])
        await page.click(`#voiceList span:nth-child(${'ABC'.indexOf(v) + 1}) input`);
      await settled(() => window.ymPlayer.status.registers && window.ymPlayer.scope.slice(-2000).every((x) => x === 0));
      await page.click('#voiceList span:nth-child(2) button');
      assert.equal(await page.$eval('#voiceList span:nth-child(2) button', (b) => b.getAttribute('aria-pressed')), 'true');
      await settled(() => window.ymPlayer.scope.slice(-2000).some((x) => x !== 0));

      // The volume acts on the output only; it and the stereo choice are there again on the
      // next visit.
      await page.$eval('#volume', (v) => {
        v.value = '35';
        v.dispatchEvent(new Event('input'));
      });
      assert.equal(await page.evaluate(() => window.ymPlayer.sound.gain.gain.value), Math.fround(0.35 * 0.35));
      await page.select('#stereo', '2');
      await page.$eval('#separation', (v) => {
        v.value = '80';
        v.dispatchEvent(new Event('input'));
      });
      await page.reload();
      assert.equal(await page.$eval('#volume', (v) => v.value), '35');
      await waitFor(page, () => document.querySelector('#stereo').value === '2', null, 'the stereo layout remembered');
      assert.equal(await page.$eval('#separation', (v) => v.value), '80');
      await page.$eval('#builtin', (b) => b.click());
      await waitFor(page, () => window.ymPlayer.sound?.gain, null, 'the audio');
      assert.equal(await page.evaluate(() => window.ymPlayer.sound.gain.gain.value), Math.fround(0.35 * 0.35));
      await waitFor(page, () => window.ymPlayer.status?.channels === 2, null, 'stereo from the remembered choice');
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('the playlist: a broken file, the end of the list, next and previous, repeat all', async () => {
      const broken = path.join(tmp, 'broken.ym');
      fs.writeFileSync(broken, 'YM5!NotTurbo');
      const page = await open('/?rate=44100&nosw');
      await upload(page, golden('mix-signed'), golden('ym3b-loop16'), broken);
      await waitFor(page, () => window.ymPlayer.info?.driverName === 'Digi-Mix driver', null, 'the first song');
      // The digi-mix song's time comes from the samples played.
      await waitFor(page, () => window.ymPlayer.status?.position > 200, null, 'digi-mix time');
      // Both songs end, the broken last one says why, and the player stops there and says so,
      // with no title of another song left.
      await waitFor(page, () => document.getElementById('announce').textContent === 'End of the playlist.',
        null, 'the end of the list');
      let s = await state(page);
      assert.equal(s.message, 'broken.ym: Not a valid YM format !');
      assert.equal(await page.$eval('#playlist .failed', (b) => b.textContent), 'broken.ym (failed)');
      assert.equal(s.current, 'broken.ym (failed)');
      assert.equal(s.title, '');
      assert.equal(s.playLabel, 'Play');
      assert.equal(s.docTitle, 'ymmusic player');
      // Play starts the list again; next and previous move in it.
      await page.click('#play');
      await waitFor(page, () => window.ymPlayer.info?.driverName === 'Digi-Mix driver' &&
        !window.ymPlayer.status?.finished, null, 'the list again');
      await page.click('#next');
      await waitFor(page, () => window.ymPlayer.current === 1 && window.ymPlayer.info, null, 'next');
      await page.click('#prev');
      await waitFor(page, () => window.ymPlayer.current === 0 && window.ymPlayer.info, null, 'previous');
      // Repeat all: past the end the list starts again.
      await page.click('#repeat');
      await page.click('#next');
      await waitFor(page, () => window.ymPlayer.current === 1 && window.ymPlayer.info, null, 'the second');
      await waitFor(page, () => window.ymPlayer.current === 0 && window.ymPlayer.info &&
        !window.ymPlayer.status?.finished, null, 'repeat: the first song again');
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('songs by address: one and several, a start time, a 404, a non-song and a bad address', async () => {
      const page = await open(`/?rate=44100&nosw&song=songs/ym6-effects.ym&song=songs/gone.ym&song=${
        encodeURIComponent(`${base}/songs/not-a-song.ym`)}&song=songs/short.ym&song=ftp://x/y.ym#t=0:03`);
      let s = await state(page);
      assert.deepEqual(s.entries, ['ym6-effects.ym', 'gone.ym', 'not-a-song.ym', 'short.ym']);
      assert.equal(s.message, 'ftp://x/y.ym: only http and https addresses are opened');
      assert.equal(s.info, null, 'nothing plays before the first action');
      await page.click('h1');
      await waitFor(page, () => window.ymPlayer.status?.position >= 3000, null, 'playing from 0:03');
      s = await state(page);
      assert.ok(s.status.position < 4500, `started at 0:03, now ${s.status.position}`);
      assert.equal(s.docTitle, 'YM6 effects — gen.py');
      // Its link opens it where it is.
      await page.click('#copyLink');
      await waitFor(page, () => window.ymPlayer.link, null, 'the link');
      const link = new URL(await page.evaluate(() => window.ymPlayer.link));
      assert.deepEqual(link.searchParams.getAll('song'), [`${base}/songs/ym6-effects.ym`]);
      assert.match(link.hash, /^#t=0:0[3-5]$/);
      // The next two fail, each with its reason; the last one plays.
      await page.keyboard.press('n');
      await waitFor(page, () => window.ymPlayer.playlist[window.ymPlayer.current]?.name === 'short.ym' &&
        window.ymPlayer.info, null, 'the last song by address');
      const failed = await page.$$eval('#playlist .failed', (bs) => bs.map((b) => b.textContent));
      assert.deepEqual(failed, ['gone.ym (failed)', 'not-a-song.ym (failed)']);
      assert.equal((await state(page)).message, 'not-a-song.ym: Not a valid YM format !');
      // A 404 alone, shown with its status.
      const one = await open('/?nosw&song=songs/gone.ym');
      await one.keyboard.press('x');
      await waitFor(one, () => document.getElementById('message').textContent, null, 'the 404 message');
      assert.equal((await state(one)).message, 'gone.ym: cannot be fetched (HTTP 404 Not Found)');
      assert.deepEqual([...page.problems, ...one.problems].filter((p) => !/404|Failed to load resource/.test(p)), []);
      await Promise.all([page.close(), one.close()]);
    });

    test('the media session drives the player: play, pause, next, previous and seek', async () => {
      const page = await browser.newPage();
      page.problems = [];
      page.on('pageerror', (e) => page.problems.push(e.message));
      await page.evaluateOnNewDocument(() => {
        window.mediaHandlers = {};
        if (!('mediaSession' in navigator))
          Object.defineProperty(navigator, 'mediaSession', { value: {} });
        navigator.mediaSession.setActionHandler = (action, handler) => { window.mediaHandlers[action] = handler; };
      });
      await page.goto(`${base}/?rate=44100&nosw`);
      await upload(page, embedSong, builtinSong);
      await waitFor(page, () => window.ymPlayer.status?.position > 0, null, 'playing');
      const call = (action, details = {}) => page.evaluate((a, d) => window.mediaHandlers[a]({ action: a, ...d }), action, details);
      const settled = (cond) => waitFor(page, cond, null, cond.toString(), 5000);
      await call('pause');
      await settled(() => window.ymPlayer.status.paused);
      await call('play');
      await settled(() => !window.ymPlayer.status.paused);
      await call('seekto', { seekTime: 4 });
      await settled(() => window.ymPlayer.status.position >= 4000);
      await call('nexttrack');
      await settled(() => window.ymPlayer.info?.title === 'Orchard of Glass');
      if (chromium) {
        const meta = await page.evaluate(() => ({ ...navigator.mediaSession.metadata && {
          title: navigator.mediaSession.metadata.title, artist: navigator.mediaSession.metadata.artist } }));
        assert.deepEqual(meta, { title: 'Orchard of Glass', artist: 'The ymmusic developers' });
      }
      await call('previoustrack');
      await settled(() => window.ymPlayer.info?.title === 'YM6 effects');
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('every failure says so: the engine or its worklet not starting', async () => {
      for (const [folder, message] of [
        ['nowasm', 'The audio could not start: ymmusic.wasm cannot be fetched (HTTP 500'],
        ['noworklet', 'The audio could not start: '],
      ]) {
        const page = await open(`/${folder}/index.html?nosw`);
        await page.click('#builtin');
        await waitFor(page, () => document.getElementById('message').textContent, null, `${folder}: a message`);
        assert.ok((await state(page)).message.startsWith(message), (await state(page)).message);
        await page.click('#play');
        await new Promise((r) => setTimeout(r, 200));
        assert.deepEqual(page.problems.filter((p) => !/500|Failed to load resource|broken/.test(p)), [], folder);
        await page.close();
      }
    });

    test('by keyboard alone: Tab reaches every control in order, Enter and Space work them', async () => {
      const page = await open('/?rate=44100&nosw');
      const focused = () => page.evaluate(() => {
        const e = document.activeElement;
        return e.id || e.textContent;
      });
      const order = [];
      for (let i = 0; i < 13; i++) {
        await page.keyboard.press('Tab');
        order.push(await focused());
      }
      // Copy link is disabled without a song by address.
      assert.deepEqual(order, ['prev', 'play', 'next', 'seek', 'loop', 'repeat', 'shuffle',
        'filter', 'volume', 'stereo', 'separation', 'openButton', 'builtin']);
      // Enter on the built-in song's button plays it; its entry in the playlist is next in order.
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.ymPlayer.status?.position > 0, null, 'playing by Enter');
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.ymPlayer.playlist.length === 2, null, 'a second entry');
      // The second entry plays before the keys go on, so that its loading redraws no list
      // under them.
      await waitFor(page, () => window.ymPlayer.current === 1 && window.ymPlayer.info &&
        window.ymPlayer.status?.position > 0, null, 'the second entry playing');
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'Built-in song');
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'Built-in song');
      // Delete removes the focused entry, whose neighbour takes the focus; Enter plays it.
      await page.keyboard.press('Delete');
      assert.equal((await state(page)).entries.length, 1);
      assert.equal(await focused(), 'Built-in song');
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.ymPlayer.current === 0 && window.ymPlayer.status?.position > 0, null, 'Enter plays the entry');
      // Space on the play button pauses; on a switch it switches.
      await page.focus('#play');
      await page.keyboard.press(' ');
      await waitFor(page, () => window.ymPlayer.status.paused, null, 'paused by Space');
      await page.focus('#loop');
      await page.keyboard.press(' ');
      await waitFor(page, () => window.ymPlayer.status.loop, null, 'loop by Space');
      assert.equal((await state(page)).announce, 'Playing Orchard of Glass — The ymmusic developers');
      if (chromium) {
        // Every control has its name and role in the accessibility tree.
        const tree = await page.accessibility.snapshot({ interestingOnly: false });
        const nodes = [];
        const walk = (n) => { nodes.push(n); (n.children || []).forEach(walk); };
        walk(tree);
        const has = (role, name) => assert.ok(nodes.some((n) => n.role === role && n.name === name), `${role} "${name}"`);
        for (const b of ['Previous song', 'Play', 'Next song', 'Open songs…', 'Built-in song', 'Copy link'])
          has('button', b);
        has('slider', 'Position');
        has('slider', 'Volume');
        has('slider', 'Separation');
        has('combobox', 'Stereo');
        for (const v of ['A', 'B', 'C']) {
          has('checkbox', `Voice ${v}`);
          has('button', `Solo ${v}`);
        }
        for (const c of ['Loop song l', 'Repeat all', 'Shuffle', 'Filter f'])
          has('checkbox', c);
        for (const m of ['A', 'B', 'C'])
          has('meter', `Level of channel ${m}`);
        has('image', 'Notes of channels A, B and C on a scrolling roll');
        has('image', 'Oscilloscope of the output');
        has('list', 'Playlist');
        has('status', '');
        has('alert', '');
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('axe-core finds no WCAG 2.1 AA violation: empty, playing, with an error, at phone size', async () => {
      const page = await open('/?rate=44100&nosw');
      assert.deepEqual(await axeViolations(page), [], 'empty');
      await page.click('#builtin');
      await waitFor(page, () => window.ymPlayer.status?.position > 0, null, 'playing');
      assert.deepEqual(await axeViolations(page), [], 'playing');
      const broken = path.join(tmp, 'bad.ym');
      fs.writeFileSync(broken, 'YM5!NotTurbo');
      await upload(page, broken);
      await waitFor(page, () => document.getElementById('message').textContent, null, 'the error');
      assert.deepEqual(await axeViolations(page), [], 'error');
      await page.setViewport({ width: 390, height: 844 });
      assert.deepEqual(await axeViolations(page), [], 'phone');
      // On a phone every control is a touch target of 44 px or more.
      // (A check box's target is its whole label.)
      const small = await page.$$eval('button, input[type=range], label.switch, label.volume', (all) => all
        .map((e) => ({ id: e.id || e.textContent.trim(), r: e.getBoundingClientRect() }))
        .filter(({ r }) => r.height < 44 || r.width < 44).map(({ id, r }) => `${id} ${r.width}x${r.height}`));
      assert.deepEqual(small, []);
      if (chromium) {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
        await page.screenshot({ path: path.join(shots, 'player-390x844-dark.png'), fullPage: true });
        assert.deepEqual(await axeViolations(page), [], 'dark');
      }
      await page.close();
    });

    test('after one visit the page opens and plays with its server gone', async () => {
      const own = await serve(playerDir, 0, '127.0.0.1');
      const url = `http://127.0.0.1:${own.address().port}/?rate=44100`;
      const page = await openPage(browser, url);
      await waitFor(page, () => navigator.serviceWorker.controller ||
        navigator.serviceWorker.ready.then(() => true), null, 'the service worker');
      await page.reload();
      await waitFor(page, () => navigator.serviceWorker.controller, null, 'the page under its worker');
      await new Promise((resolve) => { own.close(resolve); own.closeAllConnections(); });
      await page.reload();
      assert.equal(await page.title(), 'ymmusic player');
      await page.click('#builtin');
      await waitFor(page, () => window.ymPlayer.status?.position > 0, null, 'playing offline');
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
  });
}
