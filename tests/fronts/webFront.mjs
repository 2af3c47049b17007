// What the web module makes of each file, for tests/fronts/frontsTest.py: under node, the
// module of PLAYER_DIR reads each file as the page does and plays each of its songs to the
// end (loop off, as a new player is), writing OUT_DIR/<n>-<song>.s16. Prints one JSON line
// per file: {error, songs: [{title (the UTF-8 bytes of the page's title, in hex), durationMs,
// samples (the file written)}]}.
//
// Usage: node webFront.mjs PLAYER_DIR OUT_DIR FILE...
import fs from 'node:fs';
import path from 'node:path';

const [playerDir, outDir, ...files] = process.argv.slice(2);
const { createYmMusic } = await import(path.resolve(playerDir, 'ymmusic.mjs'));
const engine = await createYmMusic();

files.forEach((file, n) => {
  const read = engine.read(new Uint8Array(fs.readFileSync(file)), path.basename(file));
  const songs = read.songs.map((facts, index) => {
    if (facts.error)
      return { error: facts.error };
    const player = read.play(index);
    const chunks = [];
    for (;;) {
      const block = new Int16Array(4096);
      const got = player.render(block);
      chunks.push(Buffer.from(block.buffer, 0, 2 * got));
      if (got < block.length)
        break;
    }
    player.destroy();
    const samples = path.join(outDir, `${n}-${index}.s16`);
    fs.writeFileSync(samples, Buffer.concat(chunks));
    return { title: Buffer.from(facts.displayTitle, 'utf8').toString('hex'), durationMs: facts.durationMs, samples };
  });
  read.free();
  process.stdout.write(JSON.stringify({ error: read.error, songs }) + '\n');
});
