// A small static server for the built site, on this machine only (127.0.0.1).
//   node web/serve.mjs DIR [PORT]     PORT 0: any free port
// Prints the address once it listens; a port that is taken is said plainly.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.wav': 'audio/wav',
  '.ogg': 'audio/ogg',
  '.otf': 'font/otf',
};

// The file a request names, always inside `root`; null for anything else.
export function fileFor(root, url) {
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
  if (pathname.includes('\0')) return null;
  const file = path.resolve(root, '.' + path.posix.normalize('/' + pathname));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return pathname.endsWith('/') ? path.join(file, 'index.html') : file;
}

// `mounts`: more folders, each under an address prefix of its own ({'/extra/': DIR}).
export function serve(dir, port, { host = '127.0.0.1', mounts = {} } = {}) {
  const root = path.resolve(dir);
  const where = (url) => {
    for (const [prefix, folder] of Object.entries(mounts))
      if (url.startsWith(prefix)) return fileFor(path.resolve(folder), '/' + url.slice(prefix.length));
    return fileFor(root, url);
  };
  const server = http.createServer((req, res) => {
    const file = req.method === 'GET' || req.method === 'HEAD' ? where(req.url) : null;
    fs.stat(file ?? '', (err, st) => {
      if (!file || err || !st.isFile()) {
        res.writeHead(file ? 404 : 400, { 'Content-Type': 'text/plain' });
        res.end(file ? 'not found\n' : 'bad request\n');
        return;
      }
      // Always asked again, so a new build (and a new service worker) is seen at once.
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, portText = '8080'] = process.argv.slice(2);
  const port = Number(portText);
  if (!dir || !fs.existsSync(path.join(dir, 'index.html')) || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.mjs SITE_DIR [PORT]   (SITE_DIR: a built site with index.html)');
    process.exit(2);
  }
  serve(dir, port).then((server) => {
    console.log(`Nail Salon is at http://127.0.0.1:${server.address().port}/  (Ctrl+C stops it)`);
  }, (err) => {
    if (err.code === 'EADDRINUSE')
      console.error(`Port ${port} on 127.0.0.1 is taken by another program. Pick another: ./salon web --port N`);
    else console.error(`Cannot listen on 127.0.0.1:${port}: ${err.message}`);
    process.exit(1);
  });
}
