// The language in the browser: a page whose browser prefers German starts in German and one that
// prefers anything else in English; the accessibility page's Language row is kept in the page's
// database and wins over the browser's language when the game is opened again.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { atRest, closePhone, enterFirstLevel, openPhone, removeProfiles, screenshot, shows, startServer, tapControl, waitForState } from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-language-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

// Chromium takes the page's languages (navigator.languages) from these.
const browserIn = (locale) => ({ args: [`--lang=${locale}`, `--accept-lang=${locale}`] });

test('the browser language picks German or English, and the chosen language is kept over it', async () => {
  for (const [locale, expected] of [['de-DE', 'de'], ['fr-FR', 'en'], ['en-US', 'en']]) {
    const phone = await openPhone(join(profiles, locale), origin + '/index.html', browserIn(locale));
    try {
      const s = await waitForState(phone.page, (st) => st.started && st.language !== undefined, 'the game started');
      assert.equal(s.language, expected, locale);
      assert.equal(s.languageSetting, '', 'nothing chosen yet');
      assert.deepEqual(phone.problems, []);
    } finally {
      await closePhone(phone);
    }
  }

  // A German browser's player chooses English on the accessibility page.
  const profile = join(profiles, 'chooser');
  const first = await openPhone(profile, origin + '/index.html', browserIn('de-DE'));
  try {
    await enterFirstLevel(first);
    await tapControl(first, 'pfb_Gameplay', 'btnHome');
    await waitForState(first.page, (s) => shows(s, 'pfb_Home') && atRest(s), 'home at rest');
    await tapControl(first, 'pfb_Home', 'btnSettings');
    await tapControl(first, 'pfb_Settings', 'btnAccess');
    await waitForState(first.page, (s) => shows(s, 'pfb_Access') && atRest(s), 'the accessibility page');
    await screenshot(first.page, 'language-de.png');
    await tapControl(first, 'pfb_Access', 'btnLanguage');
    await waitForState(first.page, (s) => s.language === 'en' && s.languageSetting === 'en' && s.saved, 'English chosen and stored');
    assert.deepEqual(first.problems, []);
  } finally {
    await closePhone(first);
  }
  const again = await openPhone(profile, origin + '/index.html', browserIn('de-DE'));
  try {
    const s = await waitForState(again.page, (st) => st.started && st.language !== undefined, 'the game opened again');
    assert.equal(s.language, 'en', 'the choice wins over the browser');
    assert.deepEqual(again.problems, []);
  } finally {
    await closePhone(again);
  }
});
