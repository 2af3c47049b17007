// The player page: a playlist of opened or dropped songs, the controls and keys of ymtool play,
// the song's texts, channel levels and an oscilloscope. The engine itself runs in the audio
// worklet (ymWorklet.mjs); this side only sends commands and draws what it reports.
//
// Page parameters: ?rate=N asks for an audio context of N Hz (the device's rate otherwise);
// ?tap=1 has the worklet hand every sample it computes to window.ymPlayer.tap (for tests).
import { YmAudio } from './playerAudio.mjs';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);

function timeText(ms) {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

class Player {
  constructor() {
    this.playlist = [];       // {name, bytes: () => Promise<ArrayBuffer>, failed}
    this.current = -1;
    this.loadId = 0;
    this.info = null;
    this.status = null;
    this.seeking = false;
    this.scope = new Float32Array(4096);
    this.tap = [];
    this.firstSampleMs = [];  // click to first sample out, per song started
  }

  // The audio context, its worklet and the engine are made when the page opens; browsers let
  // the context run from the first user action on, which resumes it.
  prepare() {
    if (!this.prepared) {
      const rate = Number(params.get('rate')) || undefined;
      this.prepared = fetch('embeddedSong.lzh').then((r) => r.arrayBuffer()).then((warmUpSong) =>
        YmAudio.create({ sampleRate: rate, tap: params.has('tap'), warmUpSong }));
      this.prepared.catch((err) => this.showMessage(`Audio could not start: ${err.message}`));
    }
    return this.prepared;
  }

  async audio() {
    const audio = await this.prepare();
    if (audio.context.state === 'suspended')
      audio.context.resume();
    await audio.ready;
    if (!this.sound)
      this.connect(audio);
    return audio;
  }

  connect(audio) {
    this.sound = audio;
    audio.addEventListener('loaded', (e) => this.onLoaded(e.data));
    audio.addEventListener('error', (e) => this.onLoadError(e.data));
    audio.addEventListener('ended', (e) => e.data.id === this.loadId && this.next(true));
    audio.addEventListener('status', (e) => this.onStatus(e.data));
    audio.addEventListener('started', (e) => {
      if (e.data.id === this.loadId && this.clickTime !== undefined)
        this.firstSampleMs.push(audio.frameToPerformanceTime(e.data.frame) - this.clickTime);
    });
    audio.addEventListener('tap', (e) => e.data.id === this.loadId && this.tap.push(e.data.samples));
    audio.addEventListener('processorerror', () => this.showMessage('The audio worklet failed.'));
    audio.send('loop', { on: $('loop').checked });
    audio.send('lowpass', { on: $('filter').checked });
  }

  add(entries, playFirst) {
    const first = this.playlist.length;
    this.playlist.push(...entries);
    this.drawPlaylist();
    if (playFirst && entries.length)
      this.playIndex(first);
  }

  // keepMessage: the playlist moves on past a file that failed, whose message stays shown.
  async playIndex(index, clickTime = performance.now(), keepMessage = false) {
    if (index < 0 || index >= this.playlist.length)
      return;
    if (!keepMessage)
      this.showMessage('');
    this.clickTime = clickTime;
    this.current = index;
    const id = ++this.loadId;
    this.tap = [];
    this.drawPlaylist();
    const audio = await this.audio();
    let bytes;
    try {
      bytes = await this.playlist[index].bytes();
    } catch (err) {
      this.onLoadError({ id, message: `cannot be read (${err.message})` });
      return;
    }
    if (id === this.loadId)
      audio.load(bytes, id);
  }

  onLoaded(msg) {
    if (msg.id !== this.loadId)
      return;
    this.info = msg.info;
    this.playlist[this.current].failed = false;
    const i = msg.info;
    $('title').textContent = i.title;
    $('author').textContent = i.author;
    $('comment').textContent = i.comment;
    $('format').textContent = `${i.formatName} (${i.driverName})`;
    $('duration').textContent = timeText(i.durationMs);
    $('seek').max = String(Math.max(0, i.durationMs - 1));
    $('seek').disabled = !i.seekable;
    $('play').textContent = 'Pause';
    this.drawPlaylist();
  }

  // A song that does not load: its message on the page, and the playlist goes on.
  onLoadError(msg) {
    if (msg.id !== this.loadId)
      return;
    const entry = this.playlist[this.current];
    entry.failed = true;
    this.drawPlaylist();
    this.showMessage(`${entry.name}: ${msg.message}`);
    if (!this.next(false, true))
      this.info = null;
  }

  onStatus(s) {
    if (s.id !== this.loadId)
      return;
    this.status = s;
    const duration = this.info ? this.info.durationMs : 0;
    $('time').textContent = `${timeText(s.position)} / ${timeText(duration)}`;
    if (!this.seeking)
      $('seek').value = String(s.position);
    const meters = [$('levelA'), $('levelB'), $('levelC')];
    // A channel that follows the envelope (bit 4) is shown at full level.
    s.levels.forEach((v, c) => { meters[c].value = v & 16 ? 15 : v & 15; });
    $('play').textContent = s.paused || !s.loaded ? 'Play' : 'Pause';
    this.pushScope(s.scope);
  }

  pushScope(samples) {
    const keep = this.scope.length - samples.length;
    if (keep > 0)
      this.scope.copyWithin(0, samples.length);
    const from = Math.max(0, samples.length - this.scope.length);
    for (let i = from; i < samples.length; i++)
      this.scope[Math.max(0, keep) + i - from] = samples[i] / 32768;
    this.drawScope();
  }

  drawScope() {
    const canvas = $('scope');
    const g = canvas.getContext('2d');
    const w = canvas.width, h = canvas.height;
    g.fillStyle = '#111';
    g.fillRect(0, 0, w, h);
    g.strokeStyle = '#7fdc7f';
    g.beginPath();
    // Quiet passages are drawn larger, up to eight times.
    let peak = 1 / 8;
    for (const v of this.scope)
      peak = Math.max(peak, Math.abs(v));
    for (let x = 0; x < w; x++) {
      const y = h / 2 - this.scope[Math.floor(x * this.scope.length / w)] / peak * (h / 2.2);
      if (x)
        g.lineTo(x, y);
      else
        g.moveTo(x, y);
    }
    g.stroke();
  }

  drawPlaylist() {
    const list = $('playlist');
    list.replaceChildren(...this.playlist.map((entry, i) => {
      const li = document.createElement('li');
      li.textContent = entry.name;
      li.classList.toggle('current', i === this.current);
      li.classList.toggle('failed', !!entry.failed);
      li.onclick = (e) => this.playIndex(i, e.timeStamp);
      return li;
    }));
  }

  showMessage(text) {
    $('message').textContent = text;
  }

  // Moves to the next song; at the end of the list after a song ended, stays. False when
  // there is none.
  next(ended, keepMessage = false) {
    if (this.current + 1 >= this.playlist.length) {
      if (!ended)
        this.current = -1;
      return false;
    }
    this.playIndex(this.current + 1, performance.now(), keepMessage);
    return true;
  }

  previous() {
    this.playIndex(Math.max(0, this.current - 1));
  }

  async command(type, fields) {
    const audio = await this.audio();
    audio.send(type, fields);
  }

  togglePause() {
    if (!this.status || !this.status.loaded) {
      if (this.current < 0 && this.playlist.length)
        this.playIndex(0);
      return;
    }
    this.command(this.status.paused ? 'play' : 'pause');
  }

  setLoop(on) {
    $('loop').checked = on;
    this.command('loop', { on });
  }

  setFilter(on) {
    $('filter').checked = on;
    this.command('lowpass', { on });
  }
}

function fileEntry(file) {
  return { name: file.webkitRelativePath || file.name, bytes: () => file.arrayBuffer() };
}

// Every file of a dropped item, folders walked in name order.
async function droppedFiles(entry, path = '') {
  if (entry.isFile)
    return [await new Promise((resolve, reject) => entry.file(resolve, reject))]
      .map((f) => ({ name: path + f.name, bytes: () => f.arrayBuffer() }));
  const reader = entry.createReader();
  const children = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (!batch.length)
      break;
    children.push(...batch);
  }
  children.sort((a, b) => a.name.localeCompare(b.name));
  const files = [];
  for (const child of children)
    files.push(...await droppedFiles(child, `${path}${entry.name}/`));
  return files;
}

