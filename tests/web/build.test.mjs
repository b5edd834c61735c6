// The browser build's own steps, without a browser: the fonts' character check, which must stop
// the build on a text the cut fonts could not draw, and the lock on the prefix cache that keeps
// two builds from building into it at once, and the synthesizer's quality for the browser's sounds.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { root } from './phone.mjs';

// Debian's python, which has fontTools (tools/web.sh setup installs it).
const PYTHON = '/usr/bin/python3';
const script = join(root, 'tools/fontsubset.py');
const charsets = join(root, 'src/platform/web/charsets');

let work;
before(() => { work = mkdtempSync(join(tmpdir(), 'sawdust-build-')); });
after(() => { if (work) rmSync(work, { recursive: true, force: true }); });

function check(dirs, extra = []) {
  return spawnSync(PYTHON, [script, '--charset', ...readdirSync(charsets).map((n) => join(charsets, n)),
    '--screens', dirs.screens, '--levels', dirs.levels, '--code', dirs.code, ...extra], { encoding: 'utf8' });
}

test("every character of the game's own texts is in the fonts' character lists", () => {
  const r = check({ screens: join(root, 'assets/screens'), levels: join(root, 'assets/levels'), code: join(root, 'src') });
  assert.equal(r.status, 0, r.stderr);
});

test('a text with a character no list has stops the build and says where it is', () => {
  const cases = [
    // [where the text is, file, its content, the character named]
    ['a screen template', 'screens/pfb_X.json', JSON.stringify({ name: 'pfb_X', children: [{ text: 'Größe' }] }), 'ö'],
    ['a level name', 'levels/normal/001.json', JSON.stringify({ Level: 1, Name: 'Café' }), 'é'],
    ['a string in the code', 'src/ui/Caption.cpp', 'const char* kCaption = "Level \\u20ac";\n', '€'],
  ];
  for (const [what, file, content, char] of cases) {
    const base = join(work, what.replace(/\W/g, '_'));
    const dirs = { screens: join(base, 'screens'), levels: join(base, 'levels'), code: join(base, 'src') };
    for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true });
    mkdirSync(join(base, file, '..'), { recursive: true });
    writeFileSync(join(base, file), content);
    const r = check(dirs, ['--out', join(base, 'fonts'), '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf']);
    assert.equal(r.status, 1, `${what}: ${r.stderr}`);
    assert.match(r.stderr, new RegExp(`${file.split('/').pop().replace('.', '\\.')}.*'${char}'`), what);
    assert.throws(() => readdirSync(join(base, 'fonts')), `${what}: nothing cut`);
  }
  // The code of the platform layer draws nothing: its strings are not the game's texts.
  const base = join(work, 'platform');
  const dirs = { screens: join(base, 'screens'), levels: join(base, 'levels'), code: join(base, 'src') };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true });
  mkdirSync(join(dirs.code, 'platform'));
  writeFileSync(join(dirs.code, 'platform', 'Log.cpp'), 'const char* k = "→";\n');
  assert.equal(check(dirs).status, 0);
});

