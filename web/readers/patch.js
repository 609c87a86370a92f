// A patch from a file or pasted text: which kind it is, found from its
// content, not its name, and read by that kind's reader.
//   readPatchFile(file) / readPatchText(text) -> { fixtures: [...] }
import { LIMITS, PatchError, readXml } from './error.js';
import { readCsv } from './csv.js';
import { readWorkspace } from './qxw.js';
import { readMvr } from './mvr.js';

export { PatchError } from './error.js';

export function readPatchText(text, file) {
  if (/^\s*</.test(text.replace(/^\ufeff/, ''))) {
    const document = readXml(text, file);
    if (document.documentElement.localName !== 'Workspace') throw new PatchError('notPatch', { file });
    return readWorkspace(document, file);
  }
  return readCsv(text, file);
}

export async function readPatchFile(blob, file = blob.name) {
  const head = new Uint8Array(await blob.slice(0, 4).arrayBuffer());
  if (head[0] === 0x50 && head[1] === 0x4b && head[2] === 3 && head[3] === 4) return readMvr(blob, file);
  if (blob.size > LIMITS.textBytes) throw new PatchError('fileTooLarge', { file });
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(await blob.arrayBuffer());
  } catch {
    throw new PatchError('notPatch', { file }); // a picture, a PDF: not text
  }
  if (text.includes('\0')) throw new PatchError('notPatch', { file });
  return readPatchText(text, file);
}
