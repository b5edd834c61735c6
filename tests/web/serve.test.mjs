// The site's server, without a browser: each file in the encoding the request takes (the
// build's brotli copy first, then gzip, else the file itself) with Content-Encoding and Vary,
// and validators that turn a repeated request into a 304 without a body until the file changes.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';

import { serve } from './serve.mjs';

let dir, server, port;
const BODY = Buffer.from('console.log("a game");\n'.repeat(200));
before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'sawdust-serve-'));
  writeFileSync(join(dir, 'index.html'), '<!doctype html>');
  writeFileSync(join(dir, 'game.js'), BODY);
  writeFileSync(join(dir, 'game.js.br'), brotliCompressSync(BODY));
  writeFileSync(join(dir, 'game.js.gz'), gzipSync(BODY));
  writeFileSync(join(dir, 'only-gzip.wasm'), BODY);
  writeFileSync(join(dir, 'only-gzip.wasm.gz'), gzipSync(BODY));
  server = await serve(dir, 0);
  port = server.address().port;
});
after(() => {
  server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

function get(path, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('each file goes out in the best encoding the request takes, and says so', async () => {
  const decode = { br: brotliDecompressSync, gzip: gunzipSync, none: (b) => b };
  const cases = [
    // [path, Accept-Encoding, the encoding expected, Vary expected]
    ['/game.js', 'gzip, deflate, br', 'br', true],
    ['/game.js', 'gzip', 'gzip', true],
    ['/game.js', 'br;q=0, gzip', 'gzip', true],
    ['/game.js', '', 'none', true],
    ['/only-gzip.wasm', 'br, gzip', 'gzip', true],
    ['/only-gzip.wasm', 'br', 'none', true],
    ['/index.html', 'br, gzip', 'none', false],
  ];
  for (const [path, accept, encoding, vary] of cases) {
    const r = await get(path, accept ? { 'Accept-Encoding': accept } : {});
    const what = `${path} with "${accept}"`;
    assert.equal(r.status, 200, what);
    assert.equal(r.headers['content-encoding'] || 'none', encoding, what);
    assert.equal(/accept-encoding/i.test(r.headers.vary || ''), vary, what);
    assert.equal(Number(r.headers['content-length']), r.body.length, what);
    if (path === '/game.js') assert.deepEqual(decode[encoding](r.body), BODY, what);
    assert.ok(r.headers.etag && r.headers['last-modified'], `${what}: validators`);
  }
  assert.equal((await get('/game.js')).headers['content-type'], 'text/javascript; charset=utf-8');
  assert.equal((await get('/only-gzip.wasm')).headers['content-type'], 'application/wasm');
});

test('a request that names what it has gets a 304 without a body, until the file changes', async () => {
  const br = { 'Accept-Encoding': 'br' };
  const first = await get('/game.js', br);
  const again = await get('/game.js', { ...br, 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  assert.equal(again.headers.etag, first.headers.etag);
  const since = await get('/game.js', { ...br, 'If-Modified-Since': first.headers['last-modified'] });
  assert.equal(since.status, 304);
  // Each encoding is a variant of its own: gzip's copy does not answer for brotli's.
  const gzip = await get('/game.js', { 'Accept-Encoding': 'gzip' });
  assert.notEqual(gzip.headers.etag, first.headers.etag);
  assert.equal((await get('/game.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag })).status, 200);
  assert.equal((await get('/game.js', { ...br, 'If-None-Match': '"something-else"' })).status, 200);

  // A new build: the file and its copy rewritten later.
  const later = new Date(Date.now() + 5000);
  writeFileSync(join(dir, 'game.js.br'), brotliCompressSync(Buffer.concat([BODY, BODY])));
  utimesSync(join(dir, 'game.js.br'), later, later);
  utimesSync(join(dir, 'game.js'), later, later);
  const changed = await get('/game.js', { ...br, 'If-None-Match': first.headers.etag, 'If-Modified-Since': first.headers['last-modified'] });
  assert.equal(changed.status, 200);
  assert.notEqual(changed.headers.etag, first.headers.etag);
  assert.deepEqual(brotliDecompressSync(changed.body), Buffer.concat([BODY, BODY]));
});

test('what is not a file of the site is refused', async () => {
  assert.equal((await get('/missing.js')).status, 404);
  assert.equal((await get('/%zz')).status, 400);
  // Out of the site by dots, plain or encoded: never answered.
  for (const path of ['/../../etc/passwd', '/%2e%2e/%2e%2e/etc/passwd', '/..%2f..%2fetc/passwd']) {
    assert.ok([403, 404].includes((await get(path)).status), path);
  }
  assert.equal((await get('/game.js', {}, 'POST')).status, 405);
});
