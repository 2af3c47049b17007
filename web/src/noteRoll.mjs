// The notes roll: what each of the chip's three channels plays, read from its registers, named
// and coloured by the note view (noteView.json, the file ymtool show reads too), drawn as a
// roll that scrolls from right to left.

// The notes of the three channels in registers (the 14 chip registers) at a chip clock of
// clock Hz: [{name, note, level, envelope}] with name '' for a channel whose tone is off, silent
// or has no pitch to give.
export function channelNotes(registers, clock, view) {
  return [0, 1, 2].map((c) => {
    const period = (registers[2 * c] | (registers[2 * c + 1] << 8)) & 0xfff;
    const toneOn = !(registers[7] & (1 << c));
    const envelope = !!(registers[8 + c] & 16);
    const level = envelope ? 15 : registers[8 + c] & 15;
    if (!toneOn || !level || !clock || !period)
      return { name: '', note: NaN, level, envelope };
    const hz = clock / (view.toneDivider * period);
    const pitch = view.referenceNote + 12 * Math.log2(hz / view.referenceHz);
    const note = Math.round(pitch);
    const octave = Math.floor(note / 12) + view.firstOctave;
    return { name: `${view.noteNames[((note % 12) + 12) % 12]}${octave}`, note, level, envelope };
  });
}

// The roll on canvas: notes low..high from bottom to top, a column a status.
export class NoteRoll {
  constructor(canvas, view, low = 24, high = 108) {
    this.canvas = canvas;
    this.view = view;
    this.low = low;
    this.high = high;
    this.clear();
  }

  clear() {
    const g = this.canvas.getContext('2d');
    g.fillStyle = this.view.groundColour;
    g.fillRect(0, 0, this.canvas.width, this.canvas.height);
    g.fillStyle = this.view.gridColour;
    // A line at every C.
    for (let n = this.low; n <= this.high; n += 12)
      g.fillRect(0, Math.round(this.y(n)), this.canvas.width, 1);
  }

  y(note) {
    return (1 - (note - this.low) / (this.high - this.low)) * (this.canvas.height - 4) + 2;
  }

  // Moves the roll left by step pixels and draws notes at its right edge.
  push(notes, step = 3) {
    const { canvas, view } = this;
    const g = canvas.getContext('2d');
    const w = canvas.width;
    g.drawImage(canvas, step, 0, w - step, canvas.height, 0, 0, w - step, canvas.height);
    g.fillStyle = view.groundColour;
    g.fillRect(w - step, 0, step, canvas.height);
    g.fillStyle = view.gridColour;
    for (let n = this.low; n <= this.high; n += 12)
      g.fillRect(w - step, Math.round(this.y(n)), step, 1);
    notes.forEach((n, c) => {
      if (!n.name || n.note < this.low || n.note > this.high)
        return;
      g.globalAlpha = 0.35 + 0.65 * n.level / 15;
      g.fillStyle = n.envelope ? view.envelopeColour : view.channelColours[c];
      g.fillRect(w - step, Math.round(this.y(n.note)) - 2, step, 4);
    });
    g.globalAlpha = 1;
  }
}
