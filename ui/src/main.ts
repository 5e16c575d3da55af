// A first page: asks the core for the newest notes and shows the answer as it comes.
import './style.css';
import { invoke } from './shell';

function render(text: string): void {
  const app = document.querySelector<HTMLDivElement>('#app');
  if (!app) return;
  const heading = document.createElement('h1');
  heading.textContent = 'Velkora';
  const output = document.createElement('pre');
  output.textContent = text;
  app.replaceChildren(heading, output);
}

render('Loading…');
invoke<unknown>('get_notes', { page: 1, limit: 10 }).then(
  (notes) => render(JSON.stringify(notes, null, 2)),
  (error: unknown) => render(String(error)),
);
