// Every page as its window shows it: the page the address selects, titles, the browser's own
// menu suppressed, and a screenshot of each (in ui/e2e-output/) to look at.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshotPath, startSession } from './velkora.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(() => session?.stop());

// Records, from before the page's own script runs, whether the character page ever mounted.
const WATCH_CHARACTER_PAGE = () => {
  window.characterPageMounted = false;
  new MutationObserver(() => {
    if (document.querySelector('.interaction-layer')) window.characterPageMounted = true;
  }).observe(document, { childList: true, subtree: true });
};

describe('pages', () => {
  for (const [label, address, shows, title] of [
    ['setting', undefined, '系统设置', '设置'],
    ['note-management', undefined, '便签管理', '便签管理'],
    ['note', undefined, '0 字符', '桌面便签'],
    ['agent', undefined, '在这里和 AI 聊天。', 'AI会话'],
    ['home', undefined, '桌面 AI 伙伴', 'Velkora'],
    ['about', undefined, '版本 0.1.0', '关于 Velkora'],
  ]) {
    it(`${label} shows its page and never mounts the character page`, async () => {
      await session.control.call('open_window', { label });
      const page = await session.context.newPage();
      await page.addInitScript(WATCH_CHARACTER_PAGE);
      const window = (await session.velkora.windows())[label];
      await page.setViewportSize({ width: window.width, height: window.height });
      await page.goto(session.velkora.pageUrl(label, address ?? window.url.replace(/^\/[^/]+\/index\.html/, '')));
      await page.getByText(shows, { exact: true }).first().waitFor();
      await page.waitForFunction((expected) => document.title === expected, title);
      assert.equal(await page.evaluate(() => window.characterPageMounted), false);
      await page.screenshot({ path: screenshotPath(label) });
    });
  }

  for (const address of ['?view=unknown', '', '#/no-such-page']) {
    it(`"index.html${address}" shows the character page`, async () => {
      const page = await session.context.newPage();
      await page.goto(session.velkora.pageUrl('main', address));
      await page.locator('.interaction-layer').waitFor();
    });
  }

  it('a right click opens the menu of the character window, never the browser menu', async () => {
    const page = await session.openPage('main');
    const prevented = page.evaluate(
      () => new Promise((resolve) => document.addEventListener('contextmenu', (event) => setTimeout(() => resolve(event.defaultPrevented)), { once: true })),
    );
    await page.locator('.interaction-layer').click({ button: 'right', position: { x: 120, y: 380 } });
    assert.equal(await prevented, true);
    await page.getByRole('menuitem', { name: '显示背景图' }).waitFor();
    await page.screenshot({ path: screenshotPath('main-menu'), omitBackground: true });
    await page.getByRole('menuitem', { name: '显示背景图' }).click();
    await page.screenshot({ path: screenshotPath('main-background') });
  });

  it('the settings panels and help dialogs', async () => {
    const page = await session.openPage('setting');
    for (const [entry, name] of [['AI设置', 'ai'], ['语音设置', 'voice'], ['人物模型', 'live2d'], ['后端服务', 'backend'], ['关于', 'about']]) {
      await page.locator('.menu').getByText(entry).click();
      await page.waitForTimeout(300);
      await page.screenshot({ path: screenshotPath(`setting-${name}`) });
    }
    await page.locator('.menu').getByText('语音设置').click();
    for (const [button, name] of [['语音功能说明', 'flow'], ['说明', 'recognition']]) {
      await page.locator('.panel-card:visible').getByRole('button', { name: button, exact: true }).first().click();
      await page.locator('.ant-modal').waitFor();
      await page.waitForTimeout(300);
      await page.screenshot({ path: screenshotPath(`setting-help-${name}`) });
      await page.keyboard.press('Escape');
      await page.locator('.ant-modal').waitFor({ state: 'hidden' });
    }
  });
});
