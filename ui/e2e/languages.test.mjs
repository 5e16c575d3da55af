// Every page in both languages: the language comes from the system's locale, no text of the
// other language is left on a page, and switching in the settings changes every open window.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { freePort, screenshotPath, startSession } from './velkora.mjs';

const HAN = /[\u3400-\u9fff]/;
// Words of the English texts that would give away an untranslated text on a Chinese page.
const ENGLISH_WORDS =
  /\b(Save|Settings|Notes|Delete|Cancel|Port|Voice|Character|Platform|Status|Refresh|Untitled|Empty|Saved|Chat|Hide|Show|Close|Language|Version|Features|Preview|Sticky)\b/;

// The texts a person can read: the visible text plus placeholders, tooltips and button labels.
function readableText(page) {
  return page.evaluate(() => {
    const attributes = [...document.querySelectorAll('[placeholder], [aria-label], [title]')].flatMap((element) =>
      ['placeholder', 'aria-label', 'title'].map((name) => element.getAttribute(name) ?? ''),
    );
    return [document.title, document.body.innerText, ...attributes].join('\n');
  });
}

const SETTINGS_PANELS = { 'zh-CN': ['AI设置', '语音设置', '人物模型', '后端服务', '关于'], en: ['AI', 'Voice', 'Character', 'Service', 'About'] };
const PAGES = ['note-management', 'note', 'agent', 'home', 'about'];

for (const language of ['zh-CN', 'en']) {
  describe(`pages in ${language}`, () => {
    let session;
    before(async () => {
      session = await startSession({ language, env: { AI_PORT: String(await freePort()) } });
    });
    after(() => session?.stop());

    const check = async (page, name) => {
      const text = await readableText(page);
      if (language === 'en') assert.doesNotMatch(text, HAN, `Chinese on the English ${name} page`);
      else assert.doesNotMatch(text, ENGLISH_WORDS, `English on the Chinese ${name} page`);
      await page.screenshot({ path: screenshotPath(`${language}-${name}`) });
    };

    it('every settings panel', async () => {
      const page = await session.openPage('setting');
      await page.waitForFunction((title) => document.title === title, language === 'en' ? 'Settings' : '设置');
      for (const [index, entry] of SETTINGS_PANELS[language].entries()) {
        await page.locator('.menu').getByText(entry, { exact: true }).click();
        await page.waitForTimeout(300);
        await check(page, `setting-${index}`);
      }
    });

    for (const label of PAGES) {
      it(`the ${label} page`, async () => {
        const page = await session.openPage(label);
        await page.waitForFunction(() => document.title !== '' && document.body.innerText.trim() !== '');
        await page.waitForTimeout(300);
        await check(page, label);
      });
    }

    it('the character window, its menu and its first-run greeting', async () => {
      const page = await session.openPage('main');
      await page.locator('.bubble.visible').waitFor();
      await page.locator('.interaction-layer').click({ button: 'right', position: { x: 120, y: 380 } });
      await page.getByRole('menuitem').first().waitFor();
      await check(page, 'main');
    });

    it('window titles and the start page', async () => {
      const windows = await session.velkora.windows();
      assert.equal(windows.setting.title, language === 'en' ? 'Settings' : '设置');
      const start = await session.context.newPage();
      await start.goto(`${session.velkora.base}/?token=${session.velkora.token}`);
      await check(start, 'start');
      assert.ok((await start.locator('a').allTextContents()).includes(language === 'en' ? 'Settings' : '设置'));
    });
  });
}

describe('switching the language in the settings', () => {
  let session;
  before(async () => {
    session = await startSession({ language: 'zh-CN', env: { AI_PORT: String(await freePort()) } });
  });
  after(() => session?.stop());

  it('changes every open window at once, and back to the system language', async () => {
    const settings = await session.openPage('setting');
    const notes = await session.openPage('note-management');
    const main = await session.openPage('main');
    await notes.getByText('新建便签').waitFor();

    const pick = async (option) => {
      await settings.locator('[data-testid=language]').click();
      await settings.locator('.ant-select-item-option', { hasText: option }).click();
    };
    await pick('English');
    await settings.waitForFunction(() => document.title === 'Settings');
    await notes.getByText('New note').waitFor();
    await notes.waitForFunction(() => document.title === 'Notes');
    await main.locator('.interaction-layer').click({ button: 'right', position: { x: 120, y: 380 } });
    await main.getByRole('menuitem', { name: 'Settings' }).waitFor();
    assert.doesNotMatch(await readableText(notes), HAN);

    await pick('System');
    await notes.getByText('新建便签').waitFor();
    await settings.waitForFunction(() => document.title === '设置');
  });
});
