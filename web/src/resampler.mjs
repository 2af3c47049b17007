// Band-limited rate conversion of the engine's 44,100 Hz output to an audio context's rate,
// used only where the two differ.
//
// A windowed-sinc interpolator in polyphase form. The low-pass filter passes up to 90.7 % of the
// lower of the two Nyquist frequencies (20 kHz for 44,100 to 48,000 Hz) and stops from that
// Nyquist frequency on; a Kaiser window with beta 10.06 gives about 100 dB of stopband
// attenuation, so the images (upsampling) and aliases (downsampling) of a tone stay below
// -90 dB. The filter length follows from the transition band (138 taps from 44,100 to 48,000).
// The phases are exact where the rate ratio in lowest terms has at most 4096 steps (every usual
// rate); otherwise the taps are interpolated linearly between 4096 phases.

const stopbandDb = 100;
const kaiserBeta = 0.1102 * (stopbandDb - 8.7);
const passFraction = 20000 / 22050;
const maxPhases = 4096;

function gcd(a, b) {
  while (b) [a, b] = [b, a % b];
  return a;
}

// The zeroth-order modified Bessel function of the first kind, by its series.
function besselI0(x) {
  let sum = 1, term = 1;
  for (let k = 1; k < 50; k++) {
    term *= (x / (2 * k)) ** 2;
    sum += term;
    if (term < sum * 1e-17)
      break;
  }
  return sum;
}

export class Resampler {
  // pull(block) fills the Float32Array block with the next input samples.
  constructor(inRate, outRate, pull, blockSize = 128) {
    this.inRate = inRate;
    this.outRate = outRate;
    this.pull = pull;
    const g = gcd(inRate, outRate);
    this.phases = outRate / g;
    this.step = inRate / g;  // input advance per output sample, in 1/phases of an input sample
    this.exact = this.phases <= maxPhases;
    if (!this.exact) {
      this.phases = maxPhases;
      this.ratio = inRate / outRate;
      this.time = 0;  // the fraction of an input sample, for interpolated phases
    }
    const stop = Math.min(inRate, outRate) / 2;
    const pass = stop * passFraction;
    const cutoff = (pass + stop) / 2 / inRate;         // cycles per input sample
    const transition = (stop - pass) / inRate;
    const length = Math.ceil((stopbandDb - 7.95) / (2.285 * 2 * Math.PI * transition));
    this.half = Math.ceil(length / 2);
    this.taps = 2 * this.half;
    this.coefficients = this._table(cutoff);

    this.block = new Float32Array(blockSize);
    // Input history: buffer[j] is input sample base + j; the time before the start is silence.
    this.buffer = new Float32Array(this.taps + 4 * blockSize);
    this.filled = this.half - 1;
    this.base = -(this.half - 1);
    this.position = 0;  // the input sample of the next output sample
    this.phase = 0;     // and its fraction, in 1/phases
  }

  // One row of taps per phase p: h(k - p / phases) for k = -half + 1 .. half, each row scaled to
  // a gain of exactly 1 at 0 Hz (and, for interpolation, the row of phase 1 after the last).
  _table(cutoff) {
    const rowCount = this.phases + (this.exact ? 0 : 1);
    const rows = new Float32Array(rowCount * this.taps);
    const i0Beta = besselI0(kaiserBeta);
    for (let p = 0; p < rowCount; p++) {
      const row = new Float64Array(this.taps);
      let sum = 0;
      for (let j = 0; j < this.taps; j++) {
        const t = j - this.half + 1 - p / this.phases;
        const x = t / this.half;
        const window = Math.abs(x) >= 1 ? 0 : besselI0(kaiserBeta * Math.sqrt(1 - x * x)) / i0Beta;
        const arg = 2 * Math.PI * cutoff * t;
        const sinc = t === 0 ? 2 * cutoff : Math.sin(arg) / (Math.PI * t);
        row[j] = sinc * window;
        sum += row[j];
      }
      for (let j = 0; j < this.taps; j++)
        rows[p * this.taps + j] = row[j] / sum;
    }
    return rows;
  }

  // Pulls input until sample lastIndex is held, first dropping what no output needs any more.
  _need(lastIndex) {
    while (this.base + this.filled <= lastIndex) {
      if (this.filled + this.block.length > this.buffer.length) {
        const drop = this.position - this.half + 1 - this.base;
        this.buffer.copyWithin(0, drop, this.filled);
        this.filled -= drop;
        this.base += drop;
      }
      this.pull(this.block);
      this.buffer.set(this.block, this.filled);
      this.filled += this.block.length;
    }
  }

  // Fills out (a Float32Array) with the next output samples.
  process(out) {
    if (!this.exact)
      return this._processInterpolated(out);
    const taps = this.taps, c = this.coefficients, buf = this.buffer;
    for (let n = 0; n < out.length; n++) {
      this._need(this.position + this.half);
      const first = this.position - this.half + 1 - this.base;
      const row = this.phase * taps;
      let acc = 0;
      for (let j = 0; j < taps; j++)
        acc += buf[first + j] * c[row + j];
      out[n] = acc;
      this.phase += this.step;
      if (this.phase >= this.phases) {
        this.position += Math.floor(this.phase / this.phases);
        this.phase %= this.phases;
      }
    }
  }

  _processInterpolated(out) {
    const taps = this.taps, c = this.coefficients, buf = this.buffer;
    for (let n = 0; n < out.length; n++) {
      this._need(this.position + this.half);
      const first = this.position - this.half + 1 - this.base;
      const at = this.time * this.phases;
      const p = Math.min(Math.floor(at), this.phases - 1);
      const f = at - p;
      const row = p * taps;
      let acc0 = 0, acc1 = 0;
      for (let j = 0; j < taps; j++) {
        const x = buf[first + j];
        acc0 += x * c[row + j];
        acc1 += x * c[row + taps + j];
      }
      out[n] = acc0 + f * (acc1 - acc0);
      this.time += this.ratio;
      const whole = Math.floor(this.time);
      this.position += whole;
      this.time -= whole;
    }
  }
}
