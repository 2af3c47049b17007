// The player page: a playlist of opened, dropped or linked songs, the controls and keys of
// ymtool play, the song's texts, channel levels and an oscilloscope. The engine itself runs in
// the audio worklet (ymWorklet.mjs); this side only sends commands and draws what it reports.
//
// Page parameters: ?song=URL (repeatable) opens songs by address, #t=1:23 starts the first
// there; ?rate=N asks for an audio context of N Hz (the device's rate otherwise); ?tap=1 has
// the worklet hand every sample it computes to window.ymPlayer.tap (for tests).
import { readAddress, songLink, timeText } from './pageLink.mjs';
import { NoteRoll, channelNotes } from './noteRoll.mjs';
import { droppedSongs } from './droppedSongs.mjs';
import { PlayOrder } from './playOrder.mjs';
import { YmAudio, fetchBytes } from './playerAudio.mjs';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const pageTitle = document.title;
const volumeKey = 'ymmusic-player-volume';
const stereoKey = 'ymmusic-player-stereo';

class Player {
  constructor() {
    // {name, source: () => Promise<ArrayBuffer>, url?, failed}; once read, also bytes (the
    // whole file), index (its song) and fileName.
    this.playlist = [];
    this.order = new PlayOrder();
    this.current = -1;
    this.loadId = 0;
    this.info = null;
    this.status = null;
    this.ended = false;
    this.seeking = false;
    this.startMs = 0;         // where the next song loaded starts (from #t=)
    this.scope = new Float32Array(4096);
    this.tap = [];
    this.firstSampleMs = [];  // click to first sample out, per song started
    this.link = '';
    this.muted = new Set();   // voices switched off
    this.solo = -1;           // the one voice heard alone, or -1
  }

  // The page's own engine, which reads files (what they hold, which songs) before they play.
  reader() {
    if (!this.readerReady)
      this.readerReady = Promise.all([import('./ymmusic.mjs'), fetchBytes('ymmusic.wasm')])
        .then(([m, wasmBinary]) => m.createYmMusic({ wasmBinary }));
    return this.readerReady;
  }

  // Reads entry index once: an archive of several songs becomes one entry per song, named by
  // its member, in its place. Throws the file's message.
  async readEntry(index) {
    const entry = this.playlist[index];
    if (entry.bytes)
      return;
    const bytes = await entry.source();
    const file = (await this.reader()).read(new Uint8Array(bytes), entry.name);
    const { error, songs } = file;
    file.free();
    if (error)
      throw new Error(error);
    const entries = songs.map((song, k) => ({ ...entry, bytes, index: k, fileName: entry.name,
      name: songs.length > 1 ? song.member : entry.name }));
    this.playlist.splice(index, 1, ...entries);
    this.order.expand(index, entries.length - 1);
    if (this.current > index)
      this.current += entries.length - 1;
    this.drawPlaylist();
  }

  // Files opened or dropped join the list read (archives shown by their songs at once).
  async addFiles(entries, playFirst) {
    const first = this.playlist.length;
    this.add(entries, false);
    for (let i = this.playlist.length - 1; i >= first; i--) {
      try {
        await this.readEntry(i);
      } catch {
        // its message comes when it is played
      }
    }
    if (playFirst && this.playlist.length > first)
      this.playIndex(first);
  }

  // The audio context, its worklet and the engine are made when the page opens; browsers let
  // the context run from the first user action on, which resumes it.
  prepare() {
    if (!this.prepared) {
      const rate = Number(params.get('rate')) || undefined;
      this.prepared = fetchBytes('embeddedSong.lzh').then((warmUpSong) =>
        YmAudio.create({ sampleRate: rate, tap: params.has('tap'), warmUpSong }));
      this.prepared.then((audio) => this.connect(audio),
        (err) => this.showMessage(`The audio could not start: ${err.message}`));
    }
    return this.prepared;
  }

  // The audio, resumed and ready; a failure to start shows its message (again) and rejects.
  async audio() {
    const audio = await this.prepare().catch((err) => {
      this.showMessage(`The audio could not start: ${err.message}`);
      throw err;
    });
    if (audio.context.state === 'suspended')
      audio.context.resume().catch(() => {});
    await audio.ready.catch((err) => {
      this.showMessage(`The audio could not start: ${err.message}`);
      throw err;
    });
    return audio;
  }

  connect(audio) {
    this.sound = audio;
    audio.setVolume(Number($('volume').value) / 100);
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
    audio.ready.catch((err) => this.showMessage(`The audio could not start: ${err.message}`));
    audio.send('loop', { on: $('loop').checked });
    audio.send('lowpass', { on: $('filter').checked });
    audio.send('stereo', this.stereoChoice());
  }

