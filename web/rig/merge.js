// What the crew did, shared between its phones with no server. Each phone
// keeps a log of every change it made or learned, the latest one a key:
//   a fixture's tick or tick taken off, with where it was made (universe,
//   address and the switch bank's flags): FIXTURE + identity ->
//   { set, time, at: [universe, address, flags] }
//   a type's switch bank: BANK + type -> { flags, time }
//   a type's channel count: COUNT + type -> { channels, time }
// A fixture is shown set where its latest change sets it at the place and
// switches it has now, so what a phone shows follows from its patch, its
// banks and its log alone, and a tick made elsewhere, or before a revision,
// never lands on another fixture or another setting. Logs merge by taking
// the later change (by its time, then a tick over a tick taken off, then by
// its value), the same in any order, on any phone, however often.
//   identities(fixtures): each fixture as every phone of the crew knows it
//   shownSet(fixtures, keys, log, same) -> Set of indexes
//   change(log, key, value, now), merged(log, entries) -> learned
// The log goes to another phone as a ticks link (handon/ticks.js).

export const FIXTURE = 'f\n';
export const BANK = 'b\n';
// A type's setting is a number below this (the rig's rules say which are settings).
export const MOST_SETTING = 2 ** 24 - 1;
export const COUNT = 'c\n';

// A fixture by its ID; where it has none, by its name and type; where
// those repeat, with its rank among them by place. Two phones that read
// the same patch, or a revision of it, know each fixture by the same text.
// Line breaks within a text are escaped, so that no ID or name can read as
// another fixture's rank.
const escaped = (text) => text.replaceAll('\\', '\\\\').replaceAll('\n', '\\n');
export function identities(fixtures) {
  const base = fixtures.map((f) => (f.id !== '' ? `#${escaped(f.id)}` : `=${escaped(f.name)}\n${escaped(f.type)}`));
  const count = new Map();
  for (const text of base) count.set(text, (count.get(text) ?? 0) + 1);
  const repeated = fixtures.map((_, i) => i).filter((i) => count.get(base[i]) > 1)
    .sort((a, b) => fixtures[a].universe - fixtures[b].universe || fixtures[a].address - fixtures[b].address || a - b);
  const rank = new Map();
  const out = [...base];
  for (const i of repeated) {
    const k = rank.get(base[i]) ?? 0;
    rank.set(base[i], k + 1);
    out[i] = `${base[i]}\n${k}`;
  }
  return out.map((text) => FIXTURE + text);
}

const value = (entry) => JSON.stringify([entry.set ?? null, entry.at ?? null, entry.flags ?? null, entry.channels ?? null]);
// Whether change a is later than b: a total order, so that every phone
// picks the same of two changes made at the same second.
export function later(a, b) {
  if (a.time !== b.time) return a.time > b.time;
  if (!!a.set !== !!b.set) return !!a.set;
  return value(a) > value(b);
}

// A change made on this phone, in seconds: always later than the change
// it replaces, made here or learned, whatever this phone's clock says.
export const change = (log, key, entry, now = Math.floor(Date.now() / 1000)) =>
  ({ ...entry, time: Math.max(now, (log.get(key)?.time ?? -1) + 1) });

// What entries ([key, entry]) teach a log: those later than what it holds.
export function merged(log, entries) {
  const learned = new Map();
  for (const [key, entry] of entries) {
    const known = learned.get(key) ?? log.get(key);
    if (!known || later(entry, known)) learned.set(key, entry);
  }
  return [...learned];
}

// Whether a fixture is set by its latest change: same(at, fixture) says
// whether a change made at `at` left its switches as they are to be now.
export const isSet = (fixture, entry, same) => !!(fixture.address && entry?.set && same(entry.at, fixture));
export function shownSet(fixtures, keys, log, same) {
  const set = new Set();
  fixtures.forEach((fixture, i) => {
    if (isSet(fixture, log.get(keys[i]), same)) set.add(i);
  });
  return set;
}

// FNV-1a over the bytes, from the seed given or FNV's own.
export const fnv1a = (bytes, seed = 0x811c9dc5) => bytes.reduce((h, b) => Math.imul(h ^ b, 0x01000193) >>> 0, seed);
