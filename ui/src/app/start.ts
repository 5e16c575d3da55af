// Page start, the same in every window: router, UI kit, the page the `view` parameter names.
import { createApp } from 'vue';
import { createRouter, createWebHashHistory } from 'vue-router';
import { i18n, startLanguage } from '../i18n';
import App from './App.vue';
import { routeOfView, routes } from './routes';

export async function startApp(): Promise<void> {
  const app = createApp(App);
  app.use(i18n);
  // The base keeps the window's own query (index.html?view=setting); routes live after the "#".
  const router = createRouter({
    history: createWebHashHistory(window.location.pathname + window.location.search),
    routes,
  });
  app.use(router);

  // Supersedes the initial navigation, so a settings window never mounts the character page.
  const viewRoute = routeOfView(new URLSearchParams(window.location.search).get('view'));
  if (viewRoute !== null) void router.replace(viewRoute);

  // The character window shows a menu of its own; no window shows the browser's.
  document.addEventListener('contextmenu', (event) => event.preventDefault());

  // The first paint is in the user's language: the system's is asked for before mounting.
  await startLanguage();
  app.mount('#app');
}