  add(entries, playFirst) {
    const first = this.playlist.length;
    this.playlist.push(...entries);
    this.order.add(entries.length, this.current);
    this.drawPlaylist();
    if (playFirst && entries.length)
      this.playIndex(first);
  }

  remove(index) {
    this.playlist.splice(index, 1);
    this.order.remove(index);
    if (index === this.current) {
      this.current = -1;
      this.unload();
    } else if (index < this.current) {
      this.current--;
    }
    this.drawPlaylist();
  }

  // keepMessage: the playlist moves on past a file that failed, whose message stays shown.
  async playIndex(index, clickTime = performance.now(), keepMessage = false) {
    if (index < 0 || index >= this.playlist.length)
      return;
    if (!keepMessage)
      this.showMessage('');
    this.clickTime = clickTime;
    this.current = index;
    this.ended = false;
    const id = ++this.loadId;
    this.status = null;
    this.tap = [];
    this.drawPlaylist();
    let audio;
    try {
      audio = await this.audio();
    } catch {
      return;  // its message is shown
    }
    try {
      await this.readEntry(index);
    } catch (err) {
      this.onLoadError({ id, message: err.message });
      return;
    }
    if (id === this.loadId) {
      const entry = this.playlist[index];
      audio.load(entry.bytes.slice(0), { id, index: entry.index, name: entry.fileName, startMs: this.startMs });
      this.startMs = 0;
      this.drawPlaylist();
    }
  }

  onLoaded(msg) {
    if (msg.id !== this.loadId)
      return;
    const i = msg.info;
    this.info = i;
    this.playlist[this.current].failed = false;
    this.showInfo(i);
    this.announce(`Playing ${this.titleLine(i)}`);
    document.title = this.titleLine(i);
    this.setMediaSession(i);
    this.drawVoices(i);
    this.drawPlaylist();
  }

  // A switch and a solo button for each voice of the song: A, B, C, or the tracker's.
  drawVoices(i) {
    const count = i ? i.voiceCount : 0;
    $('voices').hidden = count < 2;
    const names = i && i.family === 'register frames' ? ['A', 'B', 'C'] : [];
    $('voiceList').replaceChildren(...Array.from({ length: count }, (_, v) => {
      const name = names[v] || String(v + 1);
      const box = document.createElement('label');
      box.className = 'switch';
      const on = document.createElement('input');
      on.type = 'checkbox';
      on.checked = !this.muted.has(v);
      on.onchange = () => {
        if (on.checked)
          this.muted.delete(v);
        else
          this.muted.add(v);
        this.sendVoices();
      };
      const hidden = document.createElement('span');
      hidden.className = 'visually-hidden';
      hidden.textContent = 'Voice ';
      box.append(on, ' ', hidden, name);
      const solo = document.createElement('button');
      solo.type = 'button';
      solo.textContent = `Solo ${name}`;
      solo.setAttribute('aria-pressed', String(this.solo === v));
      solo.onclick = () => {
        this.solo = this.solo === v ? -1 : v;
        this.drawVoices(this.info);
        this.sendVoices();
      };
      const span = document.createElement('span');
      span.className = 'voice';
      span.append(box, solo);
      return span;
    }));
  }

  sendVoices() {
    let mask = 0xff;
    for (const v of this.muted)
      mask &= ~(1 << v);
    this.command('voices', { mask: this.solo >= 0 ? 1 << this.solo : mask });
  }

  stereoChoice() {
    return { layout: Number($('stereo').value), separation: Number($('separation').value) };
  }

  setStereo() {
    this.command('stereo', this.stereoChoice());
    try {
      localStorage.setItem(stereoKey, JSON.stringify(this.stereoChoice()));
    } catch {
      // storage refused: the choice holds for this visit
    }
  }

  titleLine(i) {
    return i.author ? `${i.displayTitle} — ${i.author}` : i.displayTitle;
  }

  showInfo(i) {
    $('title').textContent = i ? i.displayTitle : '';
    $('author').textContent = i ? i.author : '';
    $('comment').textContent = i ? i.comment : '';
    $('format').textContent = i ? `${i.formatName} (${i.driverName})` : '';
    $('duration').textContent = i ? timeText(i.durationMs) : '';
    $('nowTitle').textContent = i ? i.displayTitle : 'No song';
    $('nowAuthor').textContent = i ? i.author : '';
    $('seek').max = String(i ? Math.max(0, i.durationMs - 1) : 0);
    $('seek').disabled = !i || !i.seekable;
    $('copyLink').disabled = !(i && this.playlist[this.current]?.url);
    this.showTime(0);
  }

