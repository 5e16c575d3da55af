// The UI kit's styles as a stylesheet built ahead of time: the pages are rendered on the server
// side with the application's theme, the styles the kit generates on the way are collected, and
// the built index.html links them. The sheet ends with the kit's map of the styles it holds, so
// the kit in the page skips generating those at run time; a component the sheet lacks still gets
// its styles generated when it first renders. The dev server keeps generating them all.
import { createServer, type Plugin } from 'vite';

export const KIT_STYLES = 'assets/kit-styles.css';

// Every page a window shows, and the settings panels the page mounts after its first paint.
const PAGES = [
  '/src/pages/Main.vue',
  '/src/pages/Home.vue',
  '/src/pages/About.vue',
  '/src/pages/Agent.vue',
  '/src/pages/notes/Note.vue',
  '/src/pages/notes/NoteManagement.vue',
  '/src/pages/settings/Setting.vue',
  '/src/pages/settings/AISettings.vue',
  '/src/pages/settings/VoiceScript.vue',
  '/src/pages/settings/Live2dSetting.vue',
  '/src/pages/settings/BackendService.vue',
  '/src/pages/settings/About.vue',
  '/src/pages/settings/MemoryPanel.vue',
  '/src/pages/settings/LanguagePicker.vue',
];

async function renderKitStyles(root: string): Promise<string> {
  const server = await createServer({
    root,
    configFile: false,
    logLevel: 'error',
    appType: 'custom',
    define: { __APP_VERSION__: '""' },
    server: { middlewareMode: true, hmr: false, ws: false },
    plugins: [(await import('@vitejs/plugin-vue')).default()],
    // The kit ships ES modules without file extensions, which only Vite's resolver accepts.
    ssr: { noExternal: [/ant-design/] },
  });
  try {
    const { kitStyles } = await server.ssrLoadModule('/tools/kit-styles/render.ts');
    const pages = await Promise.all(PAGES.map(async (page) => (await server.ssrLoadModule(page)).default));
    return await kitStyles(pages);
  } finally {
    await server.close();
  }
}

export function kitStyleSheet(): Plugin {
  let root = '';
  return {
    name: 'velkora-kit-styles',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    async generateBundle() {
      this.emitFile({ type: 'asset', fileName: KIT_STYLES, source: await renderKitStyles(root) });
    },
    transformIndexHtml: {
      order: 'post',
      handler: (html, context) =>
        context.filename.endsWith('index.html') ? [{ tag: 'link', attrs: { rel: 'stylesheet', href: `./${KIT_STYLES}` }, injectTo: 'head-prepend' }] : html,
    },
  };
}
