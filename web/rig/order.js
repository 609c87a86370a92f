// The rig's two orders, as the list, the walk, the sheet and the CSV follow
// them: by address, or by where fixtures hang.
//   byAddress(fixtures) / byPosition(fixtures): comparers of fixture indexes

export const byAddress = (fixtures) => (a, b) =>
  fixtures[a].universe - fixtures[b].universe || fixtures[a].address - fixtures[b].address || a - b;
const natural = new Intl.Collator('en', { numeric: true }).compare;
// 1 where a value is not given: those without come after those with one.
const has = (value) => (value === undefined || value === null || value === '' ? 1 : 0);
// Positions in the patch's order, each one run. Within a position by unit
// number where the position's units are its own each (a lamp's number on
// its truss); where they repeat (the planner numbers each bar's cells, or
// each truss section's), along the position's x, so that a walk does not
// cross the stage between namesakes; else by ID. Those without a position
// come last, by address, as they have no way to walk.
export function byPosition(fixtures) {
  const rank = new Map();
  const units = new Map(); // position -> its units seen; null once one repeats
  for (const fixture of fixtures) {
    if (!fixture.position) continue;
    if (!rank.has(fixture.position)) {
      rank.set(fixture.position, rank.size);
      units.set(fixture.position, new Set());
    }
    const seen = units.get(fixture.position);
    if (seen && !has(fixture.unit)) {
      const unit = String(fixture.unit);
      units.set(fixture.position, seen.has(unit) ? null : seen.add(unit));
    }
  }
  const place = (fixture) => (fixture.position ? rank.get(fixture.position) : rank.size);
  const addressed = byAddress(fixtures);
  const byUnit = (x, y) => has(x.unit) - has(y.unit) || natural(String(x.unit ?? ''), String(y.unit ?? ''));
  const byX = (x, y) => has(x.x) - has(y.x) || (x.x ?? 0) - (y.x ?? 0);
  return (a, b) => {
    const x = fixtures[a];
    const y = fixtures[b];
    if (!x.position || !y.position) return place(x) - place(y) || addressed(a, b);
    if (place(x) !== place(y)) return place(x) - place(y);
    const [first, then] = units.get(x.position) ? [byUnit, byX] : [byX, byUnit];
    return first(x, y) || then(x, y) || natural(x.id, y.id) || a - b;
  };
}
// Where a fixture hangs, as the list shows it: its position and its unit,
// named as one ("Truss · Unit 26"), in the rig's words.
export const positionOf = (fixture, texts) => [fixture.position,
  has(fixture.unit) ? '' : `${texts.unit} ${fixture.unit}`].filter(Boolean).join(' · ');
