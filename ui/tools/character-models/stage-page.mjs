// A headless Chromium page at the character window's size, for the scripts that look at the
// characters; page errors are printed.
import { chromium } from 'playwright-core';
import { CHROMIUM_ARGS } from '../../e2e/velkora.mjs';

export async function openStagePage() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, headless: true });
  const page = await browser.newPage({ viewport: { width: 400, height: 600 } });
  page.on('console', (message) => {
    if (message.type() === 'error') console.log(`page: ${message.text()}`);
  });
  return { browser, page };
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
