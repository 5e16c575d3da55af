// How much garbage the character window's page makes while the character stands idle: the
// allocations of 20 s (the sampling heap profiler, every 512 bytes, young and old collections
// included), in headless Chromium against the web shell, and the functions that make the most.
// Usage: node bench/idle-garbage.mjs [seconds, default 20]
import { startSession } from '../e2e/velkora.mjs';

const SECONDS = Number(process.argv[2] ?? 20);
const SETTLE_MS = 5000;

function bySite(profile) {
  const sites = new Map();
  let total = 0;
  const walk = (node) => {
    const { functionName, url, lineNumber } = node.callFrame;
    const site = `${functionName || '(anonymous)'} ${url.split('/').pop() || '(native)'}:${lineNumber + 1}`;
    total += node.selfSize;
    if (node.selfSize) sites.set(site, (sites.get(site) ?? 0) + node.selfSize);
    node.children.forEach(walk);
  };
  walk(profile.head);
  return { total, sites: [...sites].sort((a, b) => b[1] - a[1]) };
}

const session = await startSession();
try {
  const page = await session.openPage('main');
  await page.locator('canvas').waitFor();
  await page.waitForTimeout(SETTLE_MS);
  const cdp = await session.context.newCDPSession(page);
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.startSampling', { samplingInterval: 512, includeObjectsCollectedByMajorGC: true, includeObjectsCollectedByMinorGC: true });
  await page.waitForTimeout(SECONDS * 1000);
  const { total, sites } = bySite((await cdp.send('HeapProfiler.stopSampling')).profile);
  const rate = (bytes) => `${(bytes / 1024 / SECONDS).toFixed(1)} KB/s`;
  console.log(`character page, idle, ${SECONDS} s: ${rate(total)} allocated`);
  for (const [site, bytes] of sites.slice(0, 10)) console.log(`  ${rate(bytes).padStart(11)}  ${site}`);
} finally {
  await session.stop();
}
