// Ticks shared between phones, in node, against a plain model: random ticks
// and ticks taken off on two or three phones, their links sent in random
// orders, some twice, some old. Once every phone has heard from every other,
// all agree, and with the model: for each fixture its latest change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { TicksError, change, hashSize, keyOf, later, mergeTicks, packTicks, unpackTicks } from '../../web/rig/merge.js';

const RIG = [1, 2, 3, 4, 5, 6];
const KEYS = Array.from({ length: 12 }, (_, i) => keyOf({ id: String(100 + i), universe: 1 + (i % 2), address: 1 + i * 8 }, i % 3));

// A phone's log after the entries of a link made of another's.
function send(from, to) {
  const { rig, entries } = unpackTicks(packTicks({ rig: RIG, log: from, keys: KEYS }));
  assert.deepEqual(rig, RIG);
  const { learned } = mergeTicks(to, KEYS, entries);
  for (const [key, entry] of learned) to.set(key, entry);
  return learned.length;
}

const step = fc.oneof(
  fc.record({ kind: fc.constant('change'), phone: fc.nat(2), key: fc.nat(KEYS.length - 1), set: fc.boolean(), wait: fc.nat(3) }),
  fc.record({ kind: fc.constant('send'), from: fc.nat(2), to: fc.nat(2), old: fc.boolean() }),
);

test('merged in any order, repeated or old, every phone agrees with the model', () => {
  fc.assert(fc.property(fc.integer({ min: 2, max: 3 }), fc.array(step, { maxLength: 60 }), fc.array(fc.nat(8), { maxLength: 30 }),
    fc.array(fc.integer({ min: -5, max: 5 }), { minLength: 3, maxLength: 3 }), (count, steps, order, skew) => {
      const phones = Array.from({ length: count }, () => new Map());
      const snapshots = phones.map(() => []); // each phone's logs as they were, for links sent late
      const made = []; // every change made anywhere: [key, entry]
      let clock = 1000;
      for (const s of steps) {
        if (s.kind === 'change') {
          const phone = s.phone % count;
          clock += s.wait;
          const key = KEYS[s.key];
          const entry = change(phones[phone], key, s.set, clock + skew[phone]);
          phones[phone].set(key, entry);
          made.push([key, entry]);
          snapshots[phone].push(new Map(phones[phone]));
        } else {
          const from = s.from % count;
          const to = s.to % count;
          const log = s.old && snapshots[from].length ? snapshots[from][0] : phones[from];
          send(log, phones[to]);
        }
      }
      // Every phone hears from every other, in an order of the test's own, twice over.
      const pairs = phones.flatMap((_, from) => phones.map((__, to) => [from, to])).filter(([from, to]) => from !== to);
      const shuffled = [...pairs].sort((a, b) => (order[(a[0] * 3 + a[1]) % (order.length || 1)] ?? 0) - (order[(b[0] * 3 + b[1]) % (order.length || 1)] ?? 0));
      for (const [from, to] of [...shuffled, ...shuffled]) send(phones[from], phones[to]);
      const model = new Map();
      for (const [key, entry] of made) if (!model.has(key) || later(entry, model.get(key))) model.set(key, entry);
      for (const phone of phones) assert.deepEqual(new Map([...phone].sort()), new Map([...model].sort()));
      // Once all agree, nothing changes anything.
      for (const [from, to] of pairs) assert.equal(send(phones[from], phones[to]), 0);
    }), { numRuns: 300 });
});

test('a change made here is later than the one it replaces, even within the same second', () => {
  const log = new Map([[KEYS[0], { set: true, time: 2000 }]]);
  assert.deepEqual(change(log, KEYS[0], false, 1990), { set: false, time: 2001 });
  assert.deepEqual(change(log, KEYS[1], true, 1990), { set: true, time: 1990 });
  assert.ok(later({ set: true, time: 5 }, { set: false, time: 5 }) && !later({ set: false, time: 5 }, { set: true, time: 5 }));
});

test('a change goes only to the fixture at the address and bank where it was made', () => {
  const log = new Map([[KEYS[0], { set: true, time: 10 }]]);
  const moved = keyOf({ id: '100', universe: 2, address: 1 }, 0);
  const { entries } = unpackTicks(packTicks({ rig: RIG, log, keys: KEYS }));
  assert.deepEqual(mergeTicks(new Map(), [moved, ...KEYS.slice(1)], entries).learned, []);
  assert.deepEqual(mergeTicks(new Map(), KEYS, entries).learned, [[KEYS[0], { set: true, time: 10 }]]);
});

test('keys that would share three bytes of hash are sent in four', () => {
  // Scattered IDs: some two of fifty thousand share three bytes.
  const many = Array.from({ length: 50000 }, (_, i) => keyOf({ id: String((i * 2654435761) % 1e9), universe: 1, address: 1 }, 0));
  assert.equal(hashSize(many), 4);
  assert.equal(hashSize(KEYS), 3);
});

test('a damaged, cut or forged ticks payload is refused', () => {
  const good = packTicks({ rig: RIG, log: new Map([[KEYS[0], { set: true, time: 10 }], [KEYS[1], { set: false, time: 12 }]]), keys: KEYS });
  for (const bytes of [good.subarray(0, good.length - 1), Uint8Array.from([...good, 0]), Uint8Array.from([2, ...good.subarray(1)]),
    Uint8Array.from([1, ...RIG, 5, 0, 0]), Uint8Array.from([1, ...RIG, 3, 0, 200, 1]), new Uint8Array(0)]) {
    assert.throws(() => unpackTicks(bytes), TicksError);
  }
});

test('a ticks link is short: a few ticks within 300 bytes, 200 ticks of a rig of 1,000 within one QR code of version 25 at level M (1,273 bytes)', async () => {
  globalThis.location ??= { origin: 'https://crew.example', pathname: '/dipswitch/', search: '' };
  const { TICKS_MARK, linkData, pageLink } = await import('../../web/handon/share.js');
  const keys = Array.from({ length: 1000 }, (_, i) => keyOf({ id: String(101 + i), universe: 1 + Math.floor(i / 32), address: 1 + (i % 32) * 16 }, 0));
  const linkOf = async (count) => {
    // A tick every half minute or so, now and then one taken off.
    const log = new Map(Array.from({ length: count }, (_, k) => [keys[(k * 37) % keys.length], { set: k % 9 !== 0, time: 1767000000 + k * 31 + (k % 7) }]));
    return pageLink(TICKS_MARK, await linkData(packTicks({ rig: RIG, log, keys })));
  };
  for (const [count, most] of [[3, 300], [200, 1273]]) {
    const link = await linkOf(count);
    assert.ok(link.length <= most, `${count} ticks: ${link.length} bytes`);
  }
});
