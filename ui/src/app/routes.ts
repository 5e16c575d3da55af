// Which page each window shows: the `view` query parameter names a route, the route a page.
import type { RouteRecordRaw } from 'vue-router';

export const viewRoutes: Readonly<Record<string, string>> = {
  live2d: '/',
  home: '/home',
  about: '/about',
  setting: '/setting',
  note: '/note',
  'note-management': '/note-management',
  agent: '/agent',
};

// The route a `view` value selects, or null when the value is absent or not a known view.
export function routeOfView(view: string | null): string | null {
  return view !== null && Object.hasOwn(viewRoutes, view) ? viewRoutes[view] : null;
}

// Pages load on demand, so a window pays only for the page it shows.
export const routes: RouteRecordRaw[] = [
  { path: '/', component: () => import('../pages/Main.vue') },
  { path: '/home', component: () => import('../pages/Home.vue') },
  { path: '/about', component: () => import('../pages/About.vue') },
  { path: '/setting', component: () => import('../pages/settings/Setting.vue') },
  { path: '/note', component: () => import('../pages/notes/Note.vue') },
  { path: '/note-management', component: () => import('../pages/notes/NoteManagement.vue') },
  { path: '/agent', component: () => import('../pages/Agent.vue') },
  // A hash nobody routes to would leave the window blank; the character page is the safe default.
  { path: '/:unknown(.*)*', redirect: '/' },
];
