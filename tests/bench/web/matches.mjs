// False matches of the crew's merge: how often a phone shows set a fixture
// that nobody set at its place, after the ticks of a phone still on the
// patch before a revision that moved every fixture on by a universe. Per
// 10,000 merges (each rig's IDs begun anew), for rigs of 200, 600 and 1,000
// fixtures, every one ticked, by the ticks link's layout before (a change
// under 3 bytes of a hash of the fixture's ID, place and bank) and by the
// crew's log now.
//   node tests/bench/web/matches.mjs
import { identities, merged, shownSet } from '../../../web/rig/merge.js';
import { packTicks, unpackTicks } from '../../../web/handon/ticks.js';

const MERGES = 10000;
let state = 1;
const random = (n) => { state = (Math.imul(state, 1103515245) + 12345) >>> 0; return state % n; };
const fnv = (text) => [...Buffer.from(text)].reduce((h, b) => Math.imul(h ^ b, 0x01000193) >>> 0, 0x811c9dc5);
const oldKey = (f) => fnv(`${f.id}\n${f.universe}\n${f.address}\n0`) >>> 8;

for (const count of [200, 600, 1000]) {
  const falses = { before: 0, now: 0 };
  for (let merge = 0; merge < MERGES; ++merge) {
    const first = random(1000000);
    const rig = Array.from({ length: count }, (_, i) => ({ id: String(first + i), name: `Spot ${i + 1}`, type: 'Spot', universe: 1 + Math.floor(i / 32), address: 1 + (i % 32) * 16 }));
    const revised = rig.map((f) => ({ ...f, universe: f.universe + 1 }));
    const ticked = rig.map((_, i) => i);
    const made = new Set(ticked.map((i) => `${rig[i].id}@${rig[i].universe}.${rig[i].address}`));
    const wrong = (f) => !made.has(`${f.id}@${f.universe}.${f.address}`);
    // Before: each hash to the one fixture of the receiver's rig that has it.
    const byHash = new Map();
    for (const f of revised) byHash.set(oldKey(f), byHash.has(oldKey(f)) ? null : f);
    if (ticked.some((i) => { const f = byHash.get(oldKey(rig[i])); return f && wrong(f); })) ++falses.before;
    // Now: the log, through its link's bytes.
    const keys = identities(rig);
    const log = new Map(ticked.map((i) => [keys[i], { set: true, time: 1767000000 + i, at: [rig[i].universe, rig[i].address, 0] }]));
    const { entries } = unpackTicks(packTicks({ rig: [1, 2, 3, 4, 5, 6], log, clock: 1767000000 }));
    const learned = new Map(merged(new Map(), entries));
    const shown = shownSet(revised, identities(revised), learned, (at, f) => at[0] === f.universe && at[1] === f.address && at[2] === 0);
    if ([...shown].some((i) => wrong(revised[i]))) ++falses.now;
  }
  console.log(`${count} fixtures: false matches in ${falses.before} of ${MERGES} merges before, ${falses.now} now`);
}
