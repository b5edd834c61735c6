// A phone's notch, rounded corners and home indicator: with the page's safe-area insets set,
// upright and on its side, every control and the banner stay out of the bands they cover.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  PHONE, atRest, closePhone, enterFirstLevel, evaluate, openPhone, removeProfiles, screenshot, shows, startServer,
  waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-safe-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

// Chromium's own emulation of a phone's insets, which env(safe-area-inset-*) then reports; a
// chromium without it gets the page's stand-in variables instead. Returns which was used.
async function setInsets(phone, insets) {
  const [top, right, bottom, left] = insets;
  try {
    await phone.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top, right, bottom, left } });
    return 'emulation';
  } catch {
    await evaluate(phone.page, (i) => {
      const s = document.documentElement.style;
      ['top', 'right', 'bottom', 'left'].forEach((side, n) => s.setProperty('--sawdust-safe-' + side, i[n] + 'px'));
    }, insets);
    return 'variables';
  }
}

// Every control shown and the banner lie inside the safe area; returns how many were checked.
async function checkClear(page, insets, what) {
  const { layout, dpr } = await evaluate(page, () => ({ layout: window.sawdust.layout(), dpr: window.devicePixelRatio }));
  const [wx, wy, ww, wh] = layout.window;
  const [top, right, bottom, left] = insets;
  const safe = layout.safe.map((v) => v / dpr);
  const want = [left, top, ww / dpr - left - right, wh / dpr - top - bottom];
  assert.equal(wx + wy, 0);
  safe.forEach((v, i) => assert.ok(Math.abs(v - want[i]) <= 1, `${what}: safe area ${safe} is not the window less ${insets}`));
  const boxes = Object.entries(layout.controls);
  if (layout.banner) boxes.push(['the banner', layout.banner]);
  assert.ok(boxes.length >= 10, `${what}: the top buttons, the pad and the rest are shown: ${JSON.stringify(layout)}`);
  for (const [name, r] of boxes) {
    const [x, y, w, h] = r.map((v) => v / dpr);
    const inside = x >= safe[0] - 1 && y >= safe[1] - 1 && x + w <= safe[0] + safe[2] + 1 && y + h <= safe[1] + safe[3] + 1;
    assert.ok(inside, `${what}: ${name} [${x}, ${y}, ${w}, ${h}] lies in a band outside [${safe}]`);
  }
  return boxes.length;
}

test('upright and on its side, the controls and the banner stay out of the safe-area bands', async () => {
  const phone = await openPhone(join(profiles, 'safe'), origin + '/index.html');
  try {
    const { page, cdp } = phone;
    await waitForState(page, (s) => s.started, 'the game started');
    const upright = [47, 0, 34, 0];
    const how = await setInsets(phone, upright);
    console.log(`safe area set through ${how}`);
    await waitForState(page, (s) => String(s.safeArea) === String(upright), 'the game told of the insets');
    await enterFirstLevel(phone);
    await page.waitForTimeout(500);
    await checkClear(page, upright, 'upright');
    await screenshot(page, 'safe-area-upright.png');

    // On its side: the notch at the left, the home indicator below; the page's viewport turns.
    const side = [0, 47, 21, 47];
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...PHONE, width: PHONE.height, height: PHONE.width, mobile: true,
      screenOrientation: { type: 'landscapePrimary', angle: 90 } });
    await setInsets(phone, side);
    await waitForState(page, (s) => String(s.safeArea) === String(side) && shows(s, 'pfb_Gameplay') && atRest(s),
      'the game told of the turned insets');
    await page.waitForTimeout(500);
    await checkClear(page, side, 'on its side');
    await screenshot(page, 'safe-area-side.png');

    // No insets: the whole window is the game's again.
    await setInsets(phone, [0, 0, 0, 0]);
    await waitForState(page, (s) => String(s.safeArea) === '0,0,0,0', 'the insets gone');
    await page.waitForTimeout(300);
    await checkClear(page, [0, 0, 0, 0], 'without insets');
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});