// The string tables: every character of every value goes into the cut fonts, whether or not a
// list has it, and one that none of the faces has stops the build naming the table's key.
test("the fonts are cut to the string tables' characters, and a character no face has names its key", () => {
  const DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
  const FALLBACK = '/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf';
  const base = join(work, 'tables');
  const dirs = { screens: join(base, 'screens'), levels: join(base, 'levels'), code: join(base, 'src') };
  for (const d of [...Object.values(dirs), join(base, 'lang')]) mkdirSync(d, { recursive: true });
  writeFileSync(join(base, 'lang', 'de.json'), JSON.stringify({ moves: { one: '{count} Zug', other: '{count} Züge' } }));
  writeFileSync(join(base, 'lang', 'ja.json'), JSON.stringify({ greeting: 'こんにちは' }));
  const out = join(base, 'fonts');
  const cut = check(dirs, ['--tables', join(base, 'lang'), '--out', out, DEJAVU, FALLBACK]);
  assert.equal(cut.status, 0, cut.stderr);
  const cmap = (font) => JSON.parse(spawnSync(PYTHON, ['-c',
    'import json, sys; from fontTools.ttLib import TTFont; print(json.dumps(sorted(TTFont(sys.argv[1]).getBestCmap())))', font],
  { encoding: 'utf8' }).stdout);
  assert.ok(cmap(join(out, 'DejaVuSans.ttf')).includes('ü'.codePointAt(0)), 'a table\'s ü in the main face');
  assert.ok(cmap(join(out, 'DroidSansFallbackFull.ttf')).includes('こ'.codePointAt(0)), 'a table\'s こ in the fallback');
  assert.ok(!cmap(join(out, 'DroidSansFallbackFull.ttf')).includes('漢'.codePointAt(0)), 'what no text uses is cut');

  const cases = [
    // [table, its content, what the error names]
    ['a string', { title: 'Sawdust \u{13000}' }, /xx\.json: "title" uses '\u{13000}'/u],
    ['a plural form', { moves: { one: '1 move', other: '{count} \u{13000}' } }, /xx\.json: "moves\.other" uses/],
  ];
  for (const [what, table, named] of cases) {
    writeFileSync(join(base, 'lang', 'xx.json'), JSON.stringify(table));
    rmSync(out, { recursive: true, force: true });
    const r = check(dirs, ['--tables', join(base, 'lang'), '--out', out, DEJAVU, FALLBACK]);
    assert.equal(r.status, 1, `${what}: ${r.stderr}`);
    assert.match(r.stderr, named, what);
    assert.throws(() => readdirSync(out), `${what}: nothing cut`);
  }
  // A table that is not one object of strings is refused as it stands.
  writeFileSync(join(base, 'lang', 'xx.json'), JSON.stringify({ title: 3 }));
  const r = check(dirs, ['--tables', join(base, 'lang')]);
  assert.equal(r.status, 2, r.stderr);
  assert.match(r.stderr, /"title" is neither a string/);
});

test('a build waits while another one holds the prefix cache, and touches nothing in it meanwhile', async () => {
  const cache = join(work, 'cache');
  mkdirSync(cache);
  const holder = spawn('flock', [join(cache, '.lock'), 'sleep', '60'], { stdio: 'ignore', detached: true });
  await new Promise((r) => setTimeout(r, 300));
  const build = spawn(join(root, 'tools/web.sh'), ['setup'], {
    env: { ...process.env, SAWDUST_WEB_CACHE: cache }, stdio: ['ignore', 'pipe', 'pipe'], detached: true,
  });
  let said = '';
  build.stdout.on('data', (c) => { said += c; });
  build.stderr.on('data', (c) => { said += c; });
  try {
    const deadline = Date.now() + 60000;
    while (!/waiting for another build/.test(said) && build.exitCode === null && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.match(said, /waiting for another build that holds/);
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(build.exitCode, null, 'still waiting');
    assert.deepEqual(readdirSync(cache), ['.lock']);
  } finally {
    for (const child of [build, holder]) {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // gone already
      }
    }
  }
});

test("the browser's sounds are rendered at a lower quality, and a quality out of range is refused", () => {
  const synth = join(root, 'build/default/tools/synth/sawdust-synth');
  const recipes = join(root, 'assets/audio/recipes.json');
  const sizes = {};
  for (const q of ['0.4', '0']) {
    const out = join(work, 'audio-' + q);
    const r = spawnSync(synth, ['--quality', q, recipes, out], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    sizes[q] = statSync(join(out, 'music_0.ogg')).size;
  }
  assert.ok(sizes['0'] < 0.75 * sizes['0.4'], `music at 0: ${sizes['0']} bytes, at 0.4: ${sizes['0.4']}`);
  for (const bad of ['2', '-1', 'loud', '']) {
    const r = spawnSync(synth, ['--quality', bad, recipes, join(work, 'audio-bad')], { encoding: 'utf8' });
    assert.equal(r.status, 2, bad);
    assert.match(r.stderr, /--quality takes a number from -0.1 to 1/, bad);
    assert.throws(() => statSync(join(work, 'audio-bad')), `${bad}: nothing written`);
  }
});
