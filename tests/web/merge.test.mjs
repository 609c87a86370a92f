// The crew's log, in node, against a plain model: two or three phones tick
// and take ticks off, set switch banks, move on to revisions of the patch
// (fixtures moved, moved back, removed, added, a type renamed), with clocks
// hours apart, and send their links in random orders, some twice, some
// old. Once every phone has heard from every other, all logs agree with
// the model (for each key its latest change), phones on one revision show
// the same ticks, and no phone shows a fixture set that nobody set there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { BANK, COUNT, change, identities, later, merged, shownSet } from '../../web/rig/merge.js';
import { TicksError, legacyEntries, legacyKey, packTicks, unpackTicks } from '../../web/handon/ticks.js';

const RIG = [1, 2, 3, 4, 5, 6];
const fixture = (id, universe, address, type = 'Spot', name = `Spot ${id}`) => ({ id, name, type, universe, address, channels: 16 });
const flagsIn = (log, type) => log.get(BANK + type)?.flags ?? 0;
// A change made at `at` stands for a fixture at that place and bank: node
// has no switch rules, so banks stand only where their flags are the same.
const shown = (fixtures, log) => shownSet(fixtures, identities(fixtures), log,
  (at, f) => at[0] === f.universe && at[1] === f.address && at[2] === flagsIn(log, f.type));

// Revisions of one patch: the first, one that moves two fixtures and drops
// one, one that moves them back and adds one, one with a type renamed and
// fixtures without IDs.
const FIRST = [fixture('1', 1, 1), fixture('2', 1, 17), fixture('3', 1, 33), fixture('4', 1, 49, 'Wash'), fixture('5', 2, 1, 'Wash'),
  fixture('', 2, 20, 'Par', 'Par'), fixture('', 2, 30, 'Par', 'Par')];
const REVISIONS = [
  FIRST,
  [fixture('1', 1, 1), fixture('2', 2, 17), fixture('3', 1, 17), fixture('4', 1, 49, 'Wash'), fixture('', 2, 20, 'Par', 'Par'), fixture('', 2, 30, 'Par', 'Par')],
  [...FIRST, fixture('6', 3, 1)],
  [fixture('1', 1, 1), fixture('2', 1, 17), fixture('3', 1, 33), fixture('4', 1, 49, 'Wash 2'), fixture('5', 2, 1, 'Wash 2'),
    fixture('', 2, 30, 'Par', 'Par'), fixture('', 2, 40, 'Par', 'Par')],
];
const TYPES = ['Spot', 'Wash', 'Wash 2', 'Par'];

function send(from, to, clock) {
  const { rig, clock: sent, entries } = unpackTicks(packTicks({ rig: RIG, log: from, clock }));
  assert.deepEqual(rig, RIG);
  assert.equal(sent, clock);
  const learned = merged(to, entries);
  for (const [key, entry] of learned) to.set(key, entry);
  return learned.length;
}

const step = fc.oneof(
  fc.record({ kind: fc.constant('tick'), phone: fc.nat(2), fixture: fc.nat(7), set: fc.boolean(), wait: fc.nat(3) }),
  fc.record({ kind: fc.constant('bank'), phone: fc.nat(2), type: fc.nat(TYPES.length - 1), flags: fc.nat(2), wait: fc.nat(3) }),
  fc.record({ kind: fc.constant('count'), phone: fc.nat(2), type: fc.nat(TYPES.length - 1), channels: fc.integer({ min: 1, max: 512 }) }),
  fc.record({ kind: fc.constant('revise'), phone: fc.nat(2), revision: fc.nat(REVISIONS.length - 1) }),
  fc.record({ kind: fc.constant('send'), from: fc.nat(2), to: fc.nat(2), old: fc.boolean() }),
);

