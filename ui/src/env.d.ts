/// <reference types="vite/client" />

declare module '*.vue' {
  import type { DefineComponent } from 'vue';
  const component: DefineComponent<object, object, unknown>;
  export default component;
}

// The application's version, from package.json (vite.config.ts).
declare const __APP_VERSION__: string;
