// ymmusic.mjs under node: the same samples as the native engine, the loader's messages, the
// playback controls, and no memory kept by destroyed or replaced musics.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';

import {
  builtinSong, firstDifference, goldenDir, goldenSongs, moduleRender, nativeMessage, nativePlay,
  nativeRender, playerDir, readS16, repo, tmp, webReference,
} from './support.mjs';

const { createYmMusic } = await import(path.join(playerDir, 'ymmusic.mjs'));
const engine = await createYmMusic();
const golden = (name) => path.join(goldenDir, `${name}.ym`);
const bytesOf = (file) => new Uint8Array(fs.readFileSync(file));

test('every golden song renders as the native engine does, in every request size', () => {
  assert.equal(goldenSongs.length, 8);
  for (const name of goldenSongs) {
    const bytes = bytesOf(golden(name));
    for (const request of [128, 777, 4096, 11025]) {
      const got = moduleRender(engine, bytes, request, 44100);
      const want = nativeRender(golden(name), request, 44100);
      assert.equal(firstDifference(got.samples, want.samples), -1, `${name}, requests of ${request}`);
      assert.equal(got.results, want.results, `${name}, requests of ${request}`);
      if (request === 11025) {
        // The golden renders were made in requests of 11,025 samples.
        assert.equal(firstDifference(got.samples, readS16(path.join(goldenDir, `${name}.s16`))), -1, name);
        assert.equal(got.results, fs.readFileSync(path.join(goldenDir, `${name}.results`), 'latin1').trim());
      }
    }
  }
});

test('the built-in drums of "YM2!" songs, which the module makes when it starts, sound as native', () => {
  const song = path.join(tmp, 'drums.ym');
  execFileSync(webReference, ['drums-song', song]);
  const total = 40 * 6 * 882;
  const got = moduleRender(engine, bytesOf(song), 4096, total, { loop: false });
  const want = nativeRender(song, 4096, total, { loop: false });
  assert.ok(want.samples.some((s) => Math.abs(s) > 1000), 'the drums sound');
  assert.equal(firstDifference(got.samples, want.samples), -1);
});

test('the module, with the song layer and stereo in it, is at most 56 KiB gzipped', () => {
  const wasm = fs.readFileSync(path.join(playerDir, 'ymmusic.wasm'));
  assert.ok(zlib.gzipSync(wasm, { level: 9 }).length <= 56 * 1024);
});

test('info reports the texts, names, duration and seekability of the song', () => {
  const music = engine.load(bytesOf(builtinSong));
  assert.deepEqual(music.info, {
    title: 'Orchard of Glass',
    author: 'The ymmusic developers',
    comment: 'Square lead, SID lead and sync-buzzer bass over arpeggios and envelope drums. Loops from bar 5.',
    formatName: 'YM 6',
    driverName: 'YM-Chip driver',
    durationMs: 76800,
    seekable: true,
  });
  music.destroy();
  for (const [name, formatName, driverName] of [['mix-signed', 'MIX1', 'Digi-Mix driver'],
    ['ymt2-4v', 'YM-T2', 'Universal Tracker']]) {
    const other = engine.load(bytesOf(golden(name)));
    assert.equal(other.info.formatName, formatName);
    assert.equal(other.info.driverName, driverName);
    other.destroy();
  }
});

// Each message of the README's table that a file's bytes can cause (the others need a file
// name, a null block or failing memory), from files made by the project's writers.
const messages = {
  'empty': 'Unknow YM format !',
  'short': 'Unknow YM format !',
  'unknown-tag': 'Unknow YM format !',
  'ym4': 'No more YM4! support. Use YM5! format.',
  'bad-check': 'Not a valid YM format !',
  'cut-header': 'File is truncated !',
  'frame-rate-0': 'Unsupported frame rate !',
  'archive-level': 'LHARC Header must be 0 !',
  'archive-cut': 'LHARC Header is truncated !',
  'archive-header-size': 'LHARC Header size is not valid !',
  'archive-crc': 'LH5 Depacking Error !',
  'archive-too-large': 'File is too large !',
  'archive-above-int32': 'MALLOC Failed !',
  'mix-no-blocks': 'MIX1 song has no blocks !',
  'mix-too-many-blocks': 'MIX1 song has too many blocks !',
  'mix-empty-block': 'MIX1 block is empty !',
  'mix-long-block': 'MIX1 block is too long !',
  'mix-outside': 'MIX1 block lies outside the sample data !',
  'mix-rate': 'MIX1 block replay rate is too low !',
  'tracker-voices': 'Tracker song needs 1 to 8 voices !',
  'tracker-no-frames': 'Tracker song has no frames !',
};

