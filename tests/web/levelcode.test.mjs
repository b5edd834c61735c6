// A shared level's link, index.html?level=CODE: the level plays at once, and leaving it offers
// to keep it in My levels; a damaged code is refused with its fault named.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { closePhone, openPhone, playMoves, removeProfiles, screenshot, shows, startServer, tapControl, waitForState } from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-code-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

// Normal level 3, "Post": a 3 x 2 block carved to its right column in RRUL.
const POST = 'BMiSH0WWgBt6';

test('a level link opens the level straight into play and leaving it offers to keep it in My levels', async () => {
  const phone = await openPhone(join(profiles, 'link'), origin + '/index.html?level=' + POST);
  try {
    const { page } = phone;
    await waitForState(page, (s) => s.own && shows(s, 'pfb_Gameplay') && s.ready && s.canMove, 'the level of the link at rest');
    await playMoves(phone, 'RRUL');
    await waitForState(page, (s) => s.won && shows(s, 'pfb_Result'), 'the win');
    await tapControl(phone, 'pfb_Result', 'btnNext');
    await waitForState(page, (s) => shows(s, 'pfb_Confirm') && shows(s, 'pfb_Home'), 'the question to keep it');
    await screenshot(page, 'levelcode-keep.png');
    await tapControl(phone, 'pfb_Confirm', 'btnYes');
    const kept = await waitForState(page, (s) => shows(s, 'pfb_MyLevels') && s.myLevels === POST, 'the level in My levels');
    assert.equal(kept.apple.replace(/0/g, ''), '', 'no mark of the pack');
    await screenshot(page, 'levelcode-mine.png');
  } finally {
    await closePhone(phone);
  }
});

test('a damaged level link is refused with its fault named', async () => {
  const phone = await openPhone(join(profiles, 'damaged'), origin + '/index.html?level=' + POST.slice(0, -1) + (POST.endsWith('A') ? 'B' : 'A'));
  try {
    const { page } = phone;
    await page.waitForFunction(() => !document.getElementById('refused').hidden, null, { timeout: 30000 });
    const text = await page.evaluate(() => document.getElementById('message').textContent);
    assert.match(text, /level code: the code is damaged/);
  } finally {
    await closePhone(phone);
  }
});
