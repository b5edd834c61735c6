// The browser's Back goes back inside the game as Escape does, and leaves the page only from
// home with nothing open; the page asks once, after the first win, for its storage to be kept.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  closePhone, control, enterFirstLevel, evaluate, move, openPhone, playMoves, removeProfiles, screenshot, shows, startServer,
  storedSolution, tap, tapControl, waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-back-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

// Counts the page's calls to navigator.storage.persist, each answered "no".
const COUNT_PERSIST = `
  window.persistCalls = 0;
  if (navigator.storage) navigator.storage.persist = () => { ++window.persistCalls; return Promise.resolve(false); };
`;

const onHome = (s) => shows(s, 'pfb_Home') && !shows(s, 'pfb_Gameplay') && !shows(s, 'pfb_Loading');
const history = (page) => evaluate(page, () => ({
  length: window.history.length, ours: window.history.state?.sawdust === 'sawdust-inside', search: location.search,
  persistCalls: window.persistCalls,
}));
// The browser's Back: a popstate within the page (playwright's goBack waits for a navigation).
const back = (page) => evaluate(page, () => window.history.back());

async function waitForHistory(page, predicate, what) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const h = await history(page);
    if (predicate(h)) return h;
    if (Date.now() > deadline) throw new Error(`waited for ${what}; history is ${JSON.stringify(h)}`);
    await page.waitForTimeout(50);
  }
}

test('Back goes from a level to home and closes the settings; from home it leaves the page; persist is asked once after the first win', async () => {
  const phone = await openPhone(join(profiles, 'back'), origin + '/index.html', { init: COUNT_PERSIST });
  try {
    const { page } = phone;
    const start = await enterFirstLevel(phone);
    // One move into the level, not yet a win.
    await move(phone, storedSolution(start)[0], 'pad');
    await waitForState(page, (s) => s.ready && String(s.worm) !== String(start.worm) && !s.won, 'the first move made');
    const base = (await waitForHistory(page, (h) => h.ours, 'an entry pushed in the level')).length;
    assert.equal((await history(page)).persistCalls, 0, 'nothing asked before a win');

    // From the level, home: the level stays the one to play, unwon, and our entry is gone.
    await back(page);
    const home = await waitForState(page, onHome, 'the home screen after Back in the level');
    assert.equal(home.level, start.level);
    assert.equal(home.apple, start.apple);
    const atHome = await waitForHistory(page, (h) => !h.ours, 'our entry taken off at home');
    assert.equal(atHome.length, base, 'one entry of ours at most');
    await screenshot(page, 'back-home.png');

    // The settings over home: Back closes them, and home is left at rest, entry gone.
    await tapControl(phone, 'pfb_Home', 'btnSettings');
    await waitForState(page, (s) => shows(s, 'pfb_Settings'), 'the settings');
    await waitForHistory(page, (h) => h.ours, 'an entry pushed under the settings');
    await screenshot(page, 'back-settings.png');
    await back(page);
    await waitForState(page, (s) => onHome(s) && !shows(s, 'pfb_Settings'), 'the settings closed by Back');
    assert.equal((await waitForHistory(page, (h) => !h.ours, 'our entry taken off')).length, base);

    // Home by the game's own button takes the entry off as well. The first win asks once;
    // the second does not ask again.
    for (const round of [1, 2]) {
      const level = await (async () => {
        await tap(phone, await control(page, 'list', start.level + round - 1));
        return waitForState(page, (s) => shows(s, 'pfb_Gameplay') && s.ready, `level ${round}`);
      })();
      await playMoves(phone, storedSolution(level), ['pad']);
      await waitForState(page, (s) => shows(s, 'pfb_Result'), 'the result screen');
      assert.equal((await history(page)).persistCalls, 1, `persist asked once by win ${round}`);
      await tapControl(phone, 'pfb_Result', 'btnHome');
      await waitForState(page, onHome, 'the home screen');
      await waitForHistory(page, (h) => !h.ours, 'our entry taken off by the game\'s own way home');
    }

    // From home with nothing open, Back leaves the game's page.
    await back(page);
    await page.waitForURL('about:blank', { timeout: 10000 });
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});

test('a reload piles up no entries, ?args= stays in the address, and a tap where the exit button was leaves the page running', async () => {
  const search = '?args=--level+assets/levels/normal/003.json';
  const phone = await openPhone(join(profiles, 'reload'), origin + '/index.html' + search);
  try {
    const { page } = phone;
    const inLevel = (s) => shows(s, 'pfb_Gameplay') && s.ready;
    await waitForState(page, inLevel, 'the level the address names');
    const first = await waitForHistory(page, (h) => h.ours, 'an entry pushed in the level');
    assert.equal(first.search, search);
    for (let i = 0; i < 2; ++i) {
      await page.reload();
      await waitForState(page, inLevel, 'the level after a reload');
      const again = await waitForHistory(page, (h) => h.ours, 'an entry pushed after the reload');
      assert.equal(again.length, first.length, 'a reload adds no entry');
      assert.equal(again.search, search);
    }

    // Back from the level, then a tap where the home screen's exit button was: the page goes
    // on drawing and answering, and its settings still open.
    await back(page);
    await waitForState(page, onHome, 'the home screen');
    const left = await waitForHistory(page, (h) => !h.ours, 'our entry taken off');
    assert.equal(left.search, search);
    await control(page, 'pfb_Home', 'btnSettings'); // home is in and at rest
    const exit = await evaluate(page, () => {
      const c = window.sawdust.control('pfb_Home', 'btnExit');
      const canvas = document.getElementById('canvas');
      return c.error ? c : { x: c.x * canvas.clientWidth / canvas.width, y: c.y * canvas.clientWidth / canvas.width };
    });
    assert.ok(!exit.error, JSON.stringify(exit));
    const then = (await waitForState(page, onHome, 'home')).time;
    await tap(phone, exit);
    await waitForState(page, (s) => onHome(s) && s.time > then + 0.5, 'frames after the tap', 10000);
    await tapControl(phone, 'pfb_Home', 'btnSettings');
    await waitForState(page, (s) => shows(s, 'pfb_Settings'), 'the settings after the tap', 10000);
    await screenshot(page, 'back-exit-tap.png');
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});
