// A revised patch over the rig, in node: which ticks stand, which fixtures
// moved and from where, which are gone and which are new.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { updateRig } from '../../web/rig/update.js';

const at = (id, universe, address, type = 'Spot', name = `Spot ${id}`) => ({ id, name, type, universe, address, channels: 16 });
const BANKS_BEFORE = new Map([['Spot', 0], ['Wash', 0]]);

// The rig before: six fixtures, four of them set (1, 2, 3, 5).
const BEFORE = [at('1', 1, 1), at('2', 1, 17), at('3', 1, 33), at('4', 1, 49), at('5', 1, 65), at('6', 1, 81)];
const SET = new Set([0, 1, 2, 4]);

const CASES = [
  {
    name: 'the load-in\'s revision: one moved, one gone, one new, the others as they were (renamed, re-counted, in another order)',
    after: [at('6', 1, 81), { ...at('1', 1, 1), name: 'Spot SL', channels: 20, position: 'FOH' }, at('2', 1, 17), at('3', 2, 17),
      at('4', 1, 49), at('7', 1, 97)],
    moved: { 3: { universe: 1, address: 33 } },
    removed: [{ id: '5', name: 'Spot 5', universe: 1, address: 65, set: true }],
    counts: { unchanged: 4, moved: 1, removed: 1, added: 1 },
  },
  {
    name: 'a new switch bank for its type: the switches moved',
    after: BEFORE, banksAfter: new Map([['Spot', 2]]),
    moved: Object.fromEntries(BEFORE.map((f, i) => [i, { universe: 1, address: f.address }])), removed: [],
    counts: { unchanged: 0, moved: 6, removed: 0, added: 0 },
  },
  {
    name: 'IDs that repeat pair up in their order',
    before: [at('9', 1, 1), at('9', 1, 10)], set: new Set([0, 1]),
    after: [at('9', 1, 1), at('9', 1, 11)],
    moved: { 1: { universe: 1, address: 10 } }, removed: [],
    counts: { unchanged: 1, moved: 1, removed: 0, added: 0 },
  },
  {
    name: 'without IDs, by name and type, and by place where the names repeat: only the one moved is said',
    before: [at('', 1, 1, 'Par', 'Par'), at('', 1, 10, 'Par', 'Par'), at('', 1, 20, 'Par', 'Par SL'), at('', 1, 30, 'Wash', 'Wash')],
    set: new Set([0, 1, 2, 3]),
    after: [at('', 1, 10, 'Par', 'Par'), at('', 1, 2, 'Par', 'Par'), at('', 1, 20, 'Par', 'Par SL'), at('', 1, 40, 'Wash', 'Wash'), at('', 1, 50, 'Par', 'Par SR')],
    moved: { 1: { universe: 1, address: 1 }, 3: { universe: 1, address: 30 } }, removed: [],
    counts: { unchanged: 2, moved: 2, removed: 0, added: 1 },
  },
  {
    name: 'a fixture no longer patched says it moved; one patched now was not before',
    before: [at('1', 1, 1), at('2', 0, 0)], set: new Set([0]),
    after: [at('1', 0, 0), at('2', 1, 5)],
    moved: { 0: { universe: 1, address: 1 }, 1: { universe: 0, address: 0 } }, removed: [],
    counts: { unchanged: 0, moved: 2, removed: 0, added: 0 },
  },
  {
    name: 'a type renamed keeps its bank: nothing moved',
    before: [at('1', 1, 1, 'Mac 250 Mode 1'), at('2', 1, 17, 'Mac 250 Mode 1')], set: new Set([0]), banksBefore: new Map([['Mac 250 Mode 1', 2]]),
    after: [at('1', 1, 1, 'Mac 250 Mode 2'), at('2', 1, 17, 'Mac 250 Mode 2')],
    moved: {}, removed: [], carried: [['Mac 250 Mode 2', 2]],
    counts: { unchanged: 2, moved: 0, removed: 0, added: 0 },
  },
  {
    name: 'a type split in two by the revision: the bank cannot be told, and is said lost for each',
    before: [at('1', 1, 1, 'Mac'), at('2', 1, 17, 'Mac')], set: new Set(), banksBefore: new Map([['Mac', 2]]),
    after: [at('1', 1, 1, 'Mac A'), at('2', 1, 17, 'Mac B')],
    moved: { 0: { universe: 1, address: 1 }, 1: { universe: 1, address: 17 } }, removed: [], lost: [['Mac', 'Mac A'], ['Mac', 'Mac B']],
    counts: { unchanged: 0, moved: 2, removed: 0, added: 0 },
  },
];

for (const { name, before = BEFORE, set = SET, after, banksBefore = BANKS_BEFORE, banksAfter = BANKS_BEFORE, moved, removed, counts, carried = [], lost = [] } of CASES) {
  test(name, () => {
    const result = updateRig({ fixtures: before, ticks: set, bankOf: (type) => banksBefore.get(type) ?? 0 },
      { fixtures: after, bankOf: (type) => banksAfter.get(type) });
    assert.deepEqual(Object.fromEntries(result.fixtures.flatMap((f, i) => (f.movedFrom ? [[i, f.movedFrom]] : []))), moved);
    assert.deepEqual(result.removed, removed);
    assert.deepEqual(result.counts, counts);
    assert.deepEqual(result.carried, carried);
    assert.deepEqual(result.lost, lost);
    // Everything else of each fixture is the new patch's.
    assert.deepEqual(result.fixtures.map(({ movedFrom, ...f }) => f), after);
  });
}

test('moved twice before it was set: it says its last place; set since, it says nothing more', () => {
  const first = updateRig({ fixtures: BEFORE, ticks: SET, bankOf: () => 0 }, { fixtures: [at('3', 2, 1)], bankOf: () => 0 });
  const again = updateRig({ fixtures: first.fixtures, ticks: new Set(), bankOf: () => 0 }, { fixtures: [at('3', 3, 1)], bankOf: () => 0 });
  assert.deepEqual(again.fixtures[0].movedFrom, { universe: 2, address: 1 });
  const still = updateRig({ fixtures: first.fixtures, ticks: new Set(), bankOf: () => 0 }, { fixtures: [at('3', 2, 1)], bankOf: () => 0 });
  assert.deepEqual(still.fixtures[0].movedFrom, { universe: 1, address: 33 });
  const setSince = updateRig({ fixtures: first.fixtures, ticks: new Set([0]), bankOf: () => 0 }, { fixtures: [at('3', 2, 1)], bankOf: () => 0 });
  assert.equal(setSince.fixtures[0].movedFrom, undefined);
});
