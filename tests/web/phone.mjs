// A phone for the browser tests: Debian's chromium started as its own process on a profile
// folder (so it can be killed like a real browser and started again on the same profile),
// driven through playwright-core over CDP at a phone's viewport with touch.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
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

// Starts chromium on `profile` and opens `url` in a phone-sized, touch-enabled page.
// Returns { process, browser, page, problems } where problems collects page errors and
// console errors as they happen.
export async function openPhone(profile, url) {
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
  const child = spawn(findChromium(), [...args, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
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
  await page.goto(url);
  return { process: child, browser, page, cdp, problems };
}

// A kill, not a close: the browser gets no chance to flush anything.
export async function killPhone(phone) {
  const exited = new Promise((r) => phone.process.once('exit', r));
  phone.process.kill('SIGKILL');
  await exited;
}

export async function closePhone(phone) {
  try {
    await phone.browser.close();
  } catch {
    // already gone
  }
  if (phone.process.exitCode === null) await killPhone(phone);
}

export function state(page) {
  return page.evaluate(() => window.sawdust.state());
}

// Waits for the game to have started and for `predicate(state)` to hold.
export async function waitForState(page, predicate, what, timeout = 30000) {
  await page.waitForFunction(() => window.sawdust !== undefined, null, { timeout });
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    last = await state(page);
    if (predicate(last)) return last;
    if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${what}; the game shows ${JSON.stringify(last)}`);
    await page.waitForTimeout(50);
  }
}

// Touches in CSS pixels of the viewport, as a finger would: down, a few moves, up.
export async function swipe(cdp, from, to, steps = 6) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove',
      touchPoints: point({ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t }),
    });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export async function tap(cdp, at) {
  await swipe(cdp, at, at, 0);
}

export async function screenshot(page, name) {
  mkdirSync(artefacts, { recursive: true });
  const path = join(artefacts, name);
  await page.screenshot({ path });
  return path;
}
