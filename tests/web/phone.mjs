// A phone for the browser tests: Debian's chromium started as its own process on a profile
// folder (so it can be killed like a real browser and started again on the same profile),
// driven through playwright-core over CDP at a phone's viewport with touch.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
export const site = process.env.SAWDUST_WEB_SITE || join(root, 'build/web/site');
export const artefacts = join(root, 'build/web/artefacts');
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };

// The keys of the moves in a level's stored solution.
export const KEYS = { U: 'ArrowUp', D: 'ArrowDown', L: 'ArrowLeft', R: 'ArrowRight' };

// The stored shortest solution of the level the game shows.
export function storedSolution(s) {
  const file = join(root, 'assets/levels', s.hard ? 'hard' : 'normal', String(s.level).padStart(3, '0') + '.json');
  return JSON.parse(readFileSync(file, 'utf8')).Solution;
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set CHROMIUM)');
}

export async function startServer() {
  const server = await serve(site, 0);
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// Chromium processes started here whose group may still have a member.
const live = new Set();

// Starts chromium on `profile` and opens `url` in a phone-sized, touch-enabled page.
// `options.args`: more chromium flags; `options.init`: a script run in the page before its own.
// Returns { process, browser, page, problems } where problems collects page errors and
// console errors as they happen.
export async function openPhone(profile, url, options = {}) {
  mkdirSync(profile, { recursive: true });
  const args = [
    '--headless', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic',
    // WebGL through SwiftShader: there is no GPU here.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    `--window-size=${PHONE.width},${PHONE.height}`,
  ];
  // Chromium refuses to start as root with its sandbox on; users' machines keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  args.push(...(options.args || []));
  // Its own process group, so that a kill takes its helpers (GPU, network, storage) with it:
  // they go on writing to the profile for a while after the browser itself has gone.
  const child = spawn(findChromium(), [...args, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  live.add(child);
  const endpoint = await new Promise((resolveUrl, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start:\n' + seen)), 30000);
    child.stderr.on('data', (chunk) => {
      seen += chunk;
      const m = /DevTools listening on (ws:\S+)/.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolveUrl(m[1]);
      }
    });
    child.once('exit', (code) => reject(new Error(`chromium exited (${code}):\n${seen}`)));
  });
  child.stderr.resume();
  const browser = await chromium.connectOverCDP(endpoint);
  const context = browser.contexts()[0];
  const page = context.pages()[0] || (await context.newPage());
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { ...PHONE, mobile: true });
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push('console error: ' + m.text());
  });
  if (options.init) await page.addInitScript(options.init);
  quiet.set(page, cdp);
  await page.goto(url);
  return { process: child, browser, page, cdp, problems };
}

// Playwright's own evaluate counts as a user gesture, which would let the page start sound or
// vibrate before any touch: the game's state is read through CDP instead, as a script with no
// gesture. Pages opened without openPhone fall back to Playwright.
const quiet = new WeakMap(); // page -> its CDP session
export async function evaluate(page, fn, arg) {
  const cdp = quiet.get(page);
  if (!cdp) return page.evaluate(fn, arg);
  const expression = `(${fn.toString()})(${JSON.stringify(arg === undefined ? null : arg)})`;
  const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) {
    throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
  }
  return r.result.value;
}

function groupAlive(pid) {
  try {
    process.kill(-pid, 0);
    return true;
  } catch {
    return false;
  }
}

// Kills the browser's whole process group and waits until every member has gone.
async function killGroup(child) {
  const exited = child.exitCode !== null || child.signalCode !== null ? Promise.resolve() : new Promise((r) => child.once('exit', r));
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // the group is empty already
  }
  await exited;
  const deadline = Date.now() + 10000;
  while (groupAlive(child.pid)) {
    if (Date.now() > deadline) throw new Error(`chromium's helpers (process group ${child.pid}) outlived a kill by 10 s`);
    await new Promise((r) => setTimeout(r, 20));
  }
  live.delete(child);
}

// A kill, not a close: the browser gets no chance to flush anything.
export async function killPhone(phone) {
  await killGroup(phone.process);
}

export async function closePhone(phone) {
  try {
    await phone.browser.close();
  } catch {
    // already gone
  }
  // Whatever of it is still running is stopped now, so that nothing writes to the profile after.
  await killGroup(phone.process);
}

