// A link too large for one code that a phone reads off another screen, as
// a sequence of links, each one code: the part's number, the count, the
// whole link's length, the rig's ID, the link's version (a hash of the
// whole) and the language it was made in, then the part's share of the
// whole link's fragment. A device
// gathers the parts in any order and opens the whole once it has them all.
//   splitLink(link, rigId, lang) -> [link], the link itself where it fits one code
//   readPart(fragment) -> part or null;  gather(gathered, part) -> outcome
import { fnv1a } from '../rig/merge.js';
import { CODE_BYTES } from './code.js';
import { base64url } from './link.js';
import { sequenceTexts } from './sequence.js';

export { sequenceControls, sequenceTexts } from './sequence.js';

export const PART_MARK = '#part=';
const MOST_PARTS = 9999;
const utf8 = new TextEncoder();
const ID = /^[A-Za-z0-9_-]{8}$/;
const VERSION = /^[A-Za-z0-9_-]{6}$/;
const NUMBER = /^[1-9][0-9]{0,5}$/;
const LANGUAGES = ['en', 'de', 'fr'];
// A fragment's own characters: the links' marks and base64url.
const SHARE = /^[A-Za-z0-9_=-]*$/;

// 36 bits of two FNV-1a hashes of the whole fragment: two versions of a
// rig, or two phones' ticks, do not share one.
export function versionOf(fragment) {
  const bytes = utf8.encode(fragment);
  const [a, b] = [fnv1a(bytes), fnv1a(bytes, 0x050c5d1f)];
  return base64url(Uint8Array.of(a >>> 24, (a >>> 16) & 255, (a >>> 8) & 255, a & 255, b >>> 24)).slice(0, 6);
}
// Where part n of count begins in a whole of length characters: parts
// differ in length by one character at most, so a cut part shows.
const start = (n, count, length) => Math.floor(((n - 1) * length) / count);

export function splitLink(link, rigId, lang) {
  if (utf8.encode(link).length <= CODE_BYTES) return [link];
  const hash = link.indexOf('#');
  const base = link.slice(0, hash) + PART_MARK;
  const fragment = link.slice(hash + 1);
  const version = versionOf(fragment);
  const head = (n, count) => `${n}.${count}.${fragment.length}.${rigId}.${version}.${lang}.`;
  // The count is found by trying: the header's own length grows with it.
  let count = 1;
  while (utf8.encode(base + head(count, count)).length + Math.ceil(fragment.length / count) > CODE_BYTES) ++count;
  return Array.from({ length: count }, (_, i) => base + head(i + 1, count)
    + fragment.slice(start(i + 1, count, fragment.length), start(i + 2, count, fragment.length)));
}

// A part from the text after its mark, every field checked (a link is text
// anyone can write), or null.
export function readPart(text) {
  const fields = text.split('.');
  if (fields.length !== 7) return null;
  const [n, count, length] = fields.slice(0, 3).map((field) => (NUMBER.test(field) ? Number(field) : 0));
  const [rig, version, lang, share] = fields.slice(3);
  if (!n || !count || !length || n > count || count > MOST_PARTS || count > length || !ID.test(rig) || !VERSION.test(version)
    || !LANGUAGES.includes(lang) || !SHARE.test(share)) return null;
  return { n, count, length, rig, version, lang, share };
}

// What a part read does to the parts gathered so far ({ rig, version,
// count, length, shares: [[n, share]] }, or null): one of
//   { kind: 'cut' }                 the part is shorter or longer than its place
//   { kind: 'otherRig' | 'otherVersion' }  of another sequence: not taken
//   { kind: 'again', gathered }     read before: counts once
//   { kind: 'kept', gathered }      one more, some still missing
//   { kind: 'whole', fragment }     the last: the whole link's fragment
//   { kind: 'broken' }              all parts read, but they make no link of this version
export function gather(gathered, part) {
  const { n, count, length, rig, version, share } = part;
  if (share.length !== start(n + 1, count, length) - start(n, count, length)) return { kind: 'cut' };
  if (gathered && gathered.rig !== rig) return { kind: 'otherRig' };
  if (gathered && (gathered.version !== version || gathered.count !== count || gathered.length !== length)) return { kind: 'otherVersion' };
  const shares = new Map(gathered?.shares ?? []);
  if (shares.has(n)) return { kind: 'again', gathered };
  shares.set(n, share);
  const next = { rig, version, count, length, shares: [...shares] };
  if (shares.size < count) return { kind: 'kept', gathered: next };
  const fragment = Array.from({ length: count }, (_, i) => shares.get(i + 1)).join('');
  return versionOf(fragment) === version ? { kind: 'whole', fragment } : { kind: 'broken' };
}

// The parts still missing, as runs: "2, 5–9".
export function missingOf(gathered) {
  const have = new Set(gathered.shares.map(([n]) => n));
  const runs = [];
  for (let n = 1; n <= gathered.count; ++n) {
    if (have.has(n)) continue;
    const run = runs.at(-1);
    if (run && run[1] === n - 1) run[1] = n; else runs.push([n, n]);
  }
  return runs.map(([a, b]) => (a === b ? `${a}` : `${a}–${b}`)).join(', ');
}

// The parts gathered on this device, kept where a camera app's next link
// finds them: in a new tab, or after the browser was closed.
const KEPT = 'dipswitch-parts';
export function keptParts() {
  try {
    const kept = JSON.parse(localStorage.getItem(KEPT));
    return Array.isArray(kept?.shares) ? kept : null;
  } catch {
    return null;
  }
}
// Throws where the device has no room: the caller says so.
export function keepParts(gathered) {
  if (gathered) localStorage.setItem(KEPT, JSON.stringify(gathered));
  else localStorage.removeItem(KEPT);
}

// One code of a sequence read on this device: kept with those read before,
// in any order, until the last opens the whole as its own link would
// (open(fragment), '#rig=...' or '#ticks=...'). ask(question, answers,
// cancel) and say(text) are the page's boxes; language(lang) shows the page
// in the parts' language where this device has chosen none.
export async function takePart(data, { ask, say, open, language }) {
  const part = readPart(data);
  language(part?.lang ?? null);
  const texts = sequenceTexts();
  if (!part) return say(texts.partCut);
  const gathered = keptParts();
  let outcome = gather(gathered, part);
  if (outcome.kind === 'otherRig' || outcome.kind === 'otherVersion') {
    const answer = await ask(texts.partOther(outcome.kind === 'otherRig', gathered.shares.length, gathered.count),
      [['keep', texts.keepReading], ['over', texts.startOver]], 'keep');
    if (answer === 'keep') return undefined;
    outcome = gather(null, part);
  }
  if (outcome.kind === 'cut') return say(texts.partCut);
  if (outcome.kind === 'whole' || outcome.kind === 'broken') {
    try { keepParts(null); } catch { /* gone with the store */ }
    return /^(rig|ticks)=/.test(outcome.fragment ?? '') ? open(`#${outcome.fragment}`) : say(texts.partsBroken);
  }
  try {
    keepParts(outcome.gathered);
  } catch {
    return say(texts.partsNoRoom);
  }
  const { shares, count } = outcome.gathered;
  return say([outcome.kind === 'again' ? texts.partAgain(part.n) : '', texts.partsRead(shares.length, count, missingOf(outcome.gathered))]
    .filter(Boolean).join(' '));
}
