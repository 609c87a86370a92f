// A patch from a file or pasted text: which kind it is, found from its
// content, not its name, and read by that kind's reader, which is loaded
// when its kind is first read (the offline copy keeps them all).
//   readPatchFile(file) / readPatchText(text) -> { fixtures: [...] }
import { LIMITS, PatchError, readXml } from './error.js';

export { PatchError } from './error.js';

const MA2_NAMESPACE = 'http://schemas.malighting.de/grandma2/xml/MA';

export async function readPatchText(text, file) {
  text = text.replace(/^\ufeff/, '');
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
// German or French Windows, USITT ASCII's Latin-1). Bytes that are no UTF-8
// are no text where they are a PDF or hold control characters no text file
// has (a picture): any bytes would read as Windows-1252.
const PDF = [0x25, 0x50, 0x44, 0x46, 0x2d];
function decodeText(bytes) {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    if (PDF.every((byte, i) => bytes[i] === byte) || bytes.some((byte) => byte < 0x20 && ![9, 10, 12, 13, 26].includes(byte))) return null;
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

export async function readPatchFile(blob, file = blob.name) {
  const head = new Uint8Array(await blob.slice(0, 8).arrayBuffer());
  if (head[0] === 0x50 && head[1] === 0x4b && head[2] === 3 && head[3] === 4) return (await import('./mvr.js')).readMvr(blob, file);
  // An old Excel workbook (OLE2) is a spreadsheet too.
  if ([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1].every((byte, i) => head[i] === byte)) throw new PatchError('spreadsheet', { file });
  if (blob.size > LIMITS.textBytes) throw new PatchError('fileTooLarge', { file });
  const text = decodeText(new Uint8Array(await blob.arrayBuffer()));
  if (text === null || text.includes('\0')) throw new PatchError('notPatch', { file });
  return readPatchText(text, file);
}
