// The site as a phone keeps it: the first visit downloads the game once and installs it, a later
// start comes from the phone itself even when the server answers nothing, a new build is fetched
// in the background, announced, and run from the next start, the loading bar follows the bytes
// that arrive, and chromium finds the app installable.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { closePhone, evaluate, openPhone, removeProfiles, screenshot, shows, site, waitForState } from './phone.mjs';
import { serve } from './serve.mjs';

let profiles, copies;
before(() => {
  profiles = mkdtempSync(join(tmpdir(), 'sawdust-web-site-'));
  copies = mkdtempSync(join(tmpdir(), 'sawdust-web-copies-'));
});
after(async () => {
  if (profiles) await removeProfiles(profiles);
  if (copies) rmSync(copies, { recursive: true, force: true });
});

// A server of `dir` whose answers can be held back for ever (`net.silent = true`), and which
// counts the requests for each path.
async function server(dir) {
  const net = { silent: false, asked: new Map() };
  const s = await serve(dir, 0, '127.0.0.1', {
    gate: (req) => {
      const path = new URL(req.url, 'http://x').pathname;
      net.asked.set(path, (net.asked.get(path) || 0) + 1);
      return net.silent ? new Promise(() => {}) : null;
    },
  });
  net.origin = `http://127.0.0.1:${s.address().port}`;
  net.close = () => { s.closeAllConnections(); s.close(); };
  return net;
}

const atHome = (page, timeout = 60000) => waitForState(page, (s) => shows(s, 'pfb_Home'), 'the home screen', timeout);
// Once the worker runs the page and its cache holds every file of the build.
const installed = (page) => waitForCondition(page, async () => {
  const ready = await navigator.serviceWorker.ready;
  if (!navigator.serviceWorker.controller || ready.installing || ready.waiting) return null;
  return (await caches.keys()).filter((n) => n.startsWith('sawdust-'));
}, 'the worker installed');

