// The browser build in headless chromium at a phone's size (390 x 844 CSS pixels, three device
// pixels to each, touch): the time from the page's load to the game's first frame, and the
// game's own work per frame on the home screen and on a level at rest. Software WebGL here
// (SwiftShader), so the figures are the machine's CPU, not a phone's GPU; compare them with the
// desktop window's figures that tools/bench.sh prints beside them.
// Usage: node bench/web.mjs [SECONDS]   (tools/web.sh bench builds the site first)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { closePhone, enterFirstLevel, openPhone, shows, startServer, waitForState } from '../tests/web/phone.mjs';

const seconds = Number(process.argv[2] || 5);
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
