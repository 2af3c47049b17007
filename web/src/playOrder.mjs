// The order the playlist plays in: the list's own, or a shuffled one, with or without repeat.
// It knows entries by index only; the page keeps the entries themselves.
export class PlayOrder {
  // random: () => a number in [0, 1), Math.random unless a test gives its own.
  constructor(random = Math.random) {
    this.random = random;
    this.count = 0;
    this.shuffle = false;
    this.repeat = false;
    this.sequence = [];
  }

  // count more entries at the end of the list; shuffled, they go to random places after at.
  add(count, at = -1) {
    const added = Array.from({ length: count }, (_, i) => this.count + i);
    this.count += count;
    if (!this.shuffle) {
      this.sequence.push(...added);
      return;
    }
    const after = this.sequence.indexOf(at) + 1;
    for (const index of added) {
      const place = after + Math.floor(this.random() * (this.sequence.length - after + 1));
      this.sequence.splice(place, 0, index);
    }
  }

  // Entry index became extra + 1 entries (an archive's songs): the new ones follow it in turn.
  expand(index, extra) {
    this.count += extra;
    const added = Array.from({ length: extra }, (_, i) => index + 1 + i);
    const shifted = this.sequence.map((i) => (i > index ? i + extra : i));
    const at = shifted.indexOf(index) + 1;
    shifted.splice(at, 0, ...added);
    this.sequence = shifted;
  }

  remove(index) {
    this.count--;
    this.sequence = this.sequence.filter((i) => i !== index).map((i) => (i > index ? i - 1 : i));
  }

  // Shuffling keeps at (the entry playing) first and mixes the others behind it.
  setShuffle(on, at = -1) {
    this.shuffle = on;
    const all = Array.from({ length: this.count }, (_, i) => i);
    if (!on) {
      this.sequence = all;
      return;
    }
    const rest = all.filter((i) => i !== at);
    for (let i = rest.length - 1; i > 0; i--) {
      const j = Math.floor(this.random() * (i + 1));
      [rest[i], rest[j]] = [rest[j], rest[i]];
    }
    this.sequence = at >= 0 && at < this.count ? [at, ...rest] : rest;
  }

  first() {
    return this.sequence.length ? this.sequence[0] : -1;
  }

  // The entry after (step 1) or before (step -1) at; -1 past the end unless repeat is on.
  // From no entry (at -1) forward is the first.
  step(at, step) {
    const n = this.sequence.length;
    const place = this.sequence.indexOf(at);
    if (place < 0)
      return step > 0 ? this.first() : -1;
    const to = place + step;
    if (to >= 0 && to < n)
      return this.sequence[to];
    return this.repeat && n ? this.sequence[(to + n) % n] : -1;
  }
}
