// A link as a QR code: its modules, and their drawing. The library's bytes
// are fetched the first time a code is drawn.

// Bytes a QR code of version 20 at level M holds: the largest code a
// phone reads off another screen, or off paper at 0.5 mm a module. A link
// longer goes as a sequence of codes (parts.js).
export const CODE_BYTES = 666;
const MOST_VERSION = 20;

// The link as a QR code (level M), as rows of dark modules with a quiet
// zone, or null where the link is too long for one code. The library's
// bytes are fetched the first time a code is drawn.
export async function qrModules(link) {
  if (new TextEncoder().encode(link).length > CODE_BYTES) return null;
  const { encode } = await import('./qr.js');
  try {
    return encode(link, { ecc: 'M', border: 4, maxVersion: MOST_VERSION }).data;
  } catch {
    return null; // the library's own count found it too long after all
  }
}

// The modules as one SVG path, sharp at any size.
export function qrSvg(modules, size) {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  const n = modules.length;
  svg.setAttribute('viewBox', `0 0 ${n} ${n}`);
  svg.setAttribute('shape-rendering', 'crispEdges');
  if (size) for (const side of ['width', 'height']) svg.setAttribute(side, size);
  const path = document.createElementNS(svg.namespaceURI, 'path');
  path.setAttribute('d', modules.map((row, y) => row.map((dark, x) => (dark ? `M${x} ${y}h1v1h-1z` : '')).join('')).join(''));
  const background = document.createElementNS(svg.namespaceURI, 'rect');
  for (const [key, value] of [['width', n], ['height', n], ['fill', '#fff']]) background.setAttribute(key, value);
  svg.append(background, path);
  return svg;
}
