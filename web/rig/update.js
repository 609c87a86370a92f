// A revised patch read over the rig on the device: what still stands is
// kept. A fixture of the new patch is the rig's fixture of the same ID;
// one without an ID is the rig's of the same name and type, at the same
// place first where those repeat (IDs, names that repeat pair up in their
// order). A fixture that moved (its universe, address or switch bank
// changed) knows its last place. Fixtures gone from the patch are listed,
// with where they were and whether they were set. A type renamed by the
// revision (all its fixtures, and only they, now of one other type) keeps
// its switch bank; where that cannot be told, the bank it had is named.
//   updateRig({ fixtures, ticks, bankOf }, { fixtures, bankOf })
//     -> { fixtures, removed: [{ id, name, universe, address, set }],
//          counts: { unchanged, moved, removed, added },
//          carried: [[type, flags]], lost: [[type before, type now]] }
// bankOf(type): the flags of the type's switch bank, before (0 where it has
// none) and after (undefined where the type has none of its own).
const matchOf = (fixture) => (fixture.id !== '' ? `#${fixture.id}` : `=${fixture.name}\n${fixture.type}`);

export function updateRig(before, after) {
  const waiting = new Map(); // match -> indexes of the rig's fixtures, in order
  before.fixtures.forEach((fixture, i) => {
    const key = matchOf(fixture);
    if (!waiting.has(key)) waiting.set(key, []);
    waiting.get(key).push(i);
  });
  const take = (fixture) => {
    const candidates = waiting.get(matchOf(fixture));
    if (!candidates?.length) return undefined;
    const here = fixture.id === '' ? candidates.findIndex((i) => before.fixtures[i].universe === fixture.universe
      && before.fixtures[i].address === fixture.address) : -1;
    return candidates.splice(Math.max(here, 0), 1)[0];
  };
  const pairs = after.fixtures.map(take);

  // Types renamed: old -> new, and new <- old, from the fixtures paired.
  const into = new Map();
  const from = new Map();
  pairs.forEach((was, i) => {
    if (was === undefined) return;
    const [old, now] = [before.fixtures[was].type, after.fixtures[i].type];
    if (!into.has(old)) into.set(old, new Set());
    if (!from.has(now)) from.set(now, new Set());
    into.get(old).add(now);
    from.get(now).add(old);
  });
  const typesBefore = new Set(before.fixtures.map((f) => f.type));
  const typesAfter = new Set(after.fixtures.map((f) => f.type));
  const carried = [];
  const lost = [];
  for (const [old, nows] of into) {
    const flags = before.bankOf(old);
    for (const now of nows) {
      if (now === old || flags === 0 || after.bankOf(now) !== undefined) continue;
      const plain = nows.size === 1 && from.get(now).size === 1 && !typesBefore.has(now) && !typesAfter.has(old);
      (plain ? carried : lost).push(plain ? [now, flags] : [old, now]);
    }
  }
  const carry = new Map(carried);
  const flagsAfter = (type) => after.bankOf(type) ?? carry.get(type) ?? 0;

  const counts = { unchanged: 0, moved: 0, removed: 0, added: 0 };
  const fixtures = after.fixtures.map((fixture, i) => {
    const { movedFrom, ...next } = fixture;
    const was = pairs[i];
    if (was === undefined) {
      ++counts.added;
      return next;
    }
    const old = before.fixtures[was];
    if (old.universe === next.universe && old.address === next.address && before.bankOf(old.type) === flagsAfter(next.type)) {
      ++counts.unchanged;
      // Where it moved from, as long as it has not been set since.
      return old.movedFrom && !before.ticks.has(was) ? { ...next, movedFrom: old.movedFrom } : next;
    }
    ++counts.moved;
    return { ...next, movedFrom: { universe: old.universe, address: old.address } };
  });
  const matched = new Set(pairs);
  const removed = before.fixtures.flatMap((fixture, i) => (matched.has(i) ? [] : [{
    id: fixture.id, name: fixture.name, universe: fixture.universe, address: fixture.address, set: before.ticks.has(i),
  }]));
  counts.removed = removed.length;
  return { fixtures, removed, counts, carried, lost };
}