test('merged in any order, repeated or old, across revisions and clocks hours apart, every phone agrees with the model', () => {
  fc.assert(fc.property(fc.integer({ min: 2, max: 3 }), fc.array(step, { maxLength: 80 }), fc.array(fc.nat(8), { maxLength: 30 }),
    fc.array(fc.integer({ min: -7200, max: 7200 }), { minLength: 3, maxLength: 3 }), (count, steps, order, skew) => {
      const phones = Array.from({ length: count }, () => ({ log: new Map(), revision: 0, snapshots: [] }));
      const made = []; // every change made anywhere: [key, entry]
      let clock = 1767000000;
      const now = (phone) => clock + skew[phone];
      for (const s of steps) {
        const p = phones[(s.phone ?? 0) % count];
        const at = (s.phone ?? 0) % count;
        clock += s.wait ?? 1;
        if (s.kind === 'tick') {
          const fixtures = REVISIONS[p.revision];
          const f = fixtures[s.fixture % fixtures.length];
          const key = identities(fixtures)[s.fixture % fixtures.length];
          const entry = change(p.log, key, { set: s.set, at: [f.universe, f.address, flagsIn(p.log, f.type)] }, now(at));
          p.log.set(key, entry);
          made.push([key, entry]);
        } else if (s.kind === 'bank' || s.kind === 'count') {
          const key = (s.kind === 'bank' ? BANK : COUNT) + TYPES[s.type];
          const entry = change(p.log, key, s.kind === 'bank' ? { flags: s.flags } : { channels: s.channels }, now(at));
          p.log.set(key, entry);
          made.push([key, entry]);
        } else if (s.kind === 'revise') {
          p.revision = s.revision;
        } else {
          const from = phones[s.from % count];
          const log = s.old && from.snapshots.length ? from.snapshots[0] : from.log;
          send(log, phones[s.to % count].log, now(s.from % count));
        }
        p.snapshots.push(new Map(p.log));
      }
      // Every phone hears from every other, in an order of the test's own, twice over.
      const pairs = phones.flatMap((_, from) => phones.map((__, to) => [from, to])).filter(([from, to]) => from !== to);
      const rank = (pair) => order[(pair[0] * 3 + pair[1]) % (order.length || 1)] ?? 0;
      const shuffled = [...pairs].sort((a, b) => rank(a) - rank(b));
      for (const [from, to] of [...shuffled, ...shuffled]) send(phones[from].log, phones[to].log, now(from));
      const model = new Map();
      for (const [key, entry] of made) if (!model.has(key) || later(entry, model.get(key))) model.set(key, entry);
      const sorted = (log) => new Map([...log].sort(([a], [b]) => (a < b ? -1 : 1)));
      for (const phone of phones) assert.deepEqual(sorted(phone.log), sorted(model));
      // On any revision, every phone shows the same, and only what was set there.
      for (const fixtures of REVISIONS) {
        const set = shown(fixtures, phones[0].log);
        for (const phone of phones) assert.deepEqual(shown(fixtures, phone.log), set);
        const keys = identities(fixtures);
        for (const i of set) {
          const f = fixtures[i];
          assert.ok(made.some(([key, entry]) => key === keys[i] && entry.set
            && entry.at.join() === [f.universe, f.address, flagsIn(model, f.type)].join()), `${keys[i]} set by nobody`);
        }
      }
      // Once all agree, nothing changes anything.
      for (const [from, to] of pairs) assert.equal(send(phones[from].log, phones[to].log, clock), 0);
    }), { numRuns: 300 });
});

test('a change made here is later than the one it replaces, whatever the clock; at the same second a tick wins, then the larger value', () => {
  const key = identities([fixture('1', 1, 1)])[0];
  const log = new Map([[key, { set: true, time: 2000, at: [1, 1, 0] }]]);
  assert.deepEqual(change(log, key, { set: false, at: [1, 1, 0] }, 1990), { set: false, time: 2001, at: [1, 1, 0] });
  assert.deepEqual(change(log, 'other', { set: true, at: [1, 1, 0] }, 1990).time, 1990);
  assert.ok(later({ set: true, time: 5 }, { set: false, time: 5 }) && !later({ set: false, time: 5 }, { set: true, time: 5 }));
  const [a, b] = [{ flags: 2, time: 5 }, { flags: 1, time: 5 }];
  assert.ok(later(a, b) && !later(b, a) && !later(a, { ...a }));
});

