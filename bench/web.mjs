// The browser build in headless chromium at a phone's size (390 x 844 CSS pixels, three device
// pixels to each, touch): the time from the page's load to the game's first frame, and the
// game's own work per frame on the home screen and on a level at rest. Software WebGL here
// (SwiftShader), so the figures are the machine's CPU, not a phone's GPU; compare them with the
// desktop window's figures that tools/bench.sh prints beside them.
// First the start: navigation to the first drawn frame on a new profile and on one with the
// service worker installed, each on loopback and on an emulated slow phone line (200 KB/s,
// 150 ms: DevTools' network emulation), with the bytes the server sent for it.
// Last, Show a move from the start of the hardest level (hard/033): the time from the tap to the
// glowing pad button, and the game's work per frame while the search runs in its slices.
// Usage: node bench/web.mjs [SECONDS] [--start] [next [RUNS]]   (tools/web.sh bench [ARGS] builds the
// site first); --start times only the starts; `next` times Show a move alone, RUNS times (1),
// each on a new page.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import {
  atRest, closePhone, enterFirstLevel, evaluate, openPhone, shows, site, startServer, tapControl, waitForState,
} from '../tests/web/phone.mjs';
import { serve } from '../tests/web/serve.mjs';

const args = process.argv.slice(2);
const startOnly = args.includes('--start');
const nextOnly = args.indexOf('next');
const seconds = Number(args[0] !== 'next' && !args[0]?.startsWith('--') && args[0] || 5);
const nextRuns = nextOnly >= 0 ? Math.max(1, Number(args[nextOnly + 1] || 1)) : 1;
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))] : 0;
};

async function frames(page, what) {
  const from = await page.evaluate(() => Module.frameCount);
  await page.waitForTimeout(seconds * 1000);
  const times = await page.evaluate((n) => {
    const ring = Module.frameTimes;
    const out = [];
    for (let i = Math.max(n, Module.frameCount - ring.length); i < Module.frameCount; ++i) out.push(ring[i % ring.length]);
    return out;
  }, from);
  return {
    bench: 'web', what, frames: times.length, fps: +(times.length / seconds).toFixed(1),
    work_ms_median: +percentile(times, 0.5).toFixed(3), work_ms_p99: +percentile(times, 0.99).toFixed(3),
  };
}

// The bytes the server has written, over every connection (the worker's own fetches too).
async function countingServer() {
  const server = await serve(site, 0);
  const sockets = new Set();
  let closed = 0;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => { closed += socket.bytesWritten; sockets.delete(socket); });
  });
  const sent = () => closed + [...sockets].reduce((n, s) => n + s.bytesWritten, 0);
  return { server, origin: `http://127.0.0.1:${server.address().port}`, sent };
}

const SLOW = { offline: false, latency: 150, downloadThroughput: 200 * 1024, uploadThroughput: 200 * 1024 };
async function start(net, profile, link) {
  const phone = await openPhone(profile, 'about:blank');
  try {
    if (link === 'slow') {
      await phone.cdp.send('Network.enable');
      await phone.cdp.send('Network.emulateNetworkConditions', SLOW);
    }
    const before = net.sent();
    await phone.page.goto(net.origin + '/index.html', { waitUntil: 'commit' });
    await waitForState(phone.page, (s) => s.started, 'the first frame', 120000);
    const first = await evaluate(phone.page, () => Module.firstFrameAt);
    // Where the time went: the page's own marks, in ms from the navigation.
    const marks = await evaluate(phone.page, () => Object.fromEntries(performance.getEntriesByType('mark')
      .filter((m) => m.name.startsWith('sawdust-')).map((m) => [m.name.slice(8), Math.round(m.startTime)])));
    // Whatever the page and its worker still fetch after the first frame counts too (the
    // sounds, which come after it); the next start is an installed one only once the worker
    // has taken the page.
    await phone.page.waitForTimeout(1500);
    const deadline = Date.now() + 60000;
    while (!(await evaluate(phone.page, () => !!navigator.serviceWorker.controller)) && Date.now() < deadline) {
      await phone.page.waitForTimeout(100);
    }
    const installed = await evaluate(phone.page, () => !!navigator.serviceWorker.controller);
    return { first_frame_ms: +first.toFixed(0), bytes: net.sent() - before, controlled: installed, marks };
  } finally {
    await closePhone(phone);
  }
}

