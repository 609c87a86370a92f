// A patch from a file or pasted text: which kind it is, found from its
// content, not its name, and read by that kind's reader, which is loaded
// when its kind is first read (the offline copy keeps them all).
//   readPatchFile(file) / readPatchText(text) -> { fixtures: [...] }
import { LIMITS, PatchError, readXml } from './error.js';

export { PatchError } from './error.js';

const MA2_NAMESPACE = 'http://schemas.malighting.de/grandma2/xml/MA';

export async function readPatchText(text, file) {
  // A Ctrl-Z at the end is old DOS programs' end-of-file mark, no record.
  text = text.replace(/^\ufeff/, '').replace(/\x1a[\s\x1a]*$/, '');
  if (/^\s*</.test(text)) {
    const document = readXml(text, file);
    const root = document.documentElement;
    if (root.localName === 'Workspace') return (await import('./qxw.js')).readWorkspace(document, file);
    if (root.localName === 'MA' && root.namespaceURI === MA2_NAMESPACE) return (await import('./ma2.js')).readMa2(document, file);
    throw new PatchError('notPatch', { file });
  }
  const usitt = await import('./usitt.js');
  if (usitt.isUsitt(text)) return usitt.readUsitt(text, file);
  return (await import('./csv.js')).readCsv(text, file);
}

// Text as spreadsheets and consoles save it: UTF-16 by its byte order mark
// (Excel's "Unicode text"), else UTF-8, else Windows-1252 (Excel's CSV in
// German or French Windows, USITT ASCII's Latin-1). A UTF-8 file with a few
// lines pasted in from a Windows-1252 one stays UTF-8: only the bytes that
// are no UTF-8 are read as Windows-1252, and the lines they are on are told
// (mixed). Bytes that are no UTF-8 are no text where they are a PDF or hold
// control characters no text file has (a picture): any bytes would read as
// Windows-1252. -> { text, mixed: [line numbers] } or null
const PDF = [0x25, 0x50, 0x44, 0x46, 0x2d];
export function decodeText(bytes) {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { text: new TextDecoder('utf-16le').decode(bytes), mixed: [] };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { text: new TextDecoder('utf-16be').decode(bytes), mixed: [] };
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), mixed: [] };
  } catch {
    if (PDF.every((byte, i) => bytes[i] === byte) || bytes.some((byte) => byte < 0x20 && ![9, 10, 12, 13, 26].includes(byte))) return null;
  }
  const { strays, multibyte } = strayBytes(bytes);
  const ansi = new TextDecoder('windows-1252');
  // No UTF-8 letter in it at all: a Windows-1252 file.
  if (!multibyte) return { text: ansi.decode(bytes), mixed: [] };
  const utf8 = new TextDecoder('utf-8');
  let text = '';
  let from = 0;
  const lines = new Set();
  let line = 1;
  let counted = 0;
  for (const at of strays) {
    for (; counted < at; ++counted) if (bytes[counted] === 0x0a || (bytes[counted] === 0x0d && bytes[counted + 1] !== 0x0a)) ++line;
    lines.add(line);
    text += utf8.decode(bytes.subarray(from, at)) + ansi.decode(bytes.subarray(at, at + 1));
    from = at + 1;
  }
  return { text: text + utf8.decode(bytes.subarray(from)), mixed: [...lines] };
}

// The offsets of the bytes that begin no well-formed UTF-8 sequence
// (Unicode's table 3-7), and whether any sequence of two bytes or more is.
function strayBytes(bytes) {
  const strays = [];
  let multibyte = false;
  const within = (i, low = 0x80, high = 0xbf) => i < bytes.length && bytes[i] >= low && bytes[i] <= high;
  for (let i = 0; i < bytes.length;) {
    const lead = bytes[i];
    let length = 0;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xc2 && lead <= 0xdf) length = within(i + 1) ? 2 : 0;
    else if (lead >= 0xe0 && lead <= 0xef) {
      const [low, high] = lead === 0xe0 ? [0xa0, 0xbf] : lead === 0xed ? [0x80, 0x9f] : [0x80, 0xbf];
      length = within(i + 1, low, high) && within(i + 2) ? 3 : 0;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      const [low, high] = lead === 0xf0 ? [0x90, 0xbf] : lead === 0xf4 ? [0x80, 0x8f] : [0x80, 0xbf];
      length = within(i + 1, low, high) && within(i + 2) && within(i + 3) ? 4 : 0;
    }
    if (length === 0) {
      strays.push(i);
      i += 1;
    } else {
      multibyte ||= length > 1;
      i += length;
    }
  }
  return { strays, multibyte };
}

export async function readPatchFile(blob, file = blob.name) {
  const head = new Uint8Array(await blob.slice(0, 8).arrayBuffer());
  if (head[0] === 0x50 && head[1] === 0x4b && head[2] === 3 && head[3] === 4) return (await import('./mvr.js')).readMvr(blob, file);
  // An old Excel workbook (OLE2) is a spreadsheet too.
  if ([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1].every((byte, i) => head[i] === byte)) throw new PatchError('spreadsheet', { file });
  if (blob.size > LIMITS.textBytes) throw new PatchError('fileTooLarge', { file });
  const decoded = decodeText(new Uint8Array(await blob.arrayBuffer()));
  if (decoded === null || decoded.text.includes('\0')) throw new PatchError('notPatch', { file });
  const patch = await readPatchText(decoded.text, file);
  if (decoded.mixed.length) patch.notes = [...patch.notes ?? [], { code: 'mixed', lines: decoded.mixed }];
  return patch;
}
