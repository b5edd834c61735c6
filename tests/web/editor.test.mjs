// The level editor in the browser: a level drawn cell by cell is proven while it is drawn,
// its Test plays it, and Share hands the page's link to it to the share sheet; a new profile
// opening that link plays the same level.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { closePhone, openPhone, removeProfiles, screenshot, shows, startServer, tapControl, waitForState } from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-editor-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

// The share sheet, as a phone's browser offers it: what the page hands it is kept to be read.
const SHARE_SHEET = () => {
  navigator.share = (data) => {
    window.sawdustShared = data.url;
    return Promise.resolve();
  };
};

test('a level drawn in the editor is proven, test-played and shared as a link another profile opens', async () => {
  const phone = await openPhone(join(profiles, 'maker'), origin + '/index.html', { init: SHARE_SHEET });
  let link;
  try {
    const { page } = phone;
    await waitForState(page, (s) => s.started && shows(s, 'pfb_Home'), 'the home screen');
    await tapControl(phone, 'pfb_TutorialPanel', 'btnWelcomeSkip');
    await waitForState(page, (s) => shows(s, 'pfb_Home') && !shows(s, 'pfb_TutorialPanel'), 'home without the welcome');
    await tapControl(phone, 'pfb_Home', 'btnEditor');
    await waitForState(page, (s) => shows(s, 'pfb_Editor'), 'the editor');
    // 5 wide: a cell in the middle of a one-row board, then the board two rows higher and the
    // cell in the middle of that marked too (a stack of two blueprint cells in 5 x 3 wood).
    await tapControl(phone, 'pfb_Editor', 'btnWidthMore');
    for (let i = 0; i < 3; ++i) await tapControl(phone, 'pfb_Editor', 'btnHeightLess');
    await tapControl(phone, 'pfb_Editor', 'board');
    for (let i = 0; i < 2; ++i) await tapControl(phone, 'pfb_Editor', 'btnHeightMore');
    await tapControl(phone, 'pfb_Editor', 'board');
    const proven = await waitForState(page, (s) => /^Solvable in \d+ moves?$/.test(s.editor || ''), 'the proof of the drawn level');
    await screenshot(page, 'editor-proven.png');
    await tapControl(phone, 'pfb_Editor', 'btnShare');
    link = await page.waitForFunction(() => window.sawdustShared, null, { timeout: 30000 }).then((h) => h.jsonValue());
    assert.match(link, /index\.html\?level=[A-Za-z0-9_-]+$/, proven.editor);
    await tapControl(phone, 'pfb_Editor', 'btnTest');
    await waitForState(page, (s) => s.own && shows(s, 'pfb_Gameplay') && s.ready && s.canMove, 'the drawn level in play');
  } finally {
    await closePhone(phone);
  }

  const other = await openPhone(join(profiles, 'player'), link);
  try {
    await waitForState(other.page, (s) => s.own && shows(s, 'pfb_Gameplay') && s.ready && s.canMove, 'the shared level in play');
  } finally {
    await closePhone(other);
  }
});
