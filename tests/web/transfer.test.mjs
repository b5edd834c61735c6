// Progress exported on one phone and imported on another: a new profile takes the code from
// the clipboard, or from the file Download saved, and then shows the first phone's won level.
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  atRest, closePhone, enterFirstLevel, evaluate, openPhone, playMoves, removeProfiles, screenshot, shows, startServer,
  storedSolution, tapControl, waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-transfer-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

// The page may read and write this profile's clipboard, as a player who said yes would let it.
async function allowClipboard(phone) {
  await phone.cdp.send('Browser.grantPermissions', { origin, permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] });
}

async function openSettings(phone) {
  await waitForState(phone.page, (s) => shows(s, 'pfb_Home') && atRest(s), 'home at rest');
  await tapControl(phone, 'pfb_Home', 'btnSettings');
}

test('a code exported on one profile and imported on a new one carries the won level; a damaged file changes nothing', async () => {
  let code;
  const first = await openPhone(join(profiles, 'first'), origin + '/index.html');
  try {
    await allowClipboard(first);
    const start = await enterFirstLevel(first);
    await playMoves(first, storedSolution(start));
    await waitForState(first.page, (s) => s.won && s.apple.startsWith('1'), 'the first level won');
    await tapControl(first, 'pfb_Result', 'btnNext');
    await waitForState(first.page, (s) => shows(s, 'pfb_Gameplay') && atRest(s) && !s.won, 'the next level');
    await tapControl(first, 'pfb_Gameplay', 'btnHome');
    await openSettings(first);
    await tapControl(first, 'pfb_Settings', 'exportProgress');
    await tapControl(first, 'pfb_Transfer', 'btnFirst');
    await waitForState(first.page, (s) => (s.transfer || '').startsWith('Copied'), 'the code copied');
    code = await evaluate(first.page, () => navigator.clipboard.readText());
    assert.match(code, /^SAW1-[A-Za-z0-9_-]+$/);
    await screenshot(first.page, 'transfer-export.png');
  } finally {
    await closePhone(first);
  }

  const second = await openPhone(join(profiles, 'second'), origin + '/index.html');
  try {
    const { page } = second;
    await allowClipboard(second);
    await enterFirstLevel(second);
    await tapControl(second, 'pfb_Gameplay', 'btnHome');
    await openSettings(second);
    await tapControl(second, 'pfb_Settings', 'importProgress');

    // A damaged file first: it says so, and the profile keeps its nothing.
    const damaged = join(profiles, 'damaged.txt');
    writeFileSync(damaged, code.slice(0, -3) + (code.endsWith('AAA') ? 'BBB' : 'AAA') + '\n');
    const chooser = page.waitForEvent('filechooser');
    await tapControl(second, 'pfb_Transfer', 'btnSecond');
    await (await chooser).setFiles(damaged);
    await waitForState(page, (s) => s.transfer === 'This code is damaged. Nothing was changed.', 'the damaged file refused');
    assert.equal((await waitForState(page, (s) => s.started, 'the game')).apple.indexOf('1'), -1);

    // The clipboard's code: asked, then taken, and the first level shows as won at once.
    await evaluate(page, (c) => navigator.clipboard.writeText(c), code);
    await tapControl(second, 'pfb_Transfer', 'btnFirst');
    await tapControl(second, 'pfb_Confirm', 'btnYes');
    const done = await waitForState(page, (s) => s.transfer === 'Progress imported.' && s.saved, 'the code imported and kept');
    assert.ok(done.apple.startsWith('1'), JSON.stringify(done));
    await screenshot(page, 'transfer-import.png');
    assert.deepEqual(second.problems, []);
  } finally {
    await closePhone(second);
  }
});