test('a fixture is known by its ID; without one by its name and type, and where those repeat, by its rank by place', () => {
  assert.deepEqual(identities([fixture('7', 1, 1), fixture('', 1, 40, 'Par', 'Par'), fixture('', 1, 20, 'Par', 'Par'),
    fixture('', 1, 60, 'Wash', 'Wash 1'), fixture('9', 1, 90), fixture('9', 1, 80)]).map((key) => key.slice(2)),
  ['#7', '=Par\nPar\n1', '=Par\nPar\n0', '=Wash 1\nWash', '#9\n1', '#9\n0']);
  // An ID with a line break in it is no other fixture's rank.
  const odd = identities([fixture('5', 1, 1), fixture('5', 1, 2), fixture('5\n0', 1, 3), fixture('5\\n0', 1, 4)]);
  assert.equal(new Set(odd).size, 4, odd.join(' | '));
});

// The load-ins that ticked a fixture nobody set: a phone on an older
// revision sends its ticks to one on the newer.
function falseMatches(before, after, ticked) {
  const sender = new Map();
  const keys = identities(before);
  for (const i of ticked) sender.set(keys[i], { set: true, time: 1767000000 + i, at: [before[i].universe, before[i].address, 0] });
  const { entries } = unpackTicks(packTicks({ rig: RIG, log: sender, clock: 1767000000 }));
  const receiver = new Map(merged(new Map(), entries));
  const made = new Set([...sender].map(([key, entry]) => `${key}@${entry.at.join()}`));
  const afterKeys = identities(after);
  return [...shown(after, receiver)].filter((i) => !made.has(`${afterKeys[i]}@${after[i].universe},${after[i].address},0`)).length;
}
const dimmers = (count, move) => Array.from({ length: count }, (_, i) => fixture(String(i + 1), i === move ? 1 : 2, i === move ? 101 : 1 + i, 'Dimmer', `Dimmer ${i + 1}`));
const spots = (count, shift) => Array.from({ length: count }, (_, i) => fixture(String(i + 1), 1 + shift + Math.floor(i / 32), 1 + (i % 32) * 16));
const CASES = [
  { name: '140 dimmers, dimmer 101 moved to 1.101', before: dimmers(140, -1), after: dimmers(140, 100), ticked: [100, 5, 139] },
  { name: '200 spots moved on by a universe', before: spots(200, 0), after: spots(200, 1), ticked: [15, 0, 199] },
  { name: '1,000 fixtures, the sender on the older revision', before: spots(1000, 0),
    after: spots(1000, 0).map((f, i) => (i % 7 === 0 ? { ...f, address: f.address + 1 } : f)), ticked: Array.from({ length: 300 }, (_, k) => (k * 37) % 1000) },
];
for (const { name, before, after, ticked } of CASES) {
  test(`no tick lands on a fixture it was not made for: ${name}`, () => {
    assert.equal(falseMatches(before, after, ticked), 0);
  });
}

test('over random rigs of 200 to 1,000 fixtures and revisions between the phones, no change lands on a fixture it was not made for', () => {
  fc.assert(fc.property(fc.integer({ min: 200, max: 1000 }), fc.integer({ min: 0, max: 2 ** 31 }), (count, seed) => {
    let state = seed;
    const random = (n) => { state = (Math.imul(state, 1103515245) + 12345) >>> 0; return state % n; };
    const before = Array.from({ length: count }, (_, i) => fixture(String(1 + random(5000)), 1 + random(8), 1 + random(500)));
    // The revision renumbers some, moves some, and drops or adds a few.
    const after = before.flatMap((f) => {
      const roll = random(20);
      if (roll === 0) return [];
      if (roll === 1) return [{ ...f, id: String(1 + random(5000)) }];
      if (roll < 5) return [{ ...f, universe: 1 + random(8), address: 1 + random(500) }];
      return [f];
    });
    const ticked = Array.from({ length: Math.min(600, count) }, () => random(count));
    assert.equal(falseMatches(before, after, ticked), 0);
  }), { numRuns: 60 });
});

