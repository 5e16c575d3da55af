import { describe, expect, it } from 'vitest';
import { bridgeUrl, pageLabel } from './address';

describe('pageLabel', () => {
  it.each([
    ['/main/index.html', 'main'],
    ['/settings/index.html', 'settings'],
    ['/live2d/', 'live2d'],
    ['//main/index.html', 'main'],
    ['/note%20pad/index.html', 'note pad'],
    ['/', ''],
    ['', ''],
  ])('%s is the page of window "%s"', (pathname, label) => {
    expect(pageLabel(pathname)).toBe(label);
  });
});

describe('bridgeUrl', () => {
  it.each([
    ['http:', '127.0.0.1:1420', '/main/index.html', '', 'ws://127.0.0.1:1420/bridge?label=main'],
    ['https:', 'example.test', '/settings/index.html', '?view=x', 'wss://example.test/bridge?label=settings'],
    ['http:', 'localhost:8080', '/main/index.html', '?token=ab+c/d', 'ws://localhost:8080/bridge?label=main&token=ab%20c%2Fd'],
    ['http:', 'localhost:8080', '/main/index.html', '?view=a&token=t0k', 'ws://localhost:8080/bridge?label=main&token=t0k'],
    ['http:', 'localhost:8080', '/main/index.html', '?token=', 'ws://localhost:8080/bridge?label=main'],
    ['http:', 'localhost', '/a b/index.html', '', 'ws://localhost/bridge?label=a%20b'],
  ])('%s//%s%s%s → %s', (protocol, host, pathname, search, expected) => {
    expect(bridgeUrl({ protocol, host, pathname, search })).toBe(expected);
  });
});
