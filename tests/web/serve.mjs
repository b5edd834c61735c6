// A small static server for the built site: the right types for wasm and the manifest, the
// build's precompressed copies (brotli, else gzip) to a browser that takes them, and validators
// (an ETag and Last-Modified) so that a browser or the service worker asking again for a file it
// has gets a 304 and no body. Every answer says "no-cache": the browser may keep a copy but asks
// first; the service worker keeps the game itself, by version.
// As a program: node serve.mjs SITE_DIR [PORT]; as a module: serve(siteDir, port, host, options)
// -> server, where options.gate(req) (async) runs before each answer: the tests' slow or
// silent network.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.png': 'image/png',
};

// The encodings tried in this order, each with the suffix of its precompressed copy.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

async function fileStat(path) {
  try {
    const s = await stat(path);
    return s.isFile() ? s : null;
  } catch {
    return null;
  }
}

// The encodings the request takes, by name; "q=0" refuses one.
export function accepted(header) {
  const names = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name);
  }
  return names;
}

// A strong validator of one variant: its size and modification time, and its encoding.
const etagOf = (s, encoding) => `"${s.size.toString(16)}-${Math.floor(s.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;

function notModified(req, etag, mtime) {
  const match = req.headers['if-none-match'];
  if (match !== undefined) return match.split(',').some((t) => t.trim() === etag || t.trim() === '*');
  const since = Date.parse(req.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(mtime / 1000) * 1000 <= since;
}

export function serve(siteDir, port = 0, host = '127.0.0.1', options = {}) {
  const root = normalize(siteDir);
  const server = createServer(async (req, res) => {
    if (options.gate) await options.gate(req);
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    const plain = await fileStat(file);
    if (!plain) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    const takes = accepted(req.headers['accept-encoding']);
    let source = file, s = plain, encoding = null, variants = false;
    for (const [name, suffix] of ENCODINGS) {
      const copy = await fileStat(file + suffix);
      if (!copy) continue;
      variants = true;
      if (!encoding && takes.has(name)) {
        [source, s, encoding] = [file + suffix, copy, name];
      }
    }
    // A cache between must keep the variants apart.
    if (variants) headers['Vary'] = 'Accept-Encoding';
    if (encoding) headers['Content-Encoding'] = encoding;
    headers['ETag'] = etagOf(s, encoding);
    headers['Last-Modified'] = new Date(plain.mtimeMs).toUTCString();
    if (notModified(req, headers['ETag'], plain.mtimeMs)) {
      delete headers['Content-Type'];
      res.writeHead(304, headers).end();
      return;
    }
    const body = await readFile(source);
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [site, port = '8080'] = process.argv.slice(2);
  if (!site || !/^\d+$/.test(port) || Number(port) > 65535) {
    console.error('usage: node serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  if (!(await fileStat(join(site, 'index.html')))) {
    console.error(`serve: ${site} has no index.html (run tools/web.sh build)`);
    process.exit(2);
  }
  try {
    const server = await serve(site, Number(port));
    console.log(`Sawdust on http://127.0.0.1:${server.address().port}/ (Ctrl-C stops it)`);
  } catch (e) {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(2);
  }
}
