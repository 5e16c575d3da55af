// Renders the pages on the server side with the application's theme and collects the UI kit's
// generated styles, for a stylesheet built ahead of time.
import { ConfigProvider } from 'ant-design-vue';
import { createCache, extractStyle, StyleProvider } from 'ant-design-vue/es/_util/cssinjs';
import zhCN from 'ant-design-vue/es/locale/zh_CN';
import { createSSRApp, h, type Component } from 'vue';
import { createI18n } from 'vue-i18n';
import { renderToString } from 'vue/server-renderer';
import { createMemoryHistory, createRouter } from 'vue-router';
import { appTheme } from '../../src/app/theme';
import messages from '../../src/i18n/zh-CN';

export async function kitStyles(pages: Component[]): Promise<string> {
  const cache = createCache();
  for (const page of pages) {
    const app = createSSRApp({
      render: () => h(StyleProvider, { cache }, () => h(ConfigProvider, { locale: zhCN, theme: appTheme }, () => h(page))),
    });
    // The pages' texts; the kit's styles do not depend on the language.
    app.use(createI18n({ legacy: false, locale: 'zh-CN', messages: { 'zh-CN': messages }, warnHtmlMessage: false }));
    // Pages read their parameters from the route.
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/:rest(.*)*', component: page }] });
    app.use(router);
    await router.push('/');
    await renderToString(app);
  }
  return extractStyle(cache, true);
}