if (nextOnly < 0) {
  const net = await countingServer();
  const starts = mkdtempSync(join(tmpdir(), 'sawdust-bench-starts-'));
  try {
    for (const link of ['loopback', 'slow']) {
      const profile = join(starts, link);
      const fresh = await start(net, profile, link);
      // The worker has finished installing once the first start's page has gone.
      const again = await start(net, profile, link);
      console.log(JSON.stringify({ bench: 'web', what: 'start', link, profile: 'new', ...fresh }));
      console.log(JSON.stringify({ bench: 'web', what: 'start', link, profile: 'installed', ...again,
        of_new: +(again.first_frame_ms / fresh.first_frame_ms).toFixed(3) }));
    }
  } finally {
    net.server.close();
    rmSync(starts, { recursive: true, force: true });
  }
}

if (startOnly) process.exit(0);

if (nextOnly < 0) {
  const { server, origin } = await startServer();
  const profile = mkdtempSync(join(tmpdir(), 'sawdust-bench-'));
  const phone = await openPhone(profile, 'about:blank');
  try {
    const { page } = phone;
    await page.goto(origin + '/index.html');
    await waitForState(page, (s) => shows(s, 'pfb_Home'), 'the home screen', 60000);
    const load = await page.evaluate(() => ({
      first_frame_ms: +Module.firstFrameAt.toFixed(1),
      dom_loaded_ms: +performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd.toFixed(1),
    }));
    console.log(JSON.stringify({ bench: 'web', what: 'load', ...load }));
    console.log(JSON.stringify(await frames(page, 'home')));
    await enterFirstLevel(phone);
    console.log(JSON.stringify(await frames(page, 'level at rest')));
  } finally {
    await closePhone(phone);
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// Show a move from the start of the hardest level: the time from the tap to the glowing pad
// button, every frame's work from the tap to the answer split into the search's share and the
// rest (drawing, the screens, the answer's glow and arrow), and the longest frames by number
// from the tap, to find what makes them long.
async function showAMove() {
  const { server, origin } = await startServer();
  const profile = mkdtempSync(join(tmpdir(), 'sawdust-bench-next-'));
  const phone = await openPhone(profile, 'about:blank');
  try {
    const { page } = phone;
    await page.goto(origin + '/index.html?args=--level+assets/levels/hard/033.json');
    await waitForState(page, (s) => shows(s, 'pfb_Gameplay') && atRest(s), 'the hardest level at rest', 60000);
    // The search's share of each frame, read as the frame ends, beside the page's own ring.
    await page.evaluate(() => {
      const after = Module.postMainLoop;
      Module.searchTimes = new Float64Array(Module.frameTimes.length);
      Module.postMainLoop = () => {
        Module.searchTimes[Module.frameCount % Module.searchTimes.length] = _sawdust_search_ms();
        after();
      };
    });
    const from = await page.evaluate(() => Module.frameCount);
    const began = Date.now();
    await tapControl(phone, 'pfb_Gameplay', 'btnNextMove');
    const shown = await waitForState(page, (s) => s.help && s.help.glow, 'the move shown', 60000);
    const answer = Date.now() - began;
    // Half a second past the answer: the frame that shows it and those that give the search's
    // memory back are counted too.
    await page.waitForTimeout(500);
    const frames = await page.evaluate((n) => {
      const out = [];
      const ring = Module.frameTimes.length;
      for (let i = Math.max(n, Module.frameCount - ring); i < Module.frameCount; ++i) {
        out.push({ frame: i - n, work: Module.frameTimes[i % ring], search: Module.searchTimes[i % ring] });
      }
      return out;
    }, from);
    const work = frames.map((f) => f.work);
    const rest = frames.map((f) => f.work - f.search);
    const searching = frames.filter((f) => f.search > 0);
    const longest = [...frames].sort((a, b) => b.work - a.work).slice(0, 5).map((f) => ({
      frame: f.frame, work_ms: +f.work.toFixed(2), search_ms: +f.search.toFixed(2), rest_ms: +(f.work - f.search).toFixed(2),
    }));
    return {
      bench: 'web', what: 'show a move on hard/033', move: shown.help.glow, answer_ms: answer, frames: frames.length,
      searching_frames: searching.length, first_search_frame: searching.length ? searching[0].frame : null,
      last_search_frame: searching.length ? searching[searching.length - 1].frame : null,
      work_ms_median: +percentile(work, 0.5).toFixed(3), work_ms_p99: +percentile(work, 0.99).toFixed(3),
      work_ms_max: +Math.max(...work).toFixed(3), search_ms_max: +Math.max(...frames.map((f) => f.search)).toFixed(3),
      rest_ms_max: +Math.max(...rest).toFixed(3), longest,
    };
  } finally {
    await closePhone(phone);
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

for (let run = 1; run <= nextRuns; ++run) console.log(JSON.stringify({ ...(await showAMove()), run }));
