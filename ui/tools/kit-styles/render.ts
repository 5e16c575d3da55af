// Renders the pages on the server side with the application's theme and collects the UI kit's
// generated styles, for a stylesheet built ahead of time.
import { ConfigProvider } from 'ant-design-vue';
import { createCache, extractStyle, StyleProvider } from 'ant-design-vue/es/_util/cssinjs';
import zhCN from 'ant-design-vue/es/locale/zh_CN';
import { createSSRApp, h, type Component } from 'vue';
import { renderToString } from 'vue/server-renderer';
import { appTheme } from '../../src/app/theme';

export async function kitStyles(pages: Component[]): Promise<string> {
  const cache = createCache();
  for (const page of pages) {
    const app = createSSRApp({
      render: () => h(StyleProvider, { cache }, () => h(ConfigProvider, { locale: zhCN, theme: appTheme }, () => h(page))),
    });
    await renderToString(app);
  }
  return extractStyle(cache, true);
}