  showTime(ms) {
    const duration = this.info ? this.info.durationMs : 0;
    $('time').textContent = `${timeText(ms)} / ${timeText(duration)}`;
    $('seek').setAttribute('aria-valuetext', `${timeText(ms)} of ${timeText(duration)}`);
    if (!this.seeking)
      $('seek').value = String(ms);
  }

  // A song that does not load: its message on the page, and the playlist goes on.
  onLoadError(msg) {
    if (msg.id !== this.loadId)
      return;
    const entry = this.playlist[this.current];
    entry.failed = true;
    this.drawPlaylist();
    this.showMessage(`${entry.name}: ${msg.message}`);
    this.unload();
    this.next(true, true);
  }

  unload() {
    this.info = null;
    this.showInfo(null);
    document.title = pageTitle;
    this.scope.fill(0);
    this.drawScope();
    this.roll?.clear();
    this.drawVoices(null);
    $('notes').textContent = 'A – · B – · C –';
    this.sound?.send('unload');
  }

  onStatus(s) {
    if (s.id !== this.loadId)
      return;
    this.status = s;
    this.showTime(s.position);
    const meters = [$('levelA'), $('levelB'), $('levelC')];
    // A channel that follows the envelope (bit 4) is shown at full level.
    s.registers.slice(8, 11).forEach((v, c) => { meters[c].value = v & 16 ? 15 : v & 15; });
    const playing = s.loaded && !s.paused && !s.finished;
    $('play').classList.toggle('playing', playing);
    $('play').setAttribute('aria-label', playing ? 'Pause' : 'Play');
    this.updateMediaPosition(s, playing);
    this.pushScope(s.scope);
    this.pushNotes(s.registers);
  }

  // The notes roll and its text, once the note view is there.
  pushNotes(registers) {
    if (!this.roll || !this.info)
      return;
    if (!this.info.chipClock) {
      $('notes').textContent = `No notes to show for a ${this.info.family} song.`;
      return;
    }
    const notes = channelNotes(registers, this.info.chipClock, this.roll.view);
    this.roll.push(notes);
    $('notes').textContent = notes.map((n, c) => `${'ABC'[c]} ${n.name || '–'}`).join(' · ');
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
    g.fillStyle = '#1b1b1b';
    g.fillRect(0, 0, w, h);
    g.strokeStyle = '#e8e8e8';
    g.lineWidth = 1.5;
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
    const focused = list.contains(document.activeElement)
      ? [...list.querySelectorAll('button')].indexOf(document.activeElement) : -1;
    list.replaceChildren(...this.playlist.map((entry, i) => {
      const li = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = entry.name;
      if (entry.failed) {
        button.classList.add('failed');
        const note = document.createElement('span');
        note.className = 'visually-hidden';
        note.textContent = ' (failed)';
        button.append(note);
      }
      if (i === this.current)
        button.setAttribute('aria-current', 'true');
      button.onclick = (e) => this.playIndex(i, e.timeStamp);
      button.onkeydown = (e) => {
        if (e.key !== 'Delete' && e.key !== 'Backspace')
          return;
        e.preventDefault();
        e.stopPropagation();
        this.remove(i);
        const rest = list.querySelectorAll('button');
        rest[Math.min(i, rest.length - 1)]?.focus();
        this.announce(`Removed ${entry.name}`);
      };
      li.append(button);
      return li;
    }));
    if (focused >= 0)
      list.querySelectorAll('button')[Math.min(focused, this.playlist.length - 1)]?.focus();
  }

  showMessage(text) {
    $('message').textContent = text;
  }

  announce(text) {
    $('announce').textContent = text;
  }

  // Moves to the next song (auto: the last one ended or failed); past the end of the list
  // (without repeat) the player stops and says so.
  next(auto = false, keepMessage = false) {
    let to = this.order.step(this.current, 1);
    // Repeating a list whose every entry fails would go round for ever.
    if (auto && to >= 0 && this.playlist.every((e) => e.failed))
      to = -1;
    if (to < 0) {
      this.endOfList();
      return false;
    }
    this.playIndex(to, performance.now(), keepMessage);
    return true;
  }

  previous() {
    const to = this.order.step(this.current, -1);
    this.playIndex(to >= 0 ? to : this.current);
  }

  endOfList() {
    this.ended = true;
    this.announce('End of the playlist.');
    document.title = pageTitle;
    this.sound?.send('stop');
    if ('mediaSession' in navigator)
      navigator.mediaSession.playbackState = 'none';
  }

  async command(type, fields) {
    try {
      const audio = await this.audio();
      audio.send(type, fields);
    } catch {
      // its message is shown
    }
  }

