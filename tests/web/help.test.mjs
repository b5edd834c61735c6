// Show a move in the browser: the pad's button for the first move glows and an arrow shows at
// the worm's head until it moves, the search leaving the page's frames going meanwhile.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  atRest, closePhone, enterFirstLevel, move, openPhone, removeProfiles, screenshot, shows, startServer, storedSolution,
  tapControl, waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-help-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

const PAD = { U: 'btnUp', D: 'btnDown', L: 'btnLeft', R: 'btnRight' };

test('Show a move lights the first move of the stored shortest solution and plays it to a win', async () => {
  const phone = await openPhone(join(profiles, 'help'), origin + '/index.html');
  try {
    const { page } = phone;
    const start = await enterFirstLevel(phone);
    const solution = storedSolution(start);
    // The first level has one shortest solution: each move shown is the stored one's next.
    for (let i = 0; i < solution.length; ++i) {
      await tapControl(phone, 'pfb_Gameplay', 'btnNextMove');
      const shown = await waitForState(page, (s) => s.help && s.help.glow && s.help.arrow, `move ${i + 1} shown`, 10000);
      assert.equal(shown.help.glow, PAD[solution[i]]);
      if (i === 0) await screenshot(page, 'help-next-move.png');
      const before = JSON.stringify(shown.worm);
      await move(phone, solution[i], 'pad');
      if (i < solution.length - 1) {
        await waitForState(page, (s) => atRest(s) && JSON.stringify(s.worm) !== before && s.help && !s.help.glow &&
          !s.help.arrow, `the glow gone after move ${i + 1}`, 10000);
      } else {
        await waitForState(page, (s) => s.won, 'the win', 10000);
      }
    }
    await waitForState(page, (s) => shows(s, 'pfb_Result'), 'the result screen');
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});
