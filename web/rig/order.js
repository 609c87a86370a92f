// The rig's two orders, as the list, the walk, the sheet and the CSV follow
// them: by address, or by where fixtures hang.
//   byAddress(fixtures) / byPosition(fixtures): comparers of fixture indexes

export const byAddress = (fixtures) => (a, b) =>
  fixtures[a].universe - fixtures[b].universe || fixtures[a].address - fixtures[b].address || a - b;
const natural = new Intl.Collator('en', { numeric: true }).compare;
// Positions in the patch's order, each one run; within a position by unit
// number where given, else along the position's x, else by ID. Those
// without a position come last, by address, as they have no way to walk.
export function byPosition(fixtures) {
  const rank = new Map();
  for (const fixture of fixtures) if (fixture.position && !rank.has(fixture.position)) rank.set(fixture.position, rank.size);
  const place = (fixture) => (fixture.position ? rank.get(fixture.position) : rank.size);
  const has = (value) => (value === undefined || value === null || value === '' ? 1 : 0);
  const addressed = byAddress(fixtures);
  return (a, b) => {
    const x = fixtures[a];
    const y = fixtures[b];
    if (!x.position || !y.position) return place(x) - place(y) || addressed(a, b);
    return place(x) - place(y) || has(x.unit) - has(y.unit) || natural(String(x.unit ?? ''), String(y.unit ?? ''))
      || has(x.x) - has(y.x) || (x.x ?? 0) - (y.x ?? 0) || natural(x.id, y.id) || a - b;
  };
}
// Where a fixture hangs, as the list shows it: its position and unit.
export const positionOf = (fixture) => [fixture.position, fixture.unit].filter((part) => part !== undefined && part !== null && part !== '').join(' · ');
