// Sound and vibration in the browser build: the audio a browser keeps suspended until the first
// touch, the music paused and muted while the page is hidden, and the phone's vibration through
// navigator.vibrate (stubbed in the page, so the test sees what the game asked for).
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  closePhone, enterFirstLevel, evaluate, openPhone, removeProfiles, playMoves, shows, startServer, storedSolution, tapControl, waitForState,
} from './phone.mjs';

let server, origin, profiles;
before(async () => {
  ({ server, origin } = await startServer());
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-sound-'));
});
after(async () => {
  server?.close();
  if (profiles) await removeProfiles(profiles);
});

function setHidden(page, hidden) {
  return evaluate(page, (h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('sound starts at the first tap, stops while the page is hidden and fades back in when it returns', async () => {
  const phone = await openPhone(join(profiles, 'audio'), 'about:blank', {});
  try {
    const { page } = phone;
    // The browser's complaints about the sound: a context made before any gesture, a
    // deprecated node.
    const warned = [];
    page.on('console', (m) => {
      if (/AudioContext|ScriptProcessor|audio worklet/i.test(m.text())) warned.push(m.type() + ': ' + m.text());
    });
    await page.goto(origin + '/index.html');
    // The game starts its playlist once its first frame is up, a moment after the welcome panel.
    const first = await waitForState(page, (s) => shows(s, 'pfb_TutorialPanel') && s.music?.playing,
      'the welcome panel with the playlist started');
    assert.equal(first.audio, 'suspended', 'the browser holds the sound until a touch');
    // Its clock runs meanwhile, though nothing is heard.
    const held = await waitForState(page, (s) => s.music?.position >= 2, 'the music two seconds in, unheard');
    assert.equal(held.audio, 'suspended');

    await tapControl(phone, 'pfb_TutorialPanel', 'button1');
    const playing = await waitForState(page, (s) => s.audio === 'running', 'the sound after the first tap');
    assert.equal(playing.muted, false);
    // Played through an audio worklet, fed by the game's mixer as it runs.
    assert.equal(playing.audioOutput, 'worklet');
    const fed = await waitForState(page, (s) => s.audioFrames >= playing.audioFrames + 44100, 'a second of sound handed over');
    assert.ok(fed.time - playing.time < 3, `a second of sound took ${fed.time - playing.time} s of the game's time`);
    // What is heard first is the playlist from its first track's beginning, not two seconds in.
    assert.equal(playing.music.clip, first.music.clip);
    assert.ok(playing.music.position < 1, `the first track heard from ${playing.music.position} s`);

    await setHidden(page, true);
    const hidden = await waitForState(page, (s) => s.audio === 'suspended', 'the sound stopped while hidden');
    assert.equal(hidden.muted, true);
    assert.equal(hidden.music.playing, false);

    await setHidden(page, false);
    // The music comes back silent and rises over the fade to its volume.
    const back = await waitForState(page, (s) => s.audio === 'running' && s.music.playing && !s.muted, 'the sound back');
    assert.equal(back.music.clip, hidden.music.clip, 'the same track goes on');
    assert.ok(back.music.volume < 0.2, `fading in from silence, at ${back.music.volume}`);
    const faded = await waitForState(page, (s) => s.music.volume >= 0.299, 'the fade to the music volume', 15000);
    assert.ok(faded.time - back.time >= 2.5, `the fade took ${faded.time - back.time} s`);
    assert.deepEqual(phone.problems, []);
    assert.deepEqual(warned, []);
  } finally {
    await closePhone(phone);
  }
});

test('a win and the next level buzz the phone by their kinds; with vibration off a win does not', async () => {
  const stub = `
    window.buzzes = [];
    Object.defineProperty(Navigator.prototype, 'vibrate', {
      configurable: true,
      value: function (pattern) { window.buzzes.push(Array.isArray(pattern) ? pattern : [pattern]); return true; },
    });`;
  const phone = await openPhone(join(profiles, 'vibration'), origin + '/index.html', { init: stub });
  try {
    const { page } = phone;
    const buzzes = () => evaluate(page, () => window.buzzes.slice());
    const buzzed = async (count) => {
      for (let i = 0; i < 200 && (await buzzes()).length < count; ++i) await page.waitForTimeout(50);
      return buzzes();
    };
    const start = await enterFirstLevel(phone);
    const before = (await buzzes()).length;

    await playMoves(phone, storedSolution(start), ['key']);
    // A win is a strong buzz: one pulse of its length.
    assert.deepEqual((await buzzed(before + 1))[before], [150]);

    // Next is a medium one: weaker, so pulsed, 50 ms in all.
    await waitForState(page, (s) => shows(s, 'pfb_Result'), 'the result screen');
    await tapControl(phone, 'pfb_Result', 'btnNext');
    const medium = (await buzzed(before + 2))[before + 1];
    assert.ok(medium.length > 1, `pulsed: ${medium}`);
    assert.equal(medium.reduce((a, b) => a + b, 0), 50);

    // Switched off in the settings, the next win stays still.
    const next = await waitForState(page, (s) => shows(s, 'pfb_Gameplay') && s.ready && s.level === start.level + 1,
      'the next level');
    await tapControl(phone, 'pfb_Gameplay', 'btnSettings');
    await tapControl(phone, 'pfb_Settings', 'vibration');
    await tapControl(phone, 'pfb_Settings', 'btnBack');
    await waitForState(page, (s) => !shows(s, 'pfb_Settings'), 'the settings closed');
    const n = (await buzzes()).length;
    await playMoves(phone, storedSolution(next), ['key']);
    await waitForState(page, (s) => shows(s, 'pfb_Result'), 'the result screen');
    assert.equal((await buzzes()).length, n, 'nothing buzzed with vibration off');
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
  }
});
