// A game pad in the browser, through the page's Gamepad API (a simulated pad stands in for
// navigator.getGamepads), and "Reduced motion" starting on where the page asks for less motion.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { closePhone, enterFirstLevel, evaluate, openPhone, removeProfiles, shows, startServer, waitForState } from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-pad-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

// A standard-mapping pad, connected from the start; window.padButton(i, down) presses or lets
// go of its button i (12 up, 13 down, 14 left, 15 right, 0 A, 1 B, 9 Start).
const FAKE_PAD = `
  (() => {
    const pad = {
      id: 'simulated pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    };
    navigator.getGamepads = () => [pad];
    window.padButton = (i, down) => {
      pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp += 1;
    };
  })();
`;

// The game reads the pad once a frame. Each edge is held until the game's clock has moved on,
// so one frame has read it however slowly a loaded machine draws, and no longer, so a held
// direction never reaches the pad's repeat (0.15 s, more than the longest frame the game takes).
async function pressPad(page, button) {
  for (const down of [true, false]) {
    await evaluate(page, ([i, d]) => new Promise((done) => {
      window.padButton(i, d);
      const before = window.sawdust.state().time;
      const poll = () => (window.sawdust.state().time !== before ? done() : setTimeout(poll, 4));
      poll();
    }), [button, down]);
  }
}

test('a pad moves the worm with its D-pad, opens the settings with Start and backs out with B', async () => {
  const phone = await openPhone(join(profiles, 'pad'), origin + '/index.html', { init: FAKE_PAD });
  try {
    const { page } = phone;
    const start = await enterFirstLevel(phone);
    await pressPad(page, 15); // right
    const moved = await waitForState(page, (s) => s.ready && String(s.worm) !== String(start.worm), 'the worm moved by the pad');
    assert.equal(moved.worm[0][0], start.worm[0][0] + 1, 'one cell right');

    await pressPad(page, 9); // Start
    await waitForState(page, (s) => shows(s, 'pfb_Settings'), 'the settings opened by Start');
    await pressPad(page, 1); // B
    await waitForState(page, (s) => !shows(s, 'pfb_Settings') && shows(s, 'pfb_Gameplay'), 'the settings closed by B');
    await pressPad(page, 1);
    await waitForState(page, (s) => shows(s, 'pfb_Home') && !shows(s, 'pfb_Gameplay') && !shows(s, 'pfb_Loading'), 'home by B');
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});

test('a page that asks for reduced motion starts with it on; one that does not, off', async () => {
  for (const [media, expected] of [['reduce', 1], ['no-preference', 0]]) {
    const phone = await openPhone(join(profiles, 'motion-' + media), 'about:blank');
    try {
      const { page, cdp } = phone;
      await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-motion', value: media }] });
      await page.goto(origin + '/index.html');
      const s = await waitForState(page, (st) => st.started && st.reducedMotion !== undefined, 'the game started');
      assert.equal(s.reducedMotion, expected, media);
      assert.deepEqual(phone.problems, []);
    } finally {
      await closePhone(phone);
    }
  }
});
