// Packs the rendered sounds into one file the page fetches after the game's first frame, so the
// first download is only what that frame needs: a little-endian 32-bit length, a JSON list of
// [name, size] pairs that long, then the files' bytes one after another.
// Usage: node pack_sounds.mjs AUDIO_DIR OUT_FILE
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [dir, out] = process.argv.slice(2);
if (!dir || !out) {
  console.error('usage: node pack_sounds.mjs AUDIO_DIR OUT_FILE');
  process.exit(2);
}
try {
  const names = readdirSync(dir).filter((n) => n.endsWith('.ogg')).sort();
  if (!names.length) throw new Error(`no .ogg sounds in ${dir}`);
  const files = names.map((n) => readFileSync(join(dir, n)));
  const index = Buffer.from(JSON.stringify(names.map((n, i) => [n, files[i].length])));
  const head = Buffer.alloc(4);
  head.writeUInt32LE(index.length, 0);
  writeFileSync(out, Buffer.concat([head, index, ...files]));
} catch (e) {
  console.error(`pack_sounds: ${e.message}`);
  process.exit(1);
}