const player = new Player();
window.ymPlayer = player;

$('open').addEventListener('change', (e) => {
  player.add([...e.target.files].map(fileEntry), true);
  e.target.value = '';
});
$('builtin').addEventListener('click', () => {
  player.add([{ name: 'Built-in song', bytes: () => fetch('embeddedSong.lzh').then((r) => r.arrayBuffer()) }], true);
});
$('play').addEventListener('click', () => player.togglePause());
$('next').addEventListener('click', () => player.next(false));
$('prev').addEventListener('click', () => player.previous());
$('loop').addEventListener('change', (e) => player.setLoop(e.target.checked));
$('filter').addEventListener('change', (e) => player.setFilter(e.target.checked));
const seek = $('seek');
seek.addEventListener('input', () => { player.seeking = true; });
seek.addEventListener('change', () => {
  player.seeking = false;
  player.command('seek', { ms: Number(seek.value) });
});

document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.metaKey || e.altKey)
    return;
  const steps = { ArrowLeft: -5000, ArrowRight: 5000, ArrowDown: -60000, ArrowUp: 60000 };
  if (e.key in steps) {
    player.command('seekBy', { ms: steps[e.key] });
  } else if (e.key === ' ') {
    player.togglePause();
  } else if (e.key === 'l') {
    player.setLoop(!$('loop').checked);
  } else if (e.key === 'f') {
    player.setFilter(!$('filter').checked);
  } else if (e.key === 'n') {
    player.next(false);
  } else if (e.key === 'p') {
    player.previous();
  } else {
    return;
  }
  e.preventDefault();
});

// A focused button would also take the space as a click when it is released.
document.addEventListener('keyup', (e) => {
  if (e.key === ' ')
    e.preventDefault();
});

document.addEventListener('dragover', (e) => {
  e.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', async (e) => {
  e.preventDefault();
  document.body.classList.remove('dragging');
  const entries = [...e.dataTransfer.items].map((item) => item.webkitGetAsEntry()).filter(Boolean);
  // Files handed over without entries (by a script) come as plain files.
  const files = entries.length ? [] : [...e.dataTransfer.files].map(fileEntry);
  for (const entry of entries)
    files.push(...await droppedFiles(entry));
  player.add(files, true);
});

player.drawScope();
player.prepare();
