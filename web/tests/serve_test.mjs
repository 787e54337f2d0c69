// The site's small server: what it sends, compressed or not, again or not, and what it refuses.
//   node --test web/tests/serve_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';
import { acceptsGzip, serve } from '../serve.mjs';

// A request as a browser (or not) makes it, the path sent as written (no `..` folded away).
function get(port, rawPath, { method = 'GET', encoding, etag } = {}) {
  return new Promise((resolve, reject) => {
    const headers = encoding === undefined ? {} : { 'Accept-Encoding': encoding };
    if (etag) headers['If-None-Match'] = etag;
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('the site server', () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'nail-salon-serve-'));
  const site = path.join(top, 'site');
  const script = 'console.log("nail salon");\n'.repeat(200);
  const picture = Buffer.from(Array.from({ length: 300 }, (_, i) => (i * 37) % 256));
  let server, port;

  before(async () => {
    fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
    fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>salon</title>\n'.repeat(20));
    fs.writeFileSync(path.join(site, 'game.js'), script);
    fs.writeFileSync(path.join(site, 'sub', 'icon.png'), picture);
    fs.writeFileSync(path.join(top, 'secret.txt'), 'outside the site\n');
    server = await serve(site, 0);
    port = server.address().port;
  });
  after(() => {
    server.close();
    fs.rmSync(top, { recursive: true, force: true });
  });

  test('listens on this machine only', () => {
    assert.equal(server.address().address, '127.0.0.1');
  });

  test('a compressible file goes gzip-compressed to a browser that accepts it, and inflates to the file', async () => {
    for (const encoding of ['gzip', 'gzip, deflate, br', 'br;q=1.0, gzip;q=0.5', '*']) {
      const r = await get(port, '/game.js', { encoding });
      assert.equal(r.status, 200, encoding);
      assert.equal(r.headers['content-encoding'], 'gzip', encoding);
      assert.equal(r.headers.vary, 'Accept-Encoding');
      assert.equal(Number(r.headers['content-length']), r.body.length);
      assert.ok(r.body.length < script.length / 4, `${r.body.length} bytes for ${script.length}`);
      assert.equal(zlib.gunzipSync(r.body).toString(), script);
    }
  });

  test('the same file goes plain, still varying by encoding, to one that does not', async () => {
    for (const encoding of [undefined, '', 'identity', 'br', 'gzip;q=0', '*;q=0', 'gzip;q=0, *']) {
      const r = await get(port, '/game.js', { encoding });
      assert.equal(r.status, 200, encoding);
      assert.equal(r.headers['content-encoding'], undefined, encoding);
      assert.equal(r.headers.vary, 'Accept-Encoding');
      assert.equal(r.body.toString(), script);
    }
  });

  test('a picture goes as it is, whatever the browser accepts', async () => {
    const r = await get(port, '/sub/icon.png', { encoding: 'gzip' });
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-type'], 'image/png');
    assert.equal(r.headers['content-encoding'], undefined);
    assert.equal(r.headers.vary, undefined);
    assert.deepEqual(r.body, picture);
  });

  test('HEAD says what GET would send, with no body', async () => {
    const packed = await get(port, '/', { method: 'HEAD', encoding: 'gzip' });
    const sent = await get(port, '/', { encoding: 'gzip' });
    assert.equal(packed.headers['content-encoding'], 'gzip');
    assert.equal(packed.headers['content-length'], sent.headers['content-length']);
    assert.equal(packed.body.length, 0);
  });

  test('a file changed while serving is sent as it is now', async () => {
    const file = path.join(site, 'changing.js');
    fs.writeFileSync(file, 'let a = 1;\n');
    assert.equal(zlib.gunzipSync((await get(port, '/changing.js', { encoding: 'gzip' })).body).toString(), 'let a = 1;\n');
    fs.writeFileSync(file, 'let a = 22;\n');
    fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
    assert.equal(zlib.gunzipSync((await get(port, '/changing.js', { encoding: 'gzip' })).body).toString(), 'let a = 22;\n');
  });

  test('a version the browser has is not sent again, one it does not have is', async () => {
    const file = path.join(site, 'kept.js');
    fs.writeFileSync(file, 'let kept = 1;\n');
    const packed = await get(port, '/kept.js', { encoding: 'gzip' });
    const plain = await get(port, '/kept.js');
    assert.ok(packed.headers.etag && plain.headers.etag);
    assert.notEqual(packed.headers.etag, plain.headers.etag, 'each encoding is a version of its own');
    for (const [encoding, etag] of [['gzip', packed.headers.etag], [undefined, plain.headers.etag], ['gzip', '*'],
      ['gzip', `"other", W/${packed.headers.etag}`]]) {
      const r = await get(port, '/kept.js', { encoding, etag });
      assert.equal(r.status, 304, etag);
      assert.equal(r.body.length, 0);
      assert.equal(r.headers.etag, encoding ? packed.headers.etag : plain.headers.etag);
    }
    assert.equal((await get(port, '/kept.js', { etag: packed.headers.etag })).status, 200, 'the plain one is not the gzip one');
    fs.writeFileSync(file, 'let kept = 22;\n');
    fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
    const changed = await get(port, '/kept.js', { encoding: 'gzip', etag: packed.headers.etag });
    assert.equal(changed.status, 200);
    assert.equal(zlib.gunzipSync(changed.body).toString(), 'let kept = 22;\n');
  });

  test('nothing outside the site, and nothing but GET and HEAD', async () => {
    for (const p of ['/../secret.txt', '/sub/../../secret.txt', '/%2e%2e/secret.txt', '/sub%2f..%2f..%2fsecret.txt',
      '/..%5csecret.txt']) {
      const r = await get(port, p, { encoding: 'gzip' });
      assert.ok(r.status === 404 || r.status === 400, `${p}: ${r.status}`);
      assert.ok(!r.body.toString().includes('outside the site'), p);
    }
    assert.equal((await get(port, '/game.js', { method: 'POST' })).status, 400);
    assert.equal((await get(port, '/%00.js')).status, 400);
  });
});

test('Accept-Encoding: gzip when it or "*" is named without q=0', () => {
  const cases = [
    ['gzip', true], ['GZIP', true], ['x-gzip', true], ['deflate, gzip;q=0.1', true], ['*', true],
    ['gzip;q=0', false], ['gzip; q=0.000', false], ['*;q=0', false], ['gzip;q=0, *', false], ['br', false],
    ['', false], [undefined, false], ['identity', false],
  ];
  for (const [header, expected] of cases) assert.equal(acceptsGzip(header), expected, String(header));
});
