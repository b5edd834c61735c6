// The last step of the browser build (Web.cmake runs it after the link): names the build by a
// hash of its contents, writes that version and the list of files into the service worker and
// the version and the large files' sizes into the page, and precompresses what a server may send
// compressed (brotli and gzip copies beside each file).
// Usage: node finish_site.mjs SOURCE_SITE_DIR SITE_DIR
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [source, site] = process.argv.slice(2);
if (!source || !site) {
  console.error('usage: node finish_site.mjs SOURCE_SITE_DIR SITE_DIR');
  process.exit(2);
}

// What the worker keeps: the whole game, the page and what installing it needs.
const CACHED = ['index.html', 'sawdust.js', 'sawdust.wasm', 'sawdust.data', 'manifest.webmanifest', 'icon.svg',
  'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png'];
// The sounds, fetched after the first frame, where the build has them.
if (existsSync(join(site, 'sawdust-sounds.pack'))) CACHED.push('sawdust-sounds.pack');
// Sent compressed by a server that can: everything that is not already a compressed picture.
const COMPRESSED = ['index.html', 'sw.js', 'sawdust.js', 'sawdust.wasm', 'sawdust.data', 'manifest.webmanifest', 'icon.svg'];
const LARGE = ['sawdust.wasm', 'sawdust.data'];

function fill(template, values) {
  let out = template;
  for (const [key, value] of Object.entries(values)) {
    if (!out.includes(key)) throw new Error(`the template has no ${key}`);
    out = out.split(key).join(value);
  }
  return out;
}

try {
  const pageTemplate = readFileSync(join(source, 'index.html'), 'utf8');
  const workerTemplate = readFileSync(join(source, 'sw.js'), 'utf8');
  const hash = createHash('sha256');
  for (const name of CACHED.filter((n) => n !== 'index.html')) hash.update(name + '\0').update(readFileSync(join(site, name)));
  hash.update(pageTemplate).update(workerTemplate);
  const version = hash.digest('hex').slice(0, 16);

  const brotli = (bytes) => brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  const sizes = {};
  const copies = new Map();
  for (const name of LARGE) {
    const bytes = readFileSync(join(site, name));
    const br = brotli(bytes);
    copies.set(name, br);
    sizes[name] = [bytes.length, br.length];
  }
  writeFileSync(join(site, 'index.html'), fill(pageTemplate, { '@VERSION@': version, '@SIZES@': JSON.stringify(sizes) }));
  writeFileSync(join(site, 'sw.js'), fill(workerTemplate, { '@VERSION@': version, '@FILES@': JSON.stringify(CACHED) }));

  let plain = 0, wire = 0;
  for (const name of COMPRESSED) {
    const bytes = readFileSync(join(site, name));
    const br = copies.get(name) || brotli(bytes);
    writeFileSync(join(site, name + '.br'), br);
    writeFileSync(join(site, name + '.gz'), gzipSync(bytes, { level: 9 }));
    plain += bytes.length;
    wire += br.length;
  }
  const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
  console.log(`site version ${version}: ${mb(plain)} in the compressed files, ${mb(wire)} as brotli`);
} catch (e) {
  console.error(`finish_site: ${e.message}`);
  process.exit(1);
}