  togglePause() {
    const s = this.status;
    if (this.ended || this.current < 0 || !s || !s.loaded || s.finished) {
      if (this.ended || this.current < 0)
        this.playIndex(this.ended || this.current < 0 ? this.order.first() : this.current);
      return;
    }
    this.command(s.paused ? 'play' : 'pause');
  }

  setPaused(paused) {
    if (this.status?.loaded && !this.ended && this.status.paused !== paused)
      this.command(paused ? 'pause' : 'play');
    else if (!paused && (this.ended || this.current < 0))
      this.togglePause();
  }

  setLoop(on) {
    $('loop').checked = on;
    this.command('loop', { on });
  }

  setFilter(on) {
    $('filter').checked = on;
    this.command('lowpass', { on });
  }

  setVolume(percent) {
    $('volume').value = String(percent);
    this.sound?.setVolume(percent / 100);
    try {
      localStorage.setItem(volumeKey, String(percent));
    } catch {
      // storage refused: the volume holds for this visit
    }
  }

  seekTo(ms) {
    this.command('seek', { ms: Math.max(0, Math.round(ms)) });
  }

  // The address that opens the song playing (one that came by address) where it is now.
  async copyLink() {
    const entry = this.playlist[this.current];
    if (!entry?.url)
      return;
    this.link = songLink(location.href, entry.url, this.status?.position || 0);
    try {
      await navigator.clipboard.writeText(this.link);
      this.announce(`Link copied: ${this.link}`);
    } catch {
      this.announce(`Link: ${this.link}`);
    }
  }

  setMediaSession(i) {
    if (!('mediaSession' in navigator))
      return;
    if (typeof MediaMetadata === 'function')
      navigator.mediaSession.metadata = new MediaMetadata({ title: i.displayTitle, artist: i.author });
  }

  updateMediaPosition(s, playing) {
    if (!('mediaSession' in navigator) || !this.info)
      return;
    navigator.mediaSession.playbackState = playing ? 'playing' : 'paused';
    const duration = this.info.durationMs / 1000;
    if (duration > 0 && navigator.mediaSession.setPositionState) {
      try {
        navigator.mediaSession.setPositionState({
          duration, playbackRate: 1, position: Math.min(s.position / 1000, duration) });
      } catch {
        // a browser that refuses the state still plays
      }
    }
  }
}

// A file is refused by its size, before it is read, when the song layer would refuse it.
async function readFile(file) {
  (await player.reader()).checkSize(file.size);
  return file.arrayBuffer();
}

// An opened file as the folder rule reads it: its path among the files chosen with it.
function fileEntry(file) {
  const path = file.webkitRelativePath || file.name;
  return { name: file.name, path, source: () => readFile(file) };
}

function addressEntry({ url, name }) {
  return { name, url, source: () => fetchBytes(url) };
}

// A dropped item as the folder rule reads it: a file, or a folder with its children.
async function droppedItem(entry, path = '') {
  const at = path + entry.name;
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    return { name: entry.name, path: at, source: () => readFile(file) };
  }
  const reader = entry.createReader();
  const children = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (!batch.length)
      break;
    children.push(...batch);
  }
  return { name: entry.name, path: at, children: await Promise.all(children.map((c) => droppedItem(c, `${at}/`))) };
}

// Opened or dropped items join the list by the folder rule, with its one line of what was
// left out.
async function addItems(items) {
  try {
    const { songs, summary } = await droppedSongs(await player.reader(), items);
    $('summary').textContent = summary;
    player.addFiles(songs, true);
  } catch (err) {
    player.showMessage(`The files could not be read: ${err.message}`);
  }
}

const player = new Player();
window.ymPlayer = player;

const stored = Number(localStorage.getItem(volumeKey) ?? NaN);
if (stored >= 0 && stored <= 100)
  $('volume').value = String(stored);

