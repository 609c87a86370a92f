// Reading the page's codes back as a phone would: what zbarimg reads off a
// picture, and a sequence's parts joined by the page's own rules.
import { execFileSync } from 'node:child_process';
import { PART_MARK, gather, readPart } from '../../web/handon/parts.js';

// Every code zbarimg finds in a picture, or none.
export function readCodes(png) {
  try {
    return execFileSync('zbarimg', ['--quiet', '--raw', png], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim().split('\n');
  } catch {
    return [];
  }
}

// The whole link of a sequence's parts read in any order (or a link that
// is one code itself), or null while a part is missing.
export function joinParts(codes) {
  if (codes.length === 1 && !codes[0].includes(PART_MARK)) return codes[0];
  let gathered = null;
  for (const code of codes) {
    const outcome = gather(gathered, readPart(code.slice(code.indexOf(PART_MARK) + PART_MARK.length)));
    if (outcome.kind === 'whole') return `${code.slice(0, code.indexOf('#'))}#${outcome.fragment}`;
    if (outcome.kind !== 'again') gathered = outcome.gathered;
  }
  return null;
}
