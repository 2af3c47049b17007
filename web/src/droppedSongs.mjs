// The songs of files and folders dropped on (or opened in) the page, read as ymtool reads its
// arguments, by the song layer's rule (reader: the module): a folder gives its songs,
// subfolders walked, in the order they play; a playlist gives its entries found among the
// dropped items (a file, a folder or another playlist); any other file is a song as it
// stands, its loader saying what is wrong. What was left out, what a playlist names that was
// not dropped and a folder without a song are summed up in one line.
//
// items: the dropped tree, each { name, path, source } for a file (source() gives its bytes)
// or { name, path, children } for a folder; paths are relative to the drop ("dropped/a.ym").
export async function droppedSongs(reader, items) {
  const byPath = new Map();
  const index = (node) => {
    byPath.set(node.path, node);
    node.children?.forEach(index);
  };
  items.forEach(index);
  const songs = [], left = [], missing = [], problems = [];
  const walk = (folder) => {
    const named = new Map(folder.children.map((c) => [c.name, c]));
    for (const item of reader.sortFolder(folder.children.map((c) => ({ name: c.name, folder: !!c.children })))) {
      const child = named.get(item.name);
      if (item.part === 'folder')
        walk(child);
      else if (item.part === 'song')
        songs.push(child);
      else
        left.push(`${child.path} (${item.reason})`);
    }
  };
  const add = async (node, open) => {
    if (node.children) {
      const before = songs.length;
      walk(node);
      if (songs.length === before)
        problems.push(`${node.path}/: no song in this folder`);
    } else if (reader.sortFolder([{ name: node.name, folder: false }])[0].playlist) {
      if (open.includes(node.path)) {
        problems.push(`${node.path}: ${reader.playlistCycleMessage}`);
        return;
      }
      for (const entry of reader.playlistEntries(new Uint8Array(await node.source()), node.path)) {
        const found = byPath.get(entry);
        if (found)
          await add(found, [...open, node.path]);
        else
          missing.push(`${entry} (in ${node.path})`);
      }
    } else {
      songs.push(node);
    }
  };
  for (const item of items)
    await add(item, []);
  const parts = [];
  if (left.length)
    parts.push(`Left out: ${left.join(', ')}`);
  if (missing.length)
    parts.push(`not among the dropped files: ${missing.join(', ')}`);
  parts.push(...problems);
  const line = parts.join('; ');
  const summary = line && `${line[0].toUpperCase()}${line.slice(1)}.`;
  return { songs: songs.map(({ path, source }) => ({ name: path, source })), summary };
}
