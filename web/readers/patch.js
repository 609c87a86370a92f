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
// German or French Windows, USITT ASCII's Latin-1), or a mix of UTF-8 and
// Windows-1252 (encoding.js, loaded for a file that is not UTF-8). Bytes
// that are no UTF-8 are no text where they are a PDF or hold control
// characters no text file has (a picture): any bytes would read as
// Windows-1252. -> { text, mixed: [line numbers] } or null
const PDF = [0x25, 0x50, 0x44, 0x46, 0x2d];
async function decodeText(bytes) {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { text: new TextDecoder('utf-16le').decode(bytes), mixed: [] };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { text: new TextDecoder('utf-16be').decode(bytes), mixed: [] };
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), mixed: [] };
  } catch {
    if (PDF.every((byte, i) => bytes[i] === byte) || bytes.some((byte) => byte < 0x20 && ![9, 10, 12, 13, 26].includes(byte))) return null;
  }
  return (await import('./encoding.js')).decodeMixed(bytes);
}

export async function readPatchFile(blob, file = blob.name) {
  const head = new Uint8Array(await blob.slice(0, 8).arrayBuffer());
  if (head[0] === 0x50 && head[1] === 0x4b && head[2] === 3 && head[3] === 4) return (await import('./mvr.js')).readMvr(blob, file);
  // An old Excel workbook (OLE2) is a spreadsheet too.
  if ([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1].every((byte, i) => head[i] === byte)) throw new PatchError('spreadsheet', { file });
  if (blob.size > LIMITS.textBytes) throw new PatchError('fileTooLarge', { file });
  const decoded = await decodeText(new Uint8Array(await blob.arrayBuffer()));
  if (decoded === null || decoded.text.includes('\0')) throw new PatchError('notPatch', { file });
  const patch = await readPatchText(decoded.text, file);
  if (decoded.mixed.length) patch.notes = [...patch.notes ?? [], { code: 'mixed', lines: decoded.mixed }];
  return patch;
}
