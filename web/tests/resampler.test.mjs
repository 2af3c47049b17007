// The resampler the player uses where the audio context does not run at 44,100 Hz: a 1 kHz
// tone (and a 10 kHz one) comes out at the context's rate with every image and alias product
// below -90 dB, at its level, and the same whatever the block sizes.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { playerDir } from './support.mjs';

const { Resampler } = await import(path.join(playerDir, 'resampler.mjs'));

function toneResampler(rate, freq) {
  let k = 0;
  return new Resampler(44100, rate, (block) => {
    for (let i = 0; i < block.length; i++, k++)
      block[i] = 0.5 * Math.sin(2 * Math.PI * freq * k / 44100);
  });
}

// Least-squares fit of a sine and cosine at freq and a constant over the steady part of out:
// the tone's amplitude and the power of everything else relative to it, in dB.
function analyse(out, rate, freq) {
  const skip = Math.floor(rate * 0.05);
  const w = 2 * Math.PI * freq / rate;
  const basis = (t) => [Math.sin(w * t), Math.cos(w * t), 1];
  const m = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]];
  for (let t = skip; t < out.length - skip; t++) {
    const v = basis(t);
    for (let a = 0; a < 3; a++) {
      for (let b = 0; b < 3; b++)
        m[a][b] += v[a] * v[b];
      m[a][3] += v[a] * out[t];
    }
  }
  for (let i = 0; i < 3; i++)
    for (let j = i + 1; j < 3; j++) {
      const f = m[j][i] / m[i][i];
      for (let l = i; l < 4; l++)
        m[j][l] -= f * m[i][l];
    }
  const c = [0, 0, 0];
  for (let i = 2; i >= 0; i--) {
    let s = m[i][3];
    for (let j = i + 1; j < 3; j++)
      s -= m[i][j] * c[j];
    c[i] = s / m[i][i];
  }
  let rest = 0, tone = 0;
  for (let t = skip; t < out.length - skip; t++) {
    const v = basis(t);
    const fit = c[0] * v[0] + c[1] * v[1] + c[2] * v[2];
    rest += (out[t] - fit) ** 2;
    tone += fit * fit;
  }
  return { amplitude: Math.hypot(c[0], c[1]), restDb: 10 * Math.log10(rest / tone) };
}

test('a tone keeps its level and its images and aliases stay below -90 dB', () => {
  // 47,999 Hz has no short rate ratio: its taps are interpolated between phases.
  for (const rate of [48000, 96000, 32000, 22050, 16000, 8000, 47999, 192000]) {
    for (const freq of [1000, 10000]) {
      if (freq > rate * 0.4)
        continue;
      const out = new Float32Array(rate / 2);
      toneResampler(rate, freq).process(out);
      const { amplitude, restDb } = analyse(out, rate, freq);
      assert.ok(restDb < -90, `${freq} Hz to ${rate} Hz: other products at ${restDb.toFixed(1)} dB`);
      assert.ok(Math.abs(20 * Math.log10(amplitude / 0.5)) < 0.01, `${freq} Hz to ${rate} Hz: level`);
    }
  }
});

test('the output does not depend on how it is asked for', () => {
  for (const rate of [48000, 8000, 47999]) {
    const whole = new Float32Array(20000);
    toneResampler(rate, 1000).process(whole);
    const pieces = new Float32Array(20000);
    const r = toneResampler(rate, 1000);
    for (let at = 0, n = 1; at < pieces.length; at += n, n = (n * 7 + 3) % 500 + 1)
      r.process(pieces.subarray(at, Math.min(at + n, pieces.length)));
    assert.deepEqual(pieces, whole, `${rate} Hz`);
  }
});
