// A link as a sequence of codes, in node, against a plain model: the parts
// of one link read in any order, some twice, some cut short, mixed with
// parts of another rig and of another version of the same rig. The whole
// opens exactly when every part of it has been read, and is the link.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { encode } from '../../web/node_modules/uqr/dist/index.mjs';
import { CODE_BYTES } from '../../web/handon/code.js';
import { PART_MARK, gather, missingOf, readPart, splitLink } from '../../web/handon/parts.js';

const BASE = 'http://127.0.0.1:8123/';
const RIG = 'AbCdEfGh';
const linkOf = (mark, data) => `${BASE}#${mark}=${data}`;
const partOf = (link) => readPart(link.slice(link.indexOf(PART_MARK) + PART_MARK.length));
const fragmentOf = (link) => link.slice(link.indexOf('#') + 1);
const base64 = fc.stringMatching(/^[A-Za-z0-9_-]{700,6000}$/);

test('a link that fits one code stays one link; a larger one goes as parts that each fit a code of version 20', () => {
  const small = linkOf('rig', 'x'.repeat(CODE_BYTES - BASE.length - 5));
  assert.deepEqual(splitLink(small, RIG, 'en'), [small]);
  for (const length of [CODE_BYTES, 5_500, 105_000]) {
    const link = linkOf('ticks', 'A'.repeat(length));
    const parts = splitLink(link, RIG, 'en');
    assert.ok(parts.length > 1, `${length}`);
    for (const part of parts) {
      assert.ok(Buffer.byteLength(part) <= CODE_BYTES, `${length}: ${Buffer.byteLength(part)} bytes`);
      assert.ok(part.startsWith(`${BASE}${PART_MARK}`));
    }
    // One part fewer would not do: the parts are as few as fit.
    assert.ok(Math.ceil(fragmentOf(link).length / (parts.length - 1)) + Buffer.byteLength(parts.at(-1)) - partOf(parts.at(-1)).share.length > CODE_BYTES);
  }
  const widest = splitLink(linkOf('rig', 'A'.repeat(20_000)), RIG, 'en')[0];
  assert.ok(encode(widest, { ecc: 'M', border: 4, maxVersion: 20 }).version <= 20);
});

test('a part is read only as the page writes it', () => {
  const [part] = splitLink(linkOf('rig', 'A'.repeat(2000)), RIG, 'en');
  const text = part.slice(part.indexOf(PART_MARK) + PART_MARK.length);
  assert.ok(readPart(text));
  const [n, count, length, rig, version, lang, share] = text.split('.');
  for (const bad of [
    '', 'x', `${n}.${count}.${length}.${rig}.${version}.${lang}`, `${text}.`,
    `0.${count}.${length}.${rig}.${version}.${lang}.${share}`, `4.3.${length}.${rig}.${version}.${lang}.${share}`,
    `01.${count}.${length}.${rig}.${version}.${lang}.${share}`, `${n}.${count}.1.${rig}.${version}.${lang}.${share}`,
    `${n}.${count}.${length}.short.${version}.${lang}.${share}`, `${n}.${count}.${length}.${rig}.${version}.${lang}.<b>`,
    `${n}.99999999.${length}.${rig}.${version}.${lang}.${share}`, `${n}.${count}.${length}.${rig}.${version}.xx.${share}`,
  ]) assert.equal(readPart(bad), null, bad);
});

test('the parts still missing are named as runs', () => {
  const gathered = { count: 9, shares: [[1, ''], [3, ''], [4, '']] };
  assert.equal(missingOf(gathered), '2, 5–9');
});

// What the reading device holds, and what each part read does to it.
const MODEL = fc.record({
  own: base64,
  another: base64,
  first: fc.nat(),
  reads: fc.array(fc.record({ which: fc.constantFrom('own', 'own', 'own', 'otherRig', 'otherVersion', 'cut'), n: fc.nat() }), { maxLength: 60 }),
});
test('gathered in any order, with repeats, foreign and cut parts, the whole opens once every part is read, and is the link', () => {
  fc.assert(fc.property(MODEL, ({ own, another, first, reads }) => {
    const link = linkOf('rig', own);
    const parts = splitLink(link, RIG, 'en').map(partOf);
    const foreign = { otherRig: splitLink(linkOf('rig', another), 'ZyXwVuTs', 'en').map(partOf), otherVersion: splitLink(linkOf('rig', `${own}Q`), RIG, 'en').map(partOf) };
    let gathered = null;
    const read = new Set();
    let whole = null;
    for (const { which, n } of [{ which: 'own', n: first }, ...reads]) {
      if (whole) break;
      const pool = which === 'cut' || which === 'own' ? parts : foreign[which];
      const part = pool[n % pool.length];
      const outcome = gather(gathered, which === 'cut' ? { ...part, share: part.share.slice(1) } : part);
      if (which === 'cut') {
        assert.equal(outcome.kind, 'cut');
      } else if (which !== 'own') {
        assert.equal(outcome.kind, which);
      } else {
        const again = read.has(part.n);
        read.add(part.n);
        const expected = again ? 'again' : read.size === parts.length ? 'whole' : 'kept';
        assert.equal(outcome.kind, expected);
        if (outcome.kind === 'whole') whole = outcome.fragment;
        else gathered = outcome.gathered;
      }
    }
    if (whole) assert.equal(`${BASE}#${whole}`, link);
    else assert.ok(read.size < parts.length);
  }), { numRuns: 300 });
});

test('parts that make no link of their version are told, not opened', () => {
  const parts = splitLink(linkOf('rig', 'A'.repeat(3000)), RIG, 'en').map(partOf);
  let gathered = null;
  for (const [i, part] of parts.entries()) {
    const altered = i === 1 ? { ...part, share: `B${part.share.slice(1)}` } : part;
    const outcome = gather(gathered, altered);
    if (i < parts.length - 1) gathered = outcome.gathered;
    else assert.equal(outcome.kind, 'broken');
  }
});
