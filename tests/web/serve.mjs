// A small static server for the built site: the right types for wasm and the manifest, gzip
// when the browser accepts it and the build has a precompressed copy, and nothing cached by the
// browser itself (the service worker decides what is kept).
// As a program: node serve.mjs SITE_DIR [PORT]; as a module: serve(siteDir, port) -> server.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.png': 'image/png',
};

async function exists(path) {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

export function serve(siteDir, port = 0, host = '127.0.0.1') {
  const root = normalize(siteDir);
  const server = createServer(async (req, res) => {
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
    if (!(await exists(file))) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    let body;
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && (await exists(file + '.gz'))) {
      body = await readFile(file + '.gz');
      headers['Content-Encoding'] = 'gzip';
      headers['Vary'] = 'Accept-Encoding';
    } else {
      body = await readFile(file);
    }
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
  if (!(await exists(join(site, 'index.html')))) {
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