test('the layout before is still read, for this rig\'s fixture at the place and bank of its hash alone', () => {
  const fixtures = [fixture('1', 1, 1), fixture('2', 1, 17)];
  const fnv = (text) => [...new TextEncoder().encode(text)].reduce((h, b) => Math.imul(h ^ b, 0x01000193) >>> 0, 0x811c9dc5);
  const hash = fnv(legacyKey(fixtures[1], 0)) >>> 8;
  // layout 1, the rig, 3-byte keys, time 100, one change: a tick at +0
  const bytes = Uint8Array.from([1, ...RIG, 3, 100, 1, 1, hash >>> 16, (hash >>> 8) & 255, hash & 255]);
  const { rig, hashes } = unpackTicks(bytes);
  assert.deepEqual(rig, RIG);
  const keys = identities(fixtures);
  assert.deepEqual(legacyEntries(hashes, fixtures, keys, () => 0), [[keys[1], { set: true, time: 100, at: [1, 17, 0] }]]);
  // Moved since: its hash is another place's, and lands nowhere.
  assert.deepEqual(legacyEntries(hashes, [fixtures[0], fixture('2', 2, 17)], keys, () => 0), []);
});

test('a damaged, cut or forged ticks payload is refused', () => {
  const key = identities([fixture('1', 1, 1)])[0];
  const log = new Map([[key, { set: true, time: 10, at: [1, 1, 0] }], [`${BANK}Spot`, { flags: 2, time: 12 }]]);
  const good = packTicks({ rig: RIG, log, clock: 20 });
  assert.deepEqual(unpackTicks(good).entries, [...log]);
  for (const bytes of [good.subarray(0, good.length - 1), Uint8Array.from([...good, 0]), Uint8Array.from([3, ...good.subarray(1)]),
    // a place past universe 65535, a count of types past the bytes, a channel count of 0, a key twice
    Uint8Array.from([2, ...RIG, 20, 10, 1, 255, 255, 255, 255, 1, 0, 1, 2, 0]), Uint8Array.from([2, ...RIG, 20, 10, 0, 200]),
    Uint8Array.from([2, ...RIG, 20, 10, 0, 1, 1, 1, 65, 0, 0]), Uint8Array.from([2, ...RIG, 0, 0, 2, 1, 0, 0, 2, 0, 0, 0, 0, 0]),
    new Uint8Array(0)]) {
    assert.throws(() => unpackTicks(bytes), TicksError);
  }
});

test('a ticks link is short: a few ticks within 300 bytes, 200 of a rig of 1,000 within one QR code of version 25 at level M (1,273 bytes)', async () => {
  globalThis.location ??= { origin: 'https://crew.example', pathname: '/dipswitch/', search: '' };
  const { TICKS_MARK, linkData, pageLink } = await import('../../web/handon/link.js');
  const fixtures = Array.from({ length: 1000 }, (_, i) => fixture(String(101 + i), 1 + Math.floor(i / 32), 1 + (i % 32) * 16));
  const keys = identities(fixtures);
  const linkOf = async (count) => {
    // A tick every half minute or so, now and then one taken off.
    const log = new Map(Array.from({ length: count }, (_, k) => {
      const i = (k * 37) % fixtures.length;
      return [keys[i], { set: k % 9 !== 0, time: 1767000000 + k * 31 + (k % 7), at: [fixtures[i].universe, fixtures[i].address, 0] }];
    }));
    return pageLink(TICKS_MARK, await linkData(packTicks({ rig: RIG, log, clock: 1767030000 })));
  };
  const sizes = {};
  for (const count of [3, 200, 600]) sizes[count] = (await linkOf(count)).length;
  console.log(`ticks links: ${JSON.stringify(sizes)} bytes`);
  assert.ok(sizes[3] <= 300 && sizes[200] <= 1273, JSON.stringify(sizes));
});
