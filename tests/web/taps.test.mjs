// Quick taps as a phone gives them: the finger down and up again before the game's next frame.
// Every kind of control must take one as a tap: the level list's cells (which sit in a scroll
// view that could take the touch as the start of a drag), the pad's repeating buttons and the
// home screen's pressable buttons. A quick mouse click must do the same.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  closePhone, control, enterFirstLevel, openPhone, removeProfiles, playMoves, shows, startServer, storedSolution, tap, tapControl,
  waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-taps-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

const onHome = (s) => shows(s, 'pfb_Home') && !shows(s, 'pfb_Gameplay') && !shows(s, 'pfb_Loading');
const inLevel = (hard, level) => (s) => shows(s, 'pfb_Gameplay') && s.ready && s.hard === hard && s.level === level;

async function goHome(phone) {
  await tapControl(phone, 'pfb_Gameplay', 'btnHome');
  await waitForState(phone.page, onHome, 'the home screen');
}

test('quick taps work the pad, the home screen\'s buttons and the level list; so does a quick click', async () => {
  const phone = await openPhone(join(profiles, 'taps'), origin + '/index.html');
  try {
    const { page } = phone;
    // The pad: each quick tap is one move, never a held press that repeats, so the stored
    // shortest solution played on it wins the level.
    const start = await enterFirstLevel(phone);
    await playMoves(phone, storedSolution(start), ['pad']);
    await waitForState(page, (s) => shows(s, 'pfb_Result'), 'the result screen');
    await tapControl(phone, 'pfb_Result', 'btnHome');
    await waitForState(page, onHome, 'the home screen');

    // The home screen's buttons open their panels, whose own buttons close them.
    for (const [button, panel, back] of [['btnSettings', 'pfb_Settings', 'btnBack'], ['btnShop', 'pfb_Shop', 'back']]) {
      await tapControl(phone, 'pfb_Home', button);
      await waitForState(page, (s) => shows(s, panel), `${panel} after a quick tap on ${button}`);
      await tapControl(phone, panel, back);
      await waitForState(page, (s) => !shows(s, panel), `${panel} closed by a quick tap on ${back}`);
    }

    // A level of the list, by a quick finger and then by a quick mouse click.
    await tap(phone, await control(page, 'list', 3));
    await waitForState(page, inLevel(false, 3), 'level 3 after a quick tap on its cell', 10000);
    await goHome(phone);
    const cell = await control(page, 'list', 4);
    await page.mouse.click(cell.x, cell.y);
    await waitForState(page, inLevel(false, 4), 'level 4 after a quick click on its cell', 10000);

    // The other tab, then a level of it.
    await goHome(phone);
    await tapControl(phone, 'pfb_Home', 'btnHard');
    await tap(phone, await control(page, 'list', 0));
    await waitForState(page, inLevel(true, 0), 'the first hard level after quick taps on the tab and its cell', 10000);
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});
