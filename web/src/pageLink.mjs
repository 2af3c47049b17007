// The page's address: ?song=URL (one or more) names songs to open, #t=1:23 where the first one
// starts; and the link that opens a song at a time.

// "83", "83s", "1:23", "1:02:03" as milliseconds; NaN for anything else.
export function parseTime(text) {
  const m = /^(?:(?:(\d+):)?(\d+):([0-5]?\d)|(\d+)s?)$/.exec(text);
  if (!m)
    return NaN;
  const seconds = m[4] !== undefined ? Number(m[4])
    : Number(m[1] || 0) * 3600 + Number(m[2]) * 60 + Number(m[3]);
  return seconds * 1000;
}

export function timeText(ms) {
  const s = Math.floor(ms / 1000);
  const h = Math.floor(s / 3600);
  const mm = Math.floor(s / 60) % 60;
  const ss = String(s % 60).padStart(2, '0');
  return h ? `${h}:${String(mm).padStart(2, '0')}:${ss}` : `${mm}:${ss}`;
}

// What an address asks for: {songs: [{url, name} | {text, error}], startMs}.
export function readAddress(href) {
  const address = new URL(href);
  const songs = address.searchParams.getAll('song').map((text) => {
    try {
      const url = new URL(text, address);
      if (url.protocol !== 'http:' && url.protocol !== 'https:')
        return { text, error: 'only http and https addresses are opened' };
      const last = url.pathname.split('/').filter(Boolean).pop();
      return { url: url.href, name: last ? decodeURIComponent(last) : url.host };
    } catch {
      return { text, error: 'is not an address' };
    }
  });
  const t = new URLSearchParams(address.hash.slice(1)).get('t');
  const startMs = t === null ? 0 : parseTime(t);
  return { songs, startMs: Number.isNaN(startMs) ? 0 : startMs };
}

// The page's address that opens song (an absolute URL) at ms.
export function songLink(pageHref, song, ms) {
  const page = new URL(pageHref);
  page.search = `?song=${encodeURIComponent(song)}`;
  page.hash = ms >= 1000 ? `t=${timeText(ms)}` : '';
  return page.href;
}