test('a song that does not load throws the loader message, as the native engine gives it', () => {
  const readme = fs.readFileSync(path.join(repo, 'README.md'), 'utf8');
  const dir = path.join(tmp, 'fixtures');
  fs.mkdirSync(dir);
  execFileSync(webReference, ['fixtures', dir]);
  for (const [name, message] of Object.entries(messages)) {
    const file = path.join(dir, `${name}.ym`);
    assert.ok(readme.includes(`| "${message}" |`), `the README's table has "${message}"`);
    assert.equal(nativeMessage(file), message, `native, ${name}`);
    assert.throws(() => engine.load(bytesOf(file)), { message }, name);
    // The same failure in a music that held a song leaves it empty: silence, still going on.
    const music = engine.load(bytesOf(golden('ym6-effects')));
    assert.throws(() => music.load(bytesOf(file)), { message });
    assert.ok(music.compute(1000).every((s) => s === 0), name);
    assert.equal(music.finished, false);
    music.destroy();
  }
});

test('seek moves register-frame and tracker songs; digi-mix songs seek but report 0', () => {
  const music = engine.load(bytesOf(builtinSong));
  assert.equal(music.seek(1000), 1000);
  assert.equal(music.position, 1000);
  music.compute(882);
  assert.equal(music.position, 1020);
  assert.equal(music.seek(76800), 0, 'at the duration: back to 0');
  music.seek(4000);
  assert.equal(music.position, 4000);
  music.compute(882);
  assert.equal(music.position, 4020, 'the next frame step plays frame 200');
  const tracker = engine.load(bytesOf(golden('ymt2-4v')));
  assert.equal(tracker.seek(500), 500);
  assert.equal(tracker.position, 500);
  const mix = engine.load(bytesOf(golden('mix-signed')));
  assert.equal(mix.seek(500), 0);
  assert.equal(mix.position, 0);
  for (const m of [music, tracker, mix])
    m.destroy();
});

test('loop off finishes the song with silence; loop on and restart play on', () => {
  const name = 'ym3b-loop16';
  const bytes = bytesOf(golden(name));
  const durationSamples = engine.load(bytes).info.durationMs * 44.1;
  const total = Math.ceil(durationSamples / 4096 + 2) * 4096;
  for (const loop of [false, true]) {
    const got = moduleRender(engine, bytes, 4096, total, { loop });
    const want = nativeRender(golden(name), 4096, total, { loop });
    assert.equal(firstDifference(got.samples, want.samples), -1, `loop ${loop}`);
    assert.equal(got.results, want.results);
    assert.equal(got.results.endsWith('0'), !loop, `finished with loop ${loop}`);
  }
  const music = engine.load(bytes);
  while (!music.finished)
    music.compute(4096);
  assert.ok(music.compute(500).every((s) => s === 0));
  music.play();
  assert.equal(music.finished, true, 'play does not undo the end');
  music.compute(10);
  assert.equal(music.finished, true);
  music.restart();
  assert.equal(music.finished, false);
  assert.ok(music.compute(4096).some((s) => s !== 0), 'restart plays again');
  music.destroy();
});

