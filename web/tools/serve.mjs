// A static file server for the player folder: node serve.mjs DIR [PORT] [HOST]. Used by
// scripts/web.sh and by the browser tests (which import serve()).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.ts': 'text/plain; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves root (and extra, a map of URL path to [type, content] or to a handler (req, res));
// resolves to the server.
export function serve(root, port = 0, host = '127.0.0.1', extra = {}) {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (typeof extra[url] === 'function') {
      extra[url](req, res);
      return;
    }
    if (extra[url]) {
      res.writeHead(200, { 'Content-Type': extra[url][0] });
      res.end(extra[url][1]);
      return;
    }
    const file = path.join(root, path.normalize(url === '/' ? '/index.html' : url));
    if (!file.startsWith(path.resolve(root) + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [root, port = '8000', host = '127.0.0.1'] = process.argv.slice(2);
  serve(path.resolve(root), Number(port), host).then(() => {
    console.log(`Serving ${root} on http://${host}:${port}/ (Ctrl-C stops)`);
  });
}