$('openButton').addEventListener('click', () => $('open').click());
$('open').addEventListener('change', (e) => {
  addItems([...e.target.files].map(fileEntry));
  e.target.value = '';
});
$('builtin').addEventListener('click', () => {
  player.add([{ name: 'Built-in song', source: () => fetchBytes('embeddedSong.lzh') }], true);
});
$('play').addEventListener('click', () => player.togglePause());
$('next').addEventListener('click', () => player.next());
$('prev').addEventListener('click', () => player.previous());
$('loop').addEventListener('change', (e) => player.setLoop(e.target.checked));
$('filter').addEventListener('change', (e) => player.setFilter(e.target.checked));
$('repeat').addEventListener('change', (e) => { player.order.repeat = e.target.checked; });
$('shuffle').addEventListener('change', (e) => player.order.setShuffle(e.target.checked, player.current));
$('volume').addEventListener('input', (e) => player.setVolume(Number(e.target.value)));
$('copyLink').addEventListener('click', () => player.copyLink());
$('stereo').addEventListener('change', () => player.setStereo());
$('separation').addEventListener('input', () => player.setStereo());
player.reader().then((engine) => {
  $('stereo').replaceChildren(...engine.stereoLayouts.map((name, i) => new Option(name, String(i))));
  let chosen = null;
  try {
    chosen = JSON.parse(localStorage.getItem(stereoKey) ?? 'null');
  } catch {
    // nothing remembered, or not readable: the defaults stay
  }
  if (chosen && chosen.layout >= 0 && chosen.layout < engine.stereoLayouts.length &&
      chosen.separation >= 0 && chosen.separation <= 100) {
    $('stereo').value = String(chosen.layout);
    $('separation').value = String(chosen.separation);
    // The worklet may have started before the engine said which layouts there are.
    player.prepare().then((audio) => audio.send('stereo', player.stereoChoice()), () => {});
  }
}).catch(() => {});
const seek = $('seek');
seek.addEventListener('input', () => { player.seeking = true; });
seek.addEventListener('change', () => {
  player.seeking = false;
  player.seekTo(Number(seek.value));
});

if ('mediaSession' in navigator) {
  const actions = {
    play: () => player.setPaused(false),
    pause: () => player.setPaused(true),
    nexttrack: () => player.next(),
    previoustrack: () => player.previous(),
    seekto: (d) => player.seekTo(d.seekTime * 1000),
    seekbackward: (d) => player.command('seekBy', { ms: -1000 * (d.seekOffset || 5) }),
    seekforward: (d) => player.command('seekBy', { ms: 1000 * (d.seekOffset || 5) }),
  };
  for (const [action, handler] of Object.entries(actions)) {
    try {
      navigator.mediaSession.setActionHandler(action, handler);
    } catch {
      // an action this browser does not know
    }
  }
}

// The page's keys act where the focus is on no control that takes the same key itself.
function takesKey(target, key) {
  if (!(target instanceof Element))
    return false;
  const tag = target.tagName;
  if (tag === 'INPUT' && target.type === 'range')
    return key.startsWith('Arrow') || key === ' ' || key === 'Home' || key === 'End';
  if (tag === 'INPUT' || tag === 'BUTTON' || tag === 'SUMMARY' || tag === 'A')
    return key === ' ' || key === 'Enter';
  return tag === 'TEXTAREA' || tag === 'SELECT';
}

document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.metaKey || e.altKey || takesKey(e.target, e.key))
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
    player.next();
  } else if (e.key === 'p') {
    player.previous();
  } else {
    return;
  }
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
  const files = [...e.dataTransfer.files];
  let items;
  try {
    items = entries.length ? await Promise.all(entries.map((entry) => droppedItem(entry))) : files.map(fileEntry);
  } catch (err) {
    player.showMessage(`The dropped files could not be read: ${err.message}`);
    return;
  }
  addItems(items);
});

// Songs by address join the playlist at once and play from the first action on the page
// (browsers let sound start only then), unless that action starts something itself.
const address = readAddress(location.href);
for (const bad of address.songs.filter((s) => s.error))
  player.showMessage(`${bad.text}: ${bad.error}`);
const linked = address.songs.filter((s) => !s.error).map(addressEntry);
if (linked.length) {
  player.startMs = address.startMs;
  player.add(linked, false);
  player.announce(`${linked.length === 1 ? linked[0].name : `${linked.length} songs`}: press Play or any key.`);
  const start = (e) => {
    document.removeEventListener('pointerdown', start, true);
    document.removeEventListener('keydown', start, true);
    if (player.current < 0 && !(e.target instanceof Element && e.target.closest('button, input, label')))
      player.playIndex(player.order.first());
  };
  document.addEventListener('pointerdown', start, true);
  document.addEventListener('keydown', start, true);
}

player.drawScope();
fetchBytes('noteView.json').then((bytes) => {
  const view = JSON.parse(new TextDecoder().decode(bytes));
  player.roll = new NoteRoll($('roll'), view);
  ['levelA', 'levelB', 'levelC'].forEach((id, c) => {
    $(id).parentElement.querySelector('.swatch').style.background = view.channelColours[c];
  });
}).catch((err) => player.showMessage(`The notes roll could not start: ${err.message}`));
player.prepare().catch(() => {});
if ('serviceWorker' in navigator && !params.has('nosw'))
  navigator.serviceWorker.register('serviceWorker.js').catch(() => {});