test('the filter switch, pause, play and stop reach the engine', () => {
  const name = 'ym6-effects';
  const got = moduleRender(engine, bytesOf(golden(name)), 777, 44100, { lowpass: false });
  const want = nativeRender(golden(name), 777, 44100, { lowpass: false });
  assert.equal(firstDifference(got.samples, want.samples), -1);
  assert.notEqual(firstDifference(got.samples, nativeRender(golden(name), 777, 44100).samples), -1);

  const reference = nativeRender(golden(name), 882, 882 * 20).samples;
  const music = engine.load(bytesOf(golden(name)));
  const first = music.compute(882 * 5);
  music.pause();
  assert.ok(music.compute(3000).every((s) => s === 0), 'paused: silence');
  music.play();
  const rest = music.compute(882 * 5);
  assert.equal(firstDifference(first, reference.subarray(0, 882 * 5)), -1);
  assert.equal(firstDifference(rest, reference.subarray(882 * 5, 882 * 10)), -1, 'resumes where it paused');
  music.stop();
  assert.ok(music.compute(882).every((s) => s === 0), 'stopped: silence');
  assert.equal(music.position, 0);
  const f = music.computeFloat32(882);
  assert.ok(f.every((v) => v === 0));
  music.play();
  const again = music.compute(882);
  const againFloat = engine.load(bytesOf(golden(name)));
  assert.ok(again.some((s) => s !== 0), 'play after stop plays from the first frame');
  const floats = againFloat.computeFloat32(882 * 5);
  assert.ok(floats.every((v, i) => v === reference[i] / 32768), 'computeFloat32 is compute / 32768');
  assert.equal(music.register(14), -1);
  assert.equal(music.register(-1), -1);
  for (let r = 0; r <= 13; r++)
    assert.ok(music.register(r) >= 0 && music.register(r) <= 255);
  music.destroy();
  againFloat.destroy();
  assert.throws(() => music.compute(1), /destroyed/);
  music.destroy();  // twice is harmless
});

test('loading and destroying 10,000 musics leaves the heap as it was', () => {
  const songs = [...goldenSongs.map((n) => bytesOf(golden(n))), bytesOf(builtinSong)];
  const broken = songs[0].slice(0, 6);
  const cycle = (i) => {
    const music = engine.load(songs[i % songs.length]);
    music.compute(100);
    // Replacing the song in the same music, and a failed load, free what they replace.
    music.load(songs[(i + 3) % songs.length]);
    assert.throws(() => music.load(broken));
    music.destroy();
  };
  for (let i = 0; i < 100; i++)
    cycle(i);
  const heap = engine.heapBytes;
  const top = engine._core._sbrk(0);
  for (let i = 0; i < 10000; i++)
    cycle(i);
  assert.equal(engine.heapBytes, heap);
  assert.equal(engine._core._sbrk(0), top, 'the allocator took no more memory');
});

test('songs of many days report their whole length, past what the interface\'s 32-bit milliseconds hold', () => {
  // One block is 35 days (3,024,000 s); 65,535 blocks, the most a song takes, 6,280 years.
  for (const blocks of [2, 65535]) {
    const song = path.join(tmp, `days-${blocks}.ym`);
    execFileSync(webReference, ['days', String(blocks), song]);
    const file = engine.read(bytesOf(song), 'days.ym');
    assert.equal(file.error, '');
    const [facts] = file.songs;
    file.free();
    assert.equal(facts.durationMs, blocks * 3024000000, `${blocks} blocks`);
    assert.equal(facts.durationSamples, blocks * 3024000 * 44100, `${blocks} blocks`);
  }
});

