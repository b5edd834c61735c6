// The installed app's icons, drawn from the desktop's own icon (packaging/sawdust.svg) by
// librsvg: 192 and 512 pixels as it is, and, for launchers that cut icons to their own shape
// (maskable) and for iOS (which puts black behind transparency), the same art on a full square
// of the game's wood colour, scaled into the middle 80 % that every such shape keeps.
// Usage: node icons.mjs RSVG_CONVERT ICON.svg SITE_DIR
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [rsvg, icon, site] = process.argv.slice(2);
if (!rsvg || !icon || !site) {
  console.error('usage: node icons.mjs RSVG_CONVERT ICON.svg SITE_DIR');
  process.exit(2);
}
const BACKGROUND = '#3B2210'; // the page's and the manifest's background
try {
  const svg = readFileSync(icon, 'utf8');
  const open = /<svg\b[^>]*>/.exec(svg);
  const box = open && /viewBox="([^"]+)"/.exec(open[0]);
  if (!box) throw new Error(`${icon}: no <svg viewBox="...">`);
  const [x, y, w, h] = box[1].trim().split(/[\s,]+/).map(Number);
  const body = svg.slice(open.index + open[0].length, svg.lastIndexOf('</svg>'));
  const scale = 0.8;
  const square = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="${x} ${y} ${w} ${h}">` +
    `<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="${BACKGROUND}"/>` +
    `<g transform="translate(${x + (w * (1 - scale)) / 2} ${y + (h * (1 - scale)) / 2}) scale(${scale}) translate(${-x} ${-y})">${body}</g></svg>`;
  const work = mkdtempSync(join(tmpdir(), 'sawdust-icons-'));
  try {
    const squared = join(work, 'square.svg');
    writeFileSync(squared, square);
    const draw = (from, size, name) => execFileSync(rsvg, ['-w', String(size), '-h', String(size), '-o', join(site, name), from]);
    draw(icon, 192, 'icon-192.png');
    draw(icon, 512, 'icon-512.png');
    draw(squared, 512, 'icon-maskable-512.png');
    draw(squared, 180, 'apple-touch-icon.png');
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
} catch (e) {
  console.error(`icons: ${e.message}`);
  process.exit(1);
}
