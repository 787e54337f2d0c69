// A small static server for the built site, on this machine only (127.0.0.1).
//   node web/serve.mjs DIR [PORT]     PORT 0: any free port
// Prints the address once it listens; a port that is taken is said plainly. Text, code and
// the packed data go gzip-compressed to a browser that accepts it (made once per file
// version and kept); pictures and Ogg sound, already compressed, go as they are.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import zlib from 'node:zlib';

const gzip = promisify(zlib.gzip);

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
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.svg', '.wav',
  '.otf', '.txt']);

// Whether an Accept-Encoding header lets the answer be gzip ("gzip" or "*", not at q=0).
export function acceptsGzip(header) {
  let gzipQ = null, anyQ = null;
  for (const part of (header ?? '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => /^\s*q=([0-9.]+)\s*$/.exec(p)).find(Boolean);
    const weight = q ? Number(q[1]) : 1;
    if (name === 'gzip' || name === 'x-gzip') gzipQ = weight;
    else if (name === '*') anyQ = weight;
  }
  return (gzipQ ?? anyQ ?? 0) > 0;
}

// Whether an If-None-Match header names the version `etag` (or any, "*").
function unchanged(header, etag) {
  return !!header && header.split(',').some((t) => t.trim() === '*' || t.trim().replace(/^W\//, '') === etag);
}

// The gzip bytes of a file, made once for each version of it (its size and time).
class GzipCache {
  #kept = new Map();  // file -> { version, bytes: Promise<Buffer> }

  get(file, st) {
    const version = `${st.size}:${st.mtimeMs}`;
    let entry = this.#kept.get(file);
    if (!entry || entry.version !== version) {
      entry = { version, bytes: fs.promises.readFile(file).then((b) => gzip(b, { level: 9 })) };
      entry.bytes.catch(() => this.#kept.delete(file));
      this.#kept.set(file, entry);
    }
    return entry.bytes;
  }

  // Every compressible file under `dir`, made now (so a first visit does not wait for them).
  async warm(dir) {
    const names = await fs.promises.readdir(dir, { recursive: true, withFileTypes: true });
    await Promise.all(names.filter((d) => d.isFile() && compressible.has(path.extname(d.name))).map(async (d) => {
      const file = path.join(d.parentPath ?? d.path, d.name);
      await this.get(file, await fs.promises.stat(file)).catch(() => {});
    }));
  }
}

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
export async function serve(dir, port, { host = '127.0.0.1', mounts = {} } = {}) {
  const root = path.resolve(dir);
  const where = (url) => {
    for (const [prefix, folder] of Object.entries(mounts))
      if (url.startsWith(prefix)) return fileFor(path.resolve(folder), '/' + url.slice(prefix.length));
    return fileFor(root, url);
  };
  const packed = new GzipCache();
  const server = http.createServer((req, res) => {
    const file = req.method === 'GET' || req.method === 'HEAD' ? where(req.url) : null;
    fs.stat(file ?? '', async (err, st) => {
      if (!file || err || !st.isFile()) {
        res.writeHead(file ? 404 : 400, { 'Content-Type': 'text/plain' });
        res.end(file ? 'not found\n' : 'bad request\n');
        return;
      }
      // Always asked again, so a new build (and a new service worker) is seen at once; the
      // version of the file (and of its encoding) lets a browser keep what has not changed.
      const ext = path.extname(file);
      const gzipped = compressible.has(ext) && acceptsGzip(req.headers['accept-encoding']);
      const headers = { 'Content-Type': types[ext] ?? 'application/octet-stream', 'Cache-Control': 'no-cache',
        ETag: `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${gzipped ? '-gzip' : ''}"` };
      if (compressible.has(ext)) headers.Vary = 'Accept-Encoding';
      if (unchanged(req.headers['if-none-match'], headers.ETag)) {
        res.writeHead(304, headers);
        res.end();
        return;
      }
      if (!gzipped) {
        res.writeHead(200, { ...headers, 'Content-Length': st.size });
        if (req.method === 'HEAD') res.end();
        else fs.createReadStream(file).pipe(res);
        return;
      }
      let body;
      try {
        body = await packed.get(file, st);
      } catch {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        res.end('not found\n');
        return;
      }
      res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': body.length });
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  await packed.warm(root);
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