test('what a file holds comes from the song layer: an archive of several songs, each by its member, as the native layer plays it', () => {
  const text = path.join(tmp, 'readme.txt');
  fs.writeFileSync(text, 'just words\n');
  const archive = path.join(tmp, 'several.lzh');
  execFileSync(webReference, ['archive', archive, 'first.ym', golden('ym6-effects'), 'readme.txt', text,
    'second.ym', golden('mix-signed')]);
  const file = engine.read(bytesOf(archive), 'several.lzh');
  assert.equal(file.error, '');
  assert.deepEqual(file.songs.map((s) => [s.member, s.displayTitle, s.family]),
    [['first.ym', 'YM6 effects', 'register frames'], ['second.ym', 'Mix signed', 'digi-mix']]);
  file.songs.forEach((song, index) => {
    const player = file.play(index);
    const got = new Int16Array(Math.min(30000, song.durationSamples));
    assert.equal(player.render(got), got.length);
    assert.equal(player.position, got.length);
    const want = nativePlay(archive, got.length, index);
    assert.equal(firstDifference(got, want.samples), -1, song.member);
    assert.equal(player.facts.displayTitle, want.title);
    // Stereo pairs at 0 % separation are the mono samples twice; no voice heard: silence.
    if (index === 0) {
      player.seek(0);
      player.setStereo(engine.stereoLayouts.indexOf('ABC'), 0);
      assert.equal(player.channels, 2);
      const pairs = new Int16Array(2 * 11025);
      assert.equal(player.render(pairs), 11025);
      assert.equal(firstDifference(pairs.filter((_, i) => i % 2 === 0), want.samples.subarray(0, 11025)), -1);
      assert.equal(firstDifference(pairs.filter((_, i) => i % 2 === 1), want.samples.subarray(0, 11025)), -1);
      // At 70 %, the pairs are those of the native layer in the same layout.
      for (const layout of ['ACB', 'CBA']) {
        player.seek(0);
        player.setStereo(engine.stereoLayouts.indexOf(layout), 70);
        assert.equal(player.render(pairs), 11025);
        const native = nativePlay(archive, 11025, index, [engine.stereoLayouts.indexOf(layout), 70]);
        assert.equal(firstDifference(pairs, native.samples), -1, `${layout} at 70 %`);
      }
      player.setStereo(0, 50);
      player.voiceMask = 0;
      player.seek(0);
      assert.ok(got.subarray(0, player.render(got)).every((v) => v === 0));
      assert.equal(player.voiceCount, 3);
    }
    // A seek lands on the sample asked for.
    assert.equal(player.seek(12345), true);
    assert.equal(player.position, 12345);
    player.destroy();
  });
  file.free();
  for (const [bytes, message] of [[new Uint8Array(0), 'empty file'], [bytesOf(text), 'Unknow YM format !']]) {
    const other = engine.read(bytes, 'x');
    assert.equal(other.error || other.songs[0]?.error, message);
    other.free();
  }
});

test('an input above the layer\'s limit is refused before the module holds any of it', () => {
  const heap = engine.heapBytes;
  const top = engine._core._sbrk(0);
  const huge = new Uint8Array(engine.inputLimit + 1);
  const message = 'larger than the limit of 256 MiB';
  assert.throws(() => engine.read(huge), { message });
  assert.throws(() => engine.load(huge), { message });
  assert.throws(() => engine.holdsSong(huge), { message });
  assert.equal(engine.heapBytes, heap);
  assert.equal(engine._core._sbrk(0), top);
});

test('dropped items by the song layer\'s folder rule: songs in natural order, playlists as ymtool reads them', async () => {
  const { droppedSongs } = await import(path.join(repo, 'web', 'src', 'droppedSongs.mjs'));
  const file = (p, text = '') => ({ name: p.split('/').pop(), path: p, source: async () => new TextEncoder().encode(text) });
  const folder = (p, ...children) => ({ name: p.split('/').pop(), path: p, children });
  const items = [
    folder('d', file('d/song10.ym'), file('d/readme.txt'), file('d/song2.YM'), file('d/.hidden.ym'),
      file('d/in.m3u', 'song2.YM\n'), file('d/nested.m3u', '../top.m3u8\nreadme.txt\n'),
      folder('d/sub', file('d/sub/a.lzh'))),
    file('top.m3u8', '\ufeff# mine\r\n./d/sub/../song10.ym\r\nd/sub\r\nmissing.ym\nd/nested.m3u\n'),
    file('notes.txt'),
    folder('e', file('e/x.txt')),
  ];
  const { songs, summary } = await droppedSongs(engine, items);
  assert.deepEqual(songs.map((s) => s.name), [
    'd/song2.YM', 'd/song10.ym', 'd/sub/a.lzh', // the folder
    'd/song10.ym', 'd/sub/a.lzh', 'd/readme.txt', // the playlist's entries, a text named in one as it stands
    'notes.txt', // a file dropped by itself
  ]);
  assert.equal(summary, 'Left out: d/.hidden.ym (hidden), d/in.m3u (a playlist), d/nested.m3u (a playlist), ' +
    'd/readme.txt (not a song), e/x.txt (not a song); not among the dropped files: missing.ym (in top.m3u8); ' +
    'top.m3u8: the playlist takes itself in; e/: no song in this folder.');
});