async function waitForCondition(page, fn, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const v = await evaluate(page, fn);
    if (v) return v;
    if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${what}`);
    await page.waitForTimeout(100);
  }
}

test('a first visit downloads each file once; a later start comes from the phone while the server answers nothing', async () => {
  const net = await server(site);
  const profile = join(profiles, 'offline');
  let phone = await openPhone(profile, net.origin + '/index.html');
  try {
    await atHome(phone.page);
    const version = await evaluate(phone.page, () => window.sawdustVersion);
    assert.match(version, /^[0-9a-f]{16}$/);
    assert.deepEqual(await installed(phone.page), ['sawdust-' + version]);
    // The worker found the page's own downloads in its cache: nothing came down twice.
    for (const file of ['/sawdust.wasm', '/sawdust.data']) assert.equal(net.asked.get(file), 1, file);
    await closePhone(phone);

    net.silent = true;
    net.asked.clear();
    phone = await openPhone(profile, 'about:blank');
    const started = Date.now();
    await phone.page.goto(net.origin + '/index.html?args=--no-analytics', { waitUntil: 'commit' });
    await atHome(phone.page, 20000);
    const took = Date.now() - started;
    assert.equal(await evaluate(phone.page, () => window.sawdustVersion), version);
    // Nothing of the game went out. What the browser does on its own may: its look for a new
    // worker, and the page's address raced against the worker's start (no answer came to either).
    assert.deepEqual([...net.asked.keys()].filter((p) => p !== '/sw.js' && p !== '/index.html'), []);
    assert.ok(await evaluate(phone.page, () => performance.getEntriesByType('navigation')[0].workerStart > 0), 'the page came from the worker');
    assert.deepEqual(phone.problems, []);
    console.log(`started with a silent server in ${took} ms`);
  } finally {
    await closePhone(phone);
    net.close();
  }
});

test('a new build is fetched in the background, announced, and runs from the next start', async () => {
  const dir = join(copies, 'site');
  // remote.test.mjs, running beside this file, writes and removes documents of its own in the
  // site folder meanwhile: they are no part of the build, so the copy leaves them out.
  cpSync(site, dir, { recursive: true, filter: (from) => !/[\\/]remote-test-[^\\/]*$/.test(from) });
  const net = await server(dir);
  const profile = join(profiles, 'update');
  let phone = await openPhone(profile, net.origin + '/index.html');
  try {
    await atHome(phone.page);
    const old = await evaluate(phone.page, () => window.sawdustVersion);
    await installed(phone.page);
    await closePhone(phone);

    // The next build: another version in the page and the worker (their compressed copies go,
    // so the server sends the new files themselves).
    const next = 'a1b2c3d4e5f60718';
    for (const name of ['index.html', 'sw.js']) {
      const file = join(dir, name);
      writeFileSync(file, readFileSync(file, 'utf8').split(old).join(next));
      rmSync(file + '.br');
      rmSync(file + '.gz');
    }
    phone = await openPhone(profile, net.origin + '/index.html');
    await atHome(phone.page);
    // This start runs the build it had; the new one is fetched meanwhile, and the page says so.
    assert.equal(await evaluate(phone.page, () => window.sawdustVersion), old);
    await waitForCondition(phone.page, () => window.sawdustUpdate && !document.getElementById('update').hidden, 'the note');
    assert.equal(await evaluate(phone.page, () => window.sawdustUpdate), next);
    assert.match(await evaluate(phone.page, () => document.getElementById('update').textContent), /new version .*ready/i);
    await screenshot(phone.page, 'update-note-390x844.png');
    await phone.cdp.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 640, deviceScaleFactor: 3, mobile: true });
    await phone.page.waitForTimeout(500);
    await screenshot(phone.page, 'update-note-360x640.png');
    assert.deepEqual(await installed(phone.page), ['sawdust-' + next], 'the old cache went whole');
    await closePhone(phone);

    phone = await openPhone(profile, net.origin + '/index.html');
    await atHome(phone.page);
    assert.equal(await evaluate(phone.page, () => window.sawdustVersion), next);
    assert.equal(await evaluate(phone.page, () => document.getElementById('update').hidden), true, 'no note the second time');
    assert.deepEqual(phone.problems, []);
  } finally {
    await closePhone(phone);
    net.close();
  }
});

test('the loading bar follows the bytes as they arrive and is full only once the last one is in', async () => {
  const net = await server(site);
  const phone = await openPhone(join(profiles, 'progress'), 'about:blank');
  try {
    const { page, cdp } = phone;
    await cdp.send('Network.enable');
    // A slow phone line: 1 MB/s, 150 ms each way.
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1024 * 1024, uploadThroughput: 256 * 1024 });
    await page.goto(net.origin + '/index.html');
    await waitForCondition(page, () => /Downloading… [1-9]/.test(document.getElementById('status').textContent), 'the download under way');
    await screenshot(page, 'loading-390x844.png');
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 640, deviceScaleFactor: 3, mobile: true });
    await screenshot(page, 'loading-360x640.png');
    await atHome(page, 90000);
    const { steps, ends, began } = await evaluate(page, () => {
      const entries = ['sawdust.wasm', 'sawdust.data'].map((n) => performance.getEntriesByName(new URL(n, location.href).href)[0]);
      return { steps: window.sawdustProgress, ends: entries.map((e) => e.responseEnd), began: entries.map((e) => e.requestStart) };
    });
    const last = Math.max(...ends);
    const first = Math.min(...began);
    const full = steps.find(([p]) => p >= 100);
    assert.ok(full, `the bar was full at last: ${JSON.stringify(steps)}`);
    assert.ok(full[1] >= last, `full at ${full[1]} ms, the last byte in at ${last} ms`);
    for (let i = 1; i < steps.length; ++i) assert.ok(steps[i][0] >= steps[i - 1][0], `never back: ${JSON.stringify(steps)}`);
    // The bytes come at an even rate here, so the bar is nine tenths full no sooner than about
    // nine tenths of the way: a bar counting the wrong sizes runs far ahead.
    const ninety = steps.find(([p]) => p >= 90);
    assert.ok(ninety[1] - first >= 0.75 * (last - first), `90 % at ${ninety[1] - first} ms of ${last - first}`);
    assert.ok(steps.filter(([p]) => p > 0 && p < 100).length >= 10, `it moved in steps: ${JSON.stringify(steps)}`);
  } finally {
    await closePhone(phone);
    net.close();
  }
});

test('chromium finds the app installable, with PNG icons drawn at the sizes the manifest names', async () => {
  const net = await server(site);
  const phone = await openPhone(join(profiles, 'install'), net.origin + '/index.html');
  try {
    await atHome(phone.page);
    await installed(phone.page);
    const { installabilityErrors } = await phone.cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await phone.cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    assert.match(parsed.theme_color, /^#[0-9A-Fa-f]{6}$/);
    const pngs = parsed.icons.filter((i) => i.type === 'image/png');
    assert.deepEqual(pngs.map((i) => `${i.sizes} ${i.purpose}`).sort(), ['192x192 any', '512x512 any', '512x512 maskable']);
    const size = (file) => {
      const b = readFileSync(join(site, file));
      return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
    };
    for (const icon of pngs) assert.equal(size(icon.src), icon.sizes, icon.src);
    assert.equal(size('apple-touch-icon.png'), '180x180');
    for (const shot of parsed.screenshots) assert.equal(size(shot.src), shot.sizes, shot.src);
    assert.equal(await evaluate(phone.page, () => document.querySelector('link[rel=apple-touch-icon]').getAttribute('href')), 'apple-touch-icon.png');
  } finally {
    await closePhone(phone);
    net.close();
  }
});
