// The remote configuration in the browser, read with the page's own fetch(): a document on the
// site sets the pacing values, a broken one keeps the built-in ones and says why.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { closePhone, evaluate, openPhone, removeProfiles, site, startServer } from './phone.mjs';

let server, origin, profiles;
const documents = [];
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-'));
});
after(async () => {
  server?.close();
  for (const file of documents) rmSync(file, { force: true });
  if (profiles) await removeProfiles(profiles);
});

// The page's log lines, kept from before the game's own script runs.
const keepLog = () => {
  window.sawdustLines = [];
  const log = console.log;
  console.log = (...parts) => {
    window.sawdustLines.push(parts.join(' '));
    log(...parts);
  };
};

async function linesUntil(page, wanted, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const lines = (await evaluate(page, () => window.sawdustLines || [])) || [];
    if (lines.some((l) => l.includes(wanted))) return lines;
    if (Date.now() > end) throw new Error(`no log line with "${wanted}" in:\n${lines.join('\n')}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test('a document on the site sets the pacing values; a broken one keeps the built-in values', async () => {
  const cases = [
    { name: 'good', body: '{"Inter_Time": 120, "LevelPassedToShowInter": 2}', wait: 'levelPassedToShowInter = 2',
      said: ['Fetching data...', 'Fetch completed successfully!', 'Remote config: gapTimeInter = 120'], notSaid: 'Fetch failed' },
    { name: 'broken', body: '{"Inter_Time": 120', wait: 'Fetch failed for unknown reason',
      said: ['is not valid JSON', 'Fetch encountered an error.'], notSaid: 'Remote data loaded' },
  ];
  for (const c of cases) {
    const file = `remote-test-${process.pid}-${c.name}.json`;
    writeFileSync(join(site, file), c.body);
    documents.push(join(site, file));
    const phone = await openPhone(join(profiles, c.name), `${origin}/index.html?args=--remote-config+${file}`,
      { init: keepLog });
    try {
      const lines = await linesUntil(phone.page, c.wait);
      for (const line of c.said) assert.ok(lines.some((l) => l.includes(line)), `${c.name}: "${line}" in\n${lines.join('\n')}`);
      assert.ok(!lines.some((l) => l.includes(c.notSaid)), `${c.name}: no "${c.notSaid}" in\n${lines.join('\n')}`);
      assert.deepEqual(phone.problems.filter((p) => !p.includes(file)), []);
    } finally {
      await closePhone(phone);
    }
  }
});
