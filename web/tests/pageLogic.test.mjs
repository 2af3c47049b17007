// The page's logic that needs no browser: what an address asks for and the link back, and the
// play order with repeat and shuffle.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { parseTime, readAddress, songLink } from '../src/pageLink.mjs';
import { channelNotes } from '../src/noteRoll.mjs';
import { PlayOrder } from '../src/playOrder.mjs';

test('times of #t= and the songs of ?song=', () => {
  for (const [text, ms] of [['83', 83000], ['83s', 83000], ['1:23', 83000], ['0:05', 5000],
    ['1:02:03', 3723000], ['1:60', NaN], ['', NaN], ['-1', NaN], ['1:2:3:4', NaN], ['x', NaN]])
    assert.deepEqual(parseTime(text), ms, text);

  const page = 'https://example.org/player/';
  const { songs, startMs } = readAddress(`${page}?song=a.ym&song=${encodeURIComponent('https://cdn.example.net/m/b%20c.lzh')
  }&song=javascript:alert(1)&song=http://[bad#t=2:05`);
  assert.deepEqual(songs, [
    { url: 'https://example.org/player/a.ym', name: 'a.ym' },
    { url: 'https://cdn.example.net/m/b%20c.lzh', name: 'b c.lzh' },
    { text: 'javascript:alert(1)', error: 'only http and https addresses are opened' },
    { text: 'http://[bad', error: 'is not an address' },
  ]);
  assert.equal(startMs, 125000);
  assert.equal(readAddress(`${page}#t=soon`).startMs, 0);

  // The link opens the song where it is, whole seconds, and reads back as it was made.
  const link = songLink(`${page}?song=old.ym&rate=48000#t=9`, 'https://cdn.example.net/m/b%20c.lzh', 83999);
  assert.equal(link, 'https://example.org/player/?song=https%3A%2F%2Fcdn.example.net%2Fm%2Fb%2520c.lzh#t=1:23');
  assert.deepEqual(readAddress(link), { songs: [songs[1]], startMs: 83000 });
  assert.equal(songLink(page, songs[0].url, 999), `${page}?song=${encodeURIComponent(songs[0].url)}`);
});

// A random source that gives the numbers in turn.
const numbers = (...list) => () => list.shift() ?? 0;

test('the play order: in turn, with repeat, shuffled around the song playing, after removals', () => {
  const order = new PlayOrder();
  assert.equal(order.step(-1, 1), -1, 'an empty list has no first');
  order.add(3);
  const walk = (from, step, n) => {
    const seen = [];
    for (let at = from, i = 0; i < n; i++)
      seen.push(at = order.step(at, step));
    return seen;
  };
  assert.deepEqual(walk(-1, 1, 4), [0, 1, 2, -1]);
  assert.deepEqual(walk(2, -1, 3), [1, 0, -1]);
  order.repeat = true;
  assert.deepEqual(walk(1, 1, 4), [2, 0, 1, 2]);
  assert.deepEqual(walk(0, -1, 2), [2, 1]);

  const shuffled = new PlayOrder(numbers(0, 0.99, 0.5));
  shuffled.add(4);
  shuffled.setShuffle(true, 2);
  assert.deepEqual(shuffled.sequence, [2, 3, 1, 0], 'the song playing stays first');
  assert.deepEqual([...shuffled.sequence].sort(), [0, 1, 2, 3]);
  // Entries added while shuffled go after the one playing, never before it.
  shuffled.random = numbers(0, 0.99);
  shuffled.add(2, 1);
  assert.deepEqual(shuffled.sequence, [2, 3, 1, 4, 0, 5]);
  shuffled.remove(3);
  assert.deepEqual(shuffled.sequence, [2, 1, 3, 0, 4]);
  // An archive's songs follow its entry, wherever it is in the order.
  shuffled.expand(1, 2);
  assert.deepEqual(shuffled.sequence, [2 + 2, 1, 2, 3, 3 + 2, 0, 4 + 2]);
  shuffled.setShuffle(false);
  assert.deepEqual(shuffled.sequence, [0, 1, 2, 3, 4, 5, 6]);
});

test('the notes roll names each channel\'s note from its registers by the note view ymtool show reads', () => {
  const view = JSON.parse(fs.readFileSync(new URL('../../data/noteView.json', import.meta.url), 'utf8'));
  // Registers: tone periods of A, B and C, the mixer (bit set: tone off), then the levels.
  const registers = (periods, mixer, levels) => [...periods.flatMap((p) => [p & 255, p >> 8]), 0, mixer, ...levels, 0, 0, 0];
  for (const [periods, mixer, levels, clock, names] of [
    // 2 MHz / (16 x 284) = 440.1 Hz: A4; twice the period an octave down; 4,464 Hz C#8.
    [[284, 568, 28], 0, [15, 8, 1], 2000000, ['A4', 'A3', 'C#8']],
    // 8.18 Hz, note 0, is C-1 at the foot of MIDI's numbering; 62 Hz is B1.
    [[1911, 1911, 252], 0, [15, 15, 15], 250000, ['C-1', 'C-1', 'B1']],
    // The 1.7734 MHz clock of other machines: 439.8 Hz.
    [[252, 252, 252], 0, [15, 15, 15], 1773400, ['A4', 'A4', 'A4']],
    // Tone off (mixer bit), silent, no clock (not a register song): no note; envelope: full.
    [[284, 284, 284], 0b001, [15, 0, 16], 2000000, ['', '', 'A4']],
    [[284, 284, 284], 0, [15, 15, 15], 0, ['', '', '']],
  ])
    assert.deepEqual(channelNotes(registers(periods, mixer, levels), clock, view).map((n) => n.name), names,
      `${periods} at ${clock}`);
  assert.equal(channelNotes(registers([284, 284, 284], 0, [16, 3, 0]), 2000000, view)[0].envelope, true);
});
