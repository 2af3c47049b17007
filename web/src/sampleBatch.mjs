// The engine's samples asked for a batch at a time and handed out in the sizes the audio
// side needs (128-frame render quanta): fewer, larger compute calls cost less than one call a
// quantum. The worklet and the benchmark of its path share it.
export const batchSamples = 1024;

export class SampleBatch {
  constructor(size = batchSamples) {
    this.samples = new Int16Array(size);
    this.empty();
  }

  // Drops what was computed ahead (after a seek, a stop, a load).
  empty() {
    this.at = this.samples.length;
    this.ends = false;
    this.endOut = false;
  }

  // Samples computed and not yet handed out.
  get ahead() {
    return this.samples.length - this.at;
  }

  // Fills out (an Int16Array) with music's next samples. True once, when the batch in which the
  // engine found the song's end has been handed out in full.
  take(music, out) {
    let endNow = false;
    for (let done = 0; done < out.length;) {
      if (this.at === this.samples.length) {
        if (this.ends && !this.endOut)
          endNow = this.endOut = true;
        music.compute(this.samples.length, this.samples);
        this.ends = music.finished;
        this.at = 0;
      }
      const n = Math.min(out.length - done, this.samples.length - this.at);
      out.set(this.samples.subarray(this.at, this.at + n), done);
      this.at += n;
      done += n;
    }
    return endNow;
  }
}