// Removes a folder of profiles once every browser started here has stopped, including any a
// failed test left open.
export async function removeProfiles(folder) {
  for (const child of [...live]) await killGroup(child);
  rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

export function state(page) {
  return evaluate(page, () => (window.sawdust ? window.sawdust.state() : null));
}

// Waits for the game to have started and for `predicate(state)` to hold.
export async function waitForState(page, predicate, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    last = await state(page);
    if (last && predicate(last)) return last;
    if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${what}; the game shows ${JSON.stringify(last)}`);
    await page.waitForTimeout(50);
  }
}

// Waits until the game has run a frame since now, so the touch event just sent has reached it
// and the next one lands in a later frame.
async function nextFrame(page) {
  const then = (await waitForState(page, (s) => s.started, 'the game')).time;
  await waitForState(page, (s) => s.time > then, 'the next frame', 10000);
}

function touch(phone, type, p) {
  return phone.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
}

// A finger drawn across the screen in CSS pixels of the viewport: down, a few moves, each in a
// frame of its own (moves that all land in one frame are one jump, not a stroke), up.
export async function swipe(phone, from, to, steps = 2) {
  await touch(phone, 'touchStart', from);
  await nextFrame(phone.page);
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await touch(phone, 'touchMove', { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t });
    await nextFrame(phone.page);
  }
  await touch(phone, 'touchEnd');
}

// A quick tap: down and up sent together, without waiting for the browser in between. Frames
// here are slow (a software renderer at three device pixels to each CSS pixel), and a finger
// held over two of them would be a long press, which repeats on the pad.
export async function tap(phone, at) {
  await Promise.all([touch(phone, 'touchStart', at), touch(phone, 'touchEnd')]);
}

export async function screenshot(page, name) {
  mkdirSync(artefacts, { recursive: true });
  const path = join(artefacts, name);
  await page.screenshot({ path });
  return path;
}

export const shows = (s, screen) => Array.isArray(s.screens) && s.screens.includes(screen);
export const atRest = (s) => s.started && s.ready;

// A screen's control in CSS pixels of the viewport, once a finger could reach it: tappable and
// in the same place over two frames, so a panel still scaling in is not tapped mid-way.
export async function control(page, screen, field, timeout = 30000) {
  const deadline = Date.now() + timeout;
  let last = null;
  for (;;) {
    const found = await evaluate(page, ([s, f]) => {
      const c = window.sawdust.control(s, f);
      const canvas = document.getElementById('canvas');
      const ratio = canvas.width / canvas.clientWidth;
      const time = window.sawdust.state().time;
      return c.error ? c : { x: c.x / ratio, y: c.y / ratio, tappable: c.tappable, time };
    }, [screen, String(field)]);
    const still = last && found.tappable && last.tappable && found.x === last.x && found.y === last.y;
    if (still && found.time > last.time) return found;
    if (!last || found.time !== last.time || found.error) last = found;
    if (Date.now() > deadline) throw new Error(`${screen}/${field} never became tappable: ${JSON.stringify(found)}`);
    await page.waitForTimeout(50);
  }
}

export async function tapControl(phone, screen, field) {
  await tap(phone, await control(phone.page, screen, field));
}

// A fresh profile opens on the home screen under the welcome panel; its Play opens the first
// level, and the guide through it is skipped (its steps take taps anywhere on the screen).
// Returns the state once that level is at rest.
export async function enterFirstLevel(phone) {
  await waitForState(phone.page, (s) => shows(s, 'pfb_Home') && shows(s, 'pfb_TutorialPanel'), 'the welcome panel');
  await tapControl(phone, 'pfb_TutorialPanel', 'button1');
  await tapControl(phone, 'pfb_TutorialPanel', 'btnSkip');
  return waitForState(phone.page, (s) => shows(s, 'pfb_Gameplay') && atRest(s), 'the first level at rest');
}

const PAD = { U: 'btnUp', D: 'btnDown', L: 'btnLeft', R: 'btnRight' };
const DIRECTION = { U: [0, -1], D: [0, 1], L: [-1, 0], R: [1, 0] }; // on screen, y down

// One move the way a player makes it: 'swipe' on the play area, 'pad' on the gameplay
// screen's buttons, or 'key' on the keyboard.
export async function move(phone, letter, how) {
  if (how === 'pad') {
    await tapControl(phone, 'pfb_Gameplay', PAD[letter]);
  } else if (how === 'swipe') {
    // The middle of the screen is play area: the board, away from the pad and the top bar.
    const from = { x: PHONE.width / 2, y: PHONE.height / 2 };
    const [dx, dy] = DIRECTION[letter];
    await swipe(phone, from, { x: from.x + dx * 80, y: from.y + dy * 80 });
  } else {
    await phone.page.keyboard.press(KEYS[letter]);
  }
}

// Plays `moves`, each once the board is at rest, taking the ways to move in turn. Returns the
// state after each move (the last one once the level is won).
export async function playMoves(phone, moves, ways = ['key']) {
  const states = [];
  let before = await state(phone.page);
  for (let i = 0; i < moves.length; ++i) {
    const last = i === moves.length - 1;
    await move(phone, moves[i], ways[i % ways.length]);
    const moved = (s) => JSON.stringify(s.worm) !== JSON.stringify(before.worm);
    before = await waitForState(phone.page, (s) => (last ? s.won : atRest(s) && moved(s)),
      `move ${i + 1} (${moves[i]} by ${ways[i % ways.length]}) of ${moves}`);
    states.push(before);
  }
  return states;
}
