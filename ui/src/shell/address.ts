// Where the page is: its window label and the web shell's bridge address.
export interface PageLocation {
  protocol: string;
  host: string;
  pathname: string;
  search: string;
}

// The first path segment: pages live at /<label>/index.html.
export function pageLabel(pathname: string): string {
  const segment = pathname.split('/').find((part) => part !== '');
  return segment === undefined ? '' : decodeURIComponent(segment);
}

// The bridge socket for this page, passing on a token the page itself was opened with.
export function bridgeUrl(location: PageLocation): string {
  const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
  let url = `${scheme}//${location.host}/bridge?label=${encodeURIComponent(pageLabel(location.pathname))}`;
  const token = new URLSearchParams(location.search).get('token');
  if (token) url += `&token=${encodeURIComponent(token)}`;
  return url;
}
