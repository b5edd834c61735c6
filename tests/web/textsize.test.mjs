// The text size chosen on the accessibility page in the browser: stored in the page's database,
// the access page's controls larger at once, and both still so after the page is opened again.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  atRest, closePhone, enterFirstLevel, evaluate, openPhone, removeProfiles, screenshot, shows, startServer, tapControl,
  waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-textsize-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

// A control's width once it has stopped changing (a panel grows in over a few frames).
async function width(page, name) {
  let last = -1;
  for (let tries = 0; tries < 100; ++tries) {
    const now = (await evaluate(page, () => window.sawdust.layout())).controls[name]?.[2];
    if (now !== undefined && now === last) return now;
    last = now;
    await page.waitForTimeout(200);
  }
  throw new Error(`${name} never came to rest`);
}

async function openAccess(phone) {
  await waitForState(phone.page, (s) => shows(s, 'pfb_Home') && atRest(s), 'home at rest');
  await tapControl(phone, 'pfb_Home', 'btnSettings');
  await tapControl(phone, 'pfb_Settings', 'btnAccess');
  await waitForState(phone.page, (s) => shows(s, 'pfb_Access') && atRest(s), 'the accessibility page');
}

test('a text size chosen on the accessibility page grows the controls, is stored and survives a restart', async () => {
  const profile = join(profiles, 'player');
  let before100, after125;
  const first = await openPhone(profile, origin + '/index.html');
  try {
    await enterFirstLevel(first);
    await tapControl(first, 'pfb_Gameplay', 'btnHome');
    await openAccess(first);
    assert.equal((await waitForState(first.page, (s) => s.started, 'the game')).textSize, 100);
    before100 = await width(first.page, 'pfb_Access/btnBack');
    await tapControl(first, 'pfb_Access', 'textSize');
    await waitForState(first.page, (s) => s.textSize === 125 && s.saved, 'the size stored');
    after125 = await width(first.page, 'pfb_Access/btnBack');
    assert.ok(after125 > before100, `${after125} > ${before100}`);
    await screenshot(first.page, 'textsize-125.png');
  } finally {
    await closePhone(first);
  }
  const again = await openPhone(profile, origin + '/index.html');
  try {
    await openAccess(again);
    assert.equal((await waitForState(again.page, (s) => s.started, 'the game')).textSize, 125);
    assert.equal(await width(again.page, 'pfb_Access/btnBack'), after125);
  } finally {
    await closePhone(again);
  }
});
