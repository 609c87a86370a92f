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

export async function readPatchFile(blob, file = blob.name) {
  const head = new Uint8Array(await blob.slice(0, 4).arrayBuffer());
  if (head[0] === 0x50 && head[1] === 0x4b && head[2] === 3 && head[3] === 4) return (await import('./mvr.js')).readMvr(blob, file);
  if (blob.size > LIMITS.textBytes) throw new PatchError('fileTooLarge', { file });
  const bytes = await blob.arrayBuffer();
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    // USITT ASCII files are ASCII or Latin-1; anything else that is not
    // UTF-8 is no text (a picture, a PDF).
    text = new TextDecoder('windows-1252').decode(bytes);
    if (text.includes('\0') || !(await import('./usitt.js')).isUsitt(text)) throw new PatchError('notPatch', { file });
  }
  if (text.includes('\0')) throw new PatchError('notPatch', { file });
  return readPatchText(text, file);
}
