// The browser's preference store and the page's lifecycle, in chromium: damaged records, a
// storage quota that refuses writes, and a hidden page.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  closePhone, enterFirstLevel, killPhone, openPhone, removeProfiles, playMoves, shows, startServer, storedSolution, tapControl,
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

// Runs `body(db)` on the game's database from a page of the same origin that is not the game.
function withDatabase(page, body) {
  return page.evaluate(async (source) => {
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open('sawdust', 1);
      r.onupgradeneeded = () => {
        r.result.createObjectStore('prefs', { keyPath: 'k' });
        r.result.createObjectStore('aside', { autoIncrement: true });
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    try {
      return await new Function('db', 'return (' + source + ')(db)')(db);
    } finally {
      db.close();
    }
  }, body.toString());
}



const readAll = (db) => Promise.all(['prefs', 'aside'].map((name) => new Promise((resolve) => {
  const r = db.transaction(name).objectStore(name).getAll();
  r.onsuccess = () => resolve(r.result);
})));

test('damaged records are moved aside and start from defaults; sound ones load', async () => {
  const phone = await openPhone(join(profiles, 'damaged'), origin + '/manifest.webmanifest');
  try {
    await withDatabase(phone.page, (db) => new Promise((resolve) => {
      const tx = db.transaction('prefs', 'readwrite');
      const prefs = tx.objectStore('prefs');
      prefs.put({ k: 'Apple', t: 'string', v: '1' });
      prefs.put({ k: 'CurrentLevel', t: 'int', v: 'two' });     // wrong kind
      prefs.put({ k: 'HintCount', t: 'int', v: 2.5 });          // not an integer
      prefs.put({ k: 'LevelPassed', t: 'int', v: 2 ** 31 });    // past 32 bits
      prefs.put({ k: 'Vibration', t: 'bool', v: true });        // no such kind
      tx.oncomplete = resolve;
    }));
    await phone.page.goto(origin + '/index.html');
    phone.problems.length = 0; // the page before it had no icon to show
    const s = await waitForState(phone.page, (st) => st.started, 'the game');
    assert.equal(s.apple.charAt(0), '1');
    assert.equal(s.level, 0);
    // The game has written since; the damaged records are kept aside, not in the store.
    await waitForState(phone.page, (st) => st.saved, 'the first writes saved');
    const [prefs, aside] = await withDatabase(phone.page, readAll);
    assert.deepEqual(aside.map((a) => a.key).sort(), ['CurrentLevel', 'HintCount', 'LevelPassed', 'Vibration']);
    for (const r of prefs) assert.notDeepEqual(r, { k: 'CurrentLevel', t: 'int', v: 'two' });
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});

test('writes the browser refuses are kept and saved whole with the next change it accepts', async () => {
  const profile = join(profiles, 'refused');
  let phone = await openPhone(profile, origin + '/index.html');
  try {
    const { page } = phone;
    const start = await enterFirstLevel(phone);
    await waitForState(page, (s) => s.saved, 'the first writes saved');
    // Every transaction the game starts is aborted, as the browser does when its quota is spent.
    await page.evaluate(() => {
      window.realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value) {
        const request = window.realPut.call(this, value);
        this.transaction.abort();
        return request;
      };
    });
    await playMoves(phone, storedSolution(start));
    const won = await waitForState(page, (s) => shows(s, 'pfb_Result') && s.apple.charAt(start.level) === '1', 'the win');
    assert.equal(won.saved, false);
    await page.evaluate(() => { IDBObjectStore.prototype.put = window.realPut; });
    // Next: the new current level is written, and that write carries the mark with it.
    await tapControl(phone, 'pfb_Result', 'btnNext');
    await waitForState(page, (s) => s.saved && s.level !== start.level, 'the next level, saved');
    await killPhone(phone);

    phone = await openPhone(profile, origin + '/index.html');
    const again = await waitForState(phone.page, (s) => s.started, 'the game on the same profile');
    assert.equal(again.apple.charAt(start.level), '1');
  } finally {
    await closePhone(phone);
  }
});

test('a win keeps its marks and its count in one transaction', async () => {
  const phone = await openPhone(join(profiles, 'grouped'), origin + '/index.html');
  try {
    const { page } = phone;
    const start = await enterFirstLevel(phone);
    await waitForState(page, (s) => s.saved, 'the first writes saved');
    // The keys each transaction puts, in the order the transactions began.
    await page.evaluate(() => {
      window.putKeys = [];
      const byTransaction = new Map();
      const realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value) {
        if (!byTransaction.has(this.transaction)) {
          byTransaction.set(this.transaction, []);
          window.putKeys.push(byTransaction.get(this.transaction));
        }
        byTransaction.get(this.transaction).push(value.k);
        return realPut.call(this, value);
      };
    });
    await playMoves(phone, storedSolution(start));
    await waitForState(page, (s) => shows(s, 'pfb_Result') && s.apple.charAt(start.level) === '1' && s.saved, 'the win, saved');
    const putKeys = await page.evaluate(() => window.putKeys);
    const progress = ['Apple', 'AppleHard', 'LevelPassed'];
    const touching = putKeys.filter((keys) => keys.some((k) => progress.includes(k)));
    assert.deepEqual(touching.map((keys) => keys.filter((k) => progress.includes(k)).sort()), [progress]);
  } finally {
    await closePhone(phone);
  }
});

test('a hidden page stops the game and a shown one goes on', async () => {
  const phone = await openPhone(join(profiles, 'hidden'), origin + '/index.html');
  try {
    const { page } = phone;
    await waitForState(page, (s) => shows(s, 'pfb_Home'), 'the home screen');
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const stopped = await waitForState(page, () => true, 'the state');
    await page.waitForTimeout(500);
    assert.equal((await waitForState(page, () => true, 'the state')).time, stopped.time);
    await setHidden(false);
    await waitForState(page, (s) => s.time > stopped.time, 'the clock going on');
  } finally {
    await closePhone(phone);
  }
});
