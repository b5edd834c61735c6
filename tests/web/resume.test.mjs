// A level left mid-play by a reload comes back with Continue: the same board, worm and moves.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  closePhone, control, enterFirstLevel, evaluate, move, openPhone, playMoves, removeProfiles, screenshot, shows, startServer,
  storedSolution, tapControl, waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-resume-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

const continueShown = (page) => evaluate(page, () => {
  const c = window.sawdust.control('pfb_Gameplay', 'btnContinue');
  return !c.error && c.tappable;
});

test('a reload mid-level offers Continue, which puts the level back as it was left', async () => {
  const phone = await openPhone(join(profiles, 'resume'), origin + '/index.html');
  try {
    const { page } = phone;
    const start = await enterFirstLevel(phone);
    const solution = storedSolution(start);
    assert.ok(solution.length > 2, 'the first level takes more than two moves');
    // Two moves of it by the pad, each once the board rests (playMoves waits for a win).
    let left = start;
    for (const letter of solution.slice(0, 2)) {
      const before = JSON.stringify(left.worm);
      await move(phone, letter, 'pad');
      left = await waitForState(page, (s) => s.ready && JSON.stringify(s.worm) !== before, `the move ${letter}`);
    }
    assert.equal(left.won, false);
    await waitForState(page, (s) => s.saved, 'the moves written to the store');

    await page.reload();
    await waitForState(page, (s) => shows(s, 'pfb_Home') && s.ready, 'home after the reload');
    await tapControl(phone, 'list', String(start.level));
    const fresh = await waitForState(page, (s) => shows(s, 'pfb_Gameplay') && s.ready && !s.creating,
      'the level made again');
    assert.deepEqual(fresh.worm, start.worm, 'the level starts fresh until Continue');
    await control(page, 'pfb_Gameplay', 'btnContinue');
    await screenshot(page, 'resume-offered.png');

    await tapControl(phone, 'pfb_Gameplay', 'btnContinue');
    const back = await waitForState(page, (s) => s.ready && JSON.stringify(s.worm) === JSON.stringify(left.worm),
      'the worm where the play left it');
    assert.equal(back.won, false);
    assert.equal(await continueShown(page), false, 'the offer goes once taken');
    await screenshot(page, 'resume-continued.png');

    // The rest of the solution wins from there: the board came back whole.
    const rest = await playMoves(phone, solution.slice(2), ['pad']);
    assert.equal(rest[rest.length - 1].won, true);
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});
