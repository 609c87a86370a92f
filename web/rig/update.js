// A revised patch read over the rig on the device: what still stands is
// kept. A fixture of the new patch is the rig's fixture of the same ID
// (IDs that repeat pair up in their order; a fixture without an ID is
// always new). Its tick stands while its universe, address and switch bank
// stand; its name, position, channels or order may change. One that moved
// is not set, and knows where it was. Fixtures gone from the patch are
// listed, with where they were and whether they were set.
//   updateRig({ fixtures, ticks, bankOf }, { fixtures, bankOf })
//     -> { fixtures, ticks: [indexes], removed: [{ id, name, universe,
//          address, set }], counts: { unchanged, moved, removed, added } }
// bankOf(fixture): the switch bank flags of the fixture's type, before and
// after the patch.
export function updateRig(before, after) {
  const waiting = new Map(); // ID -> indexes of the rig's fixtures of that ID, in order
  before.fixtures.forEach((fixture, i) => {
    if (fixture.id === '') return;
    if (!waiting.has(fixture.id)) waiting.set(fixture.id, []);
    waiting.get(fixture.id).push(i);
  });
  const counts = { unchanged: 0, moved: 0, removed: 0, added: 0 };
  const ticks = [];
  const matched = new Set();
  const fixtures = after.fixtures.map((fixture, i) => {
    const { movedFrom, ...next } = fixture;
    const was = waiting.get(fixture.id)?.shift();
    if (was === undefined) {
      ++counts.added;
      return next;
    }
    matched.add(was);
    const old = before.fixtures[was];
    if (old.universe === next.universe && old.address === next.address && before.bankOf(old) === after.bankOf(next)) {
      ++counts.unchanged;
      if (before.ticks.has(was) && next.address) ticks.push(i);
      // Where it moved from, as long as it has not been set since.
      return old.movedFrom && !before.ticks.has(was) ? { ...next, movedFrom: old.movedFrom } : next;
    }
    ++counts.moved;
    return { ...next, movedFrom: { universe: old.universe, address: old.address } };
  });
  const removed = before.fixtures.flatMap((fixture, i) => (matched.has(i) ? [] : [{
    id: fixture.id, name: fixture.name, universe: fixture.universe, address: fixture.address, set: before.ticks.has(i),
  }]));
  counts.removed = removed.length;
  return { fixtures, ticks, removed, counts };
}
