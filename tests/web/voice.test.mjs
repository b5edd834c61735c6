// The page's live region: what the game says for a screen reader, read as the reader reads it.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  atRest, closePhone, enterFirstLevel, evaluate, KEYS, openPhone, playMoves, removeProfiles, startServer, waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-voice-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

const region = (page) => evaluate(page, () => {
  const live = document.getElementById('announcer');
  const box = live.getBoundingClientRect();
  return { text: live.textContent, live: live.getAttribute('aria-live'), width: box.width, height: box.height };
});

async function heard(page, text) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const now = await region(page);
    if (now.text === text) return now;
    if (Date.now() > deadline) throw new Error(`the live region says ${JSON.stringify(now.text)}, not ${JSON.stringify(text)}`);
    await page.waitForTimeout(50);
  }
}

test('the live region says the level, each move once it has come to rest, and the win', async () => {
  const phone = await openPhone(join(profiles, 'voice'), origin + '/index.html');
  try {
    const { page } = phone;
    await enterFirstLevel(phone);
    const start = await heard(page, 'Level 0');
    assert.equal(start.live, 'polite');
    assert.ok(start.width <= 1 && start.height <= 1, `the region is seen: ${start.width} x ${start.height}`);

    // The level's stored solution, RRR: the first step alone, then the rest to the win.
    await page.keyboard.press(KEYS.R);
    await heard(page, 'ate wood');
    await waitForState(page, atRest, 'the board at rest after the first step');
    await playMoves(phone, 'RR');
    await heard(page, 'ate wood and won in 3 moves, best 3');
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});
