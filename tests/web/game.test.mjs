// The browser build played as a phone would: Debian's chromium at 390 x 844 CSS pixels, three
// device pixels to each, with touch. Run by tools/web.sh test (which builds the site first).
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  PHONE, closePhone, control, enterFirstLevel, evaluate, killPhone, openPhone, removeProfiles, playMoves, screenshot, shows, startServer, storedSolution,
  waitForState,
} from './phone.mjs';


let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

const home = (s) => s.started && shows(s, 'pfb_Home');


test('the game fills a phone screen at its pixel density in both orientations, with no page errors, and works offline', async () => {
  const phone = await openPhone(join(profiles, 'first'), origin + '/index.html');
  try {
    const { page, problems } = phone;
    await waitForState(page, home, 'the home screen');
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
    // Home is in, the welcome over its shaded list.
    await control(page, 'pfb_TutorialPanel', 'btnWelcomeSkip');
    await screenshot(page, 'home.png');
    // A tab has nothing to quit: no exit button (tapping it used to freeze the page).
    const exit = await evaluate(page, () => window.sawdust.control('pfb_Home', 'btnExit'));
    assert.ok(exit.error || !exit.tappable, JSON.stringify(exit));

    // Turned to landscape, the canvas follows at the same density.
    const { cdp } = phone;
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...PHONE, width: PHONE.height, height: PHONE.width, mobile: true });
    await page.waitForFunction(([w, h]) => canvas.width === w && canvas.height === h,
      [PHONE.height * PHONE.deviceScaleFactor, PHONE.width * PHONE.deviceScaleFactor], { timeout: 30000 });
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...PHONE, mobile: true });

    // Once the service worker holds the site, the game starts with no network at all.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await waitForState(page, (s) => s.started, 'the game after a reload');
    await page.context().setOffline(true);
    await page.reload();
    await waitForState(page, home, 'the game started offline');
    await page.context().setOffline(false);
    assert.deepEqual(problems, []);
  } finally {
    await closePhone(phone);
  }
});

test('a tap opens a level; swipes, the pad and keys win it; the mark outlives a killed browser; a second tab stays out', async () => {
  const profile = join(profiles, 'player');
  const url = origin + '/index.html';
  let phone = await openPhone(profile, url);
  try {
    const start = await enterFirstLevel(phone);
    assert.notEqual(start.apple.charAt(start.level), '1', 'a fresh profile has no marks');
    await screenshot(phone.page, 'level.png');

    const moves = storedSolution(start);
    const ways = ['swipe', 'pad', 'key'];
    const states = await playMoves(phone, moves, ways);
    // Each way of moving moved the worm: its head went one cell the way it was sent, or fell.
    const heads = [start, ...states].map((s) => s.worm[0]);
    for (let i = 0; i < Math.min(moves.length, ways.length); ++i) {
      if (moves[i] !== 'R') continue;
      assert.equal(heads[i + 1][0], heads[i][0] + 1, `${ways[i]} ${moves[i]}: head ${heads[i]} -> ${heads[i + 1]}`);
    }
    // Killed the moment the browser has acknowledged the mark: nothing later may be needed.
    await waitForState(phone.page, (s) => s.won && s.saved && s.apple.charAt(start.level) === '1', 'the mark saved');
    await waitForState(phone.page, (s) => shows(s, 'pfb_Result'), 'the result screen');
    await screenshot(phone.page, 'result.png');
    assert.deepEqual(phone.problems, []);
    await killPhone(phone);

    phone = await openPhone(profile, url);
    const again = await waitForState(phone.page, home, 'the home screen on the same profile');
    assert.equal(again.apple.charAt(start.level), '1', `marks after the kill: "${again.apple}"`);
    assert.ok(!shows(again, 'pfb_TutorialPanel'), 'the welcome panel is for the first run only');
    await control(phone.page, 'list', start.level);
    await screenshot(phone.page, 'home-marked.png');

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

// An installed start makes its WebGL check in a worker, not on the page: a browser that has
// lost WebGL since its first visit is told so all the same.
test('an installed game in a browser that has lost WebGL is told so', async () => {
  const profile = join(profiles, 'webgl-lost');
  let phone = await openPhone(profile, origin + '/index.html');
  try {
    await waitForState(phone.page, home, 'the home screen');
    await phone.page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 60000 });
  } finally {
    await closePhone(phone);
  }
  phone = await openPhone(profile, origin + '/index.html', { args: ['--disable-webgl', '--disable-3d-apis'] });
  try {
    assert.equal(await phone.page.evaluate(() => !!navigator.serviceWorker.controller), true, 'the worker serves this start');
    await phone.page.waitForSelector('#refused:not([hidden])', { timeout: 30000 });
    assert.match(await phone.page.textContent('#message'), /needs WebGL/);
  } finally {
    await closePhone(phone);
  }
});

test('a browser without WebGL is told so; one without IndexedDB plays and says progress is not kept', async () => {
  const cases = [
    { name: 'no-webgl', options: { args: ['--disable-webgl', '--disable-3d-apis'] }, refused: /needs WebGL/ },
    { name: 'no-idb', options: { init: 'Object.defineProperty(window, "indexedDB", { value: undefined });' },
      notice: /no IndexedDB/ },
  ];
  for (const c of cases) {
    const phone = await openPhone(join(profiles, c.name), origin + '/index.html', c.options);
    try {
      const { page } = phone;
      if (c.refused) {
        await page.waitForSelector('#refused:not([hidden])', { timeout: 30000 });
        assert.match(await page.textContent('#message'), c.refused, c.name);
      } else {
        const s = await waitForState(page, home, `the home screen (${c.name})`);
        assert.equal(s.saved, false, 'nothing is stored, and the game does not pretend it is');
        assert.match(await page.textContent('#notice'), c.notice, c.name);
        assert.equal(await page.isVisible('#notice'), true);
      }
    } finally {
      await closePhone(phone);
    }
  }
});
