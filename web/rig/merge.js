// Ticks shared between the crew's phones with no server: each phone keeps
// every change it made or learned (a tick, or a tick taken off) as a log,
// one entry a fixture, with when it was made; a phone's ticks go to another
// as a link, and merge there. For each fixture the latest change wins (at
// the same second, a tick over a tick taken off), so merging is the same in
// any order, on any phone, and merging twice or an older link changes
// nothing. A change belongs to the fixture at the address and bank where it
// was made: a fixture that has moved since keeps none of it.
//   keyOf(fixture, flags): the fixture as its changes know it
//   change(log, key, set, now): the entry of a change made here
//   packTicks({ rig, log }) -> bytes; unpackTicks(bytes) -> { rig, entries }
//   mergeTicks(log, keys, entries) -> { learned: [[key, entry]], count, ambiguous }

export const keyOf = (fixture, flags) => `${fixture.id}\n${fixture.universe}\n${fixture.address}\n${flags}`;

// Whether change a is later than b.
export const later = (a, b) => a.time > b.time || (a.time === b.time && a.set && !b.set);

// A change made on this phone, in seconds: always later than the one it
// replaces, even within the same second.
export const change = (log, key, set, now = Math.floor(Date.now() / 1000)) =>
  ({ set, time: Math.max(now, (log.get(key)?.time ?? -1) + 1) });

export class TicksError extends Error {}

// A key in a link: the first bytes of its FNV-1a hash, 3 where the rig's
// keys stay apart in 3 (a rig of a thousand fixtures), else 4.
function fnv(text) {
  let hash = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(text)) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return hash;
}
export const hashOf = (key, size) => (size === 4 ? fnv(key) : fnv(key) >>> 8);
export function hashSize(keys) {
  const seen = new Set();
  for (const key of keys) {
    const hash = hashOf(key, 3);
    if (seen.has(hash)) return 4;
    seen.add(hash);
  }
  return 3;
}

const FORMAT = 1;
const RIG_BYTES = 6; // the rig's own ID, as the rig's link carries it

function writeNumber(out, value) {
  let rest = value;
  while (rest >= 0x80) {
    out.push((rest % 0x80) | 0x80);
    rest = Math.floor(rest / 0x80);
  }
  out.push(rest);
}

// The log as bytes: format, rig, the size of a key, the earliest time,
// then each change, earliest first: the seconds since the one before (and
// whether it sets) and the key's hash.
export function packTicks({ rig, log, keys }) {
  const size = hashSize(keys);
  const entries = [...log].sort(([, a], [, b]) => a.time - b.time);
  const out = [FORMAT, ...rig, size];
  const base = entries[0]?.[1].time ?? 0;
  writeNumber(out, base);
  writeNumber(out, entries.length);
  let before = base;
  for (const [key, { set, time }] of entries) {
    writeNumber(out, (time - before) * 2 + (set ? 1 : 0));
    before = time;
    const hash = hashOf(key, size);
    for (let byte = size - 1; byte >= 0; --byte) out.push((hash >>> (byte * 8)) & 0xff);
  }
  return Uint8Array.from(out);
}

// Every value checked: a link is text anyone can write.
export function unpackTicks(bytes) {
  let at = 0;
  const byte = () => {
    if (at >= bytes.length) throw new TicksError();
    return bytes[at++];
  };
  const number = () => {
    let value = 0;
    for (let scale = 1; ; scale *= 0x80) {
      const next = byte();
      value += (next & 0x7f) * scale;
      if (next < 0x80) break;
      if (scale > 2 ** 35) throw new TicksError();
    }
    return value;
  };
  if (byte() !== FORMAT) throw new TicksError();
  const rig = Array.from({ length: RIG_BYTES }, byte);
  const size = byte();
  if (size !== 3 && size !== 4) throw new TicksError();
  let time = number();
  const count = number();
  if (count > bytes.length) throw new TicksError();
  const entries = [];
  for (let k = 0; k < count; ++k) {
    const step = number();
    time += Math.floor(step / 2);
    let hash = 0;
    for (let b = 0; b < size; ++b) hash = hash * 256 + byte();
    entries.push({ hash, size, set: step % 2 === 1, time });
  }
  if (at !== bytes.length || !Number.isSafeInteger(time)) throw new TicksError();
  return { rig, entries };
}

// What the entries teach a log, for the fixtures keys names: each entry
// goes to the one fixture whose key has its hash, where it is later than
// what the log holds. An entry whose hash two fixtures share is told to
// none of them (ambiguous), one for a fixture not in the rig to nobody.
export function mergeTicks(log, keys, entries) {
  const bySize = new Map();
  const lookup = (size) => {
    if (!bySize.has(size)) {
      const map = new Map();
      for (const key of keys) {
        const hash = hashOf(key, size);
        map.set(hash, map.has(hash) ? null : key);
      }
      bySize.set(size, map);
    }
    return bySize.get(size);
  };
  const learned = new Map();
  let ambiguous = 0;
  for (const { hash, size, set, time } of entries) {
    const key = lookup(size).get(hash);
    if (key === null) ++ambiguous;
    if (!key) continue;
    const entry = { set, time };
    const known = learned.get(key) ?? log.get(key);
    if (!known || later(entry, known)) learned.set(key, entry);
  }
  return { learned: [...learned], count: entries.length, ambiguous };
}
