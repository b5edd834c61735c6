// The browser build played as a phone would: Debian's chromium at 390 x 844 CSS pixels, three
// device pixels to each, with touch. Run by tools/web.sh test (which builds the site first).
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  KEYS, PHONE, closePhone, killPhone, openPhone, screenshot, startServer, storedSolution, waitForState,
} from './phone.mjs';


let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-'));
});
after(() => {
  server?.close();
  if (profiles) rmSync(profiles, { recursive: true, force: true });
});

const ready = (s) => s.started && s.ready;


test('the game fills a phone screen at its pixel density, with no page errors, and works offline', async () => {
  const phone = await openPhone(join(profiles, 'first'), origin + '/index.html');
  try {
    const { page, problems } = phone;
    await waitForState(page, ready, 'the first level at rest');
    const layout = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return {
        pixels: [c.width, c.height], box: [r.width, r.height],
        scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
        loadingShown: !document.getElementById('loading').hidden,
        touchAction: getComputedStyle(document.body).touchAction,
        manifest: document.querySelector('link[rel=manifest]')?.href,
      };
    });
    assert.deepEqual(layout.box, [PHONE.width, PHONE.height]);
    assert.deepEqual(layout.pixels, [PHONE.width * PHONE.deviceScaleFactor, PHONE.height * PHONE.deviceScaleFactor]);
    assert.equal(layout.scrolls, false);
    assert.equal(layout.loadingShown, false);
    assert.equal(layout.touchAction, 'none');
    const manifest = await (await fetch(layout.manifest)).json();
    assert.equal(manifest.name, 'Sawdust');
    await screenshot(page, 'home.png');

    // Once the service worker holds the site, the game starts with no network at all.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await waitForState(page, (s) => s.started, 'the game after a reload');
    await page.context().setOffline(true);
    await page.reload();
    await waitForState(page, ready, 'the game started offline');
    await page.context().setOffline(false);
    assert.deepEqual(problems, []);
  } finally {
    await closePhone(phone);
  }
});

test('a level won by its stored solution stays won after the browser is killed; a second tab stays out', async () => {
  const profile = join(profiles, 'player');
  const url = origin + '/index.html';
  let phone = await openPhone(profile, url);
  let won;
  try {
    const { page, problems } = phone;
    const start = await waitForState(page, ready, 'the first level at rest');
    assert.notEqual(start.apple.charAt(start.level), '1', 'a fresh profile has no marks');
    const moves = storedSolution(start);
    assert.ok(moves.length > 0);
    await screenshot(page, 'level.png');

    let before = start;
    for (const [i, move] of [...moves].entries()) {
      await page.keyboard.press(KEYS[move]);
      const last = i === moves.length - 1;
      const moved = (s) => JSON.stringify(s.worm) !== JSON.stringify(before.worm);
      const now = await waitForState(page, (s) => (last ? s.won : ready(s) && moved(s)),
        `move ${i + 1} (${move}) of ${moves}`);
      if (i === 0 && move === 'R') {
        // The level opens with the worm facing right: the head went one cell on.
        assert.equal(now.worm[0][0], before.worm[0][0] + 1, `head ${before.worm[0]} -> ${now.worm[0]}`);
      }
      before = now;
    }
    // Killed the moment the browser has acknowledged the mark: nothing later may be needed.
    won = await waitForState(page, (s) => s.won && s.saved && s.apple.charAt(start.level) === '1', 'the mark saved');
    assert.deepEqual(problems, []);
    won.level = start.level;
    await killPhone(phone);

    phone = await openPhone(profile, url);
    const again = await waitForState(phone.page, (s) => s.started, 'the game on the same profile');
    assert.equal(again.apple.charAt(won.level), '1', `marks after the kill: "${again.apple}"`);

    // The same game in a second tab refuses to run: it would write over the first.
    const second = await phone.browser.contexts()[0].newPage();
    await second.goto(url);
    await second.waitForSelector('#refused:not([hidden])', { timeout: 30000 });
    assert.match(await second.textContent('#message'), /already open in another tab/);
    assert.equal(await second.evaluate(() => window.sawdust), undefined);
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});

test('options in the address that the game cannot take are refused on the page', async () => {
  const phone = await openPhone(join(profiles, 'options'), origin + '/index.html?args=--after+soon');
  try {
    await phone.page.waitForSelector('#refused:not([hidden])', { timeout: 30000 });
    assert.match(await phone.page.textContent('#message'), /--after/);
    assert.equal(await phone.page.evaluate(() => window.sawdust), undefined);
  } finally {
    await closePhone(phone);
  }
});
