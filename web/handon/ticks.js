// The crew's log as a ticks link's bytes, and back: what one phone did,
// for another to merge (rig/merge.js). Loaded when ticks are first shared
// or opened.
//   packTicks({ rig, log, clock }) -> bytes
//   unpackTicks(bytes) -> { rig, clock, entries: [[key, change]] }, or for
//   the layout before { rig, hashes }, which legacyEntries turns into entries.
import { BANK, COUNT, FIXTURE, MOST_SETTING, fnv1a } from '../rig/merge.js';

export class TicksError extends Error {}

const FORMAT = 2;
const RIG_BYTES = 6; // the rig's own ID, as the rig's link carries it
const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder('utf-8', { fatal: true });

function writeNumber(out, number) {
  let rest = number;
  while (rest >= 0x80) {
    out.push((rest % 0x80) | 0x80);
    rest = Math.floor(rest / 0x80);
  }
  out.push(rest);
}
const zigzag = (n) => (n >= 0 ? n * 2 : -n * 2 - 1);
const unzigzag = (n) => (n % 2 === 0 ? n / 2 : -(n + 1) / 2);
const place = ([universe, address]) => universe * 513 + address;
const NUMERIC = /^#(0|[1-9]\d{0,11})$/;

// The log as bytes: layout, rig, the sender's clock, the earliest time;
// the fixtures' changes by place, each: the place's step from the one
// before, the bank's flags, its time since the earliest (doubled, plus 1
// where it sets), and the fixture (a numeric ID as its step from the one
// before, else its text); then the types' changes, each: its kind, the
// type, its value and its time. Sorted by place, IDs and places step by
// little, which the link's compression takes further.
export function packTicks({ rig, log, clock }) {
  const fixtures = [...log].filter(([key]) => key.startsWith(FIXTURE))
    .sort(([ka, a], [kb, b]) => place(a.at) - place(b.at) || (ka < kb ? -1 : 1));
  const types = [...log].filter(([key]) => !key.startsWith(FIXTURE)).sort(([a], [b]) => (a < b ? -1 : 1));
  const base = Math.min(...[...log.values()].map((entry) => entry.time), clock);
  const out = [FORMAT, ...rig];
  writeNumber(out, clock);
  writeNumber(out, base);
  writeNumber(out, fixtures.length);
  let before = 0;
  let id = 0;
  for (const [key, { set, time, at }] of fixtures) {
    writeNumber(out, place(at) - before);
    before = place(at);
    writeNumber(out, at[2]);
    writeNumber(out, (time - base) * 2 + (set ? 1 : 0));
    const identity = key.slice(FIXTURE.length);
    if (NUMERIC.test(identity)) {
      const n = Number(identity.slice(1));
      writeNumber(out, zigzag(n - id) * 2);
      id = n;
    } else {
      const text = utf8.encode(identity);
      writeNumber(out, text.length * 2 + 1);
      out.push(...text);
    }
  }
  writeNumber(out, types.length);
  for (const [key, entry] of types) {
    const text = utf8.encode(key.slice(BANK.length));
    out.push(key.startsWith(BANK) ? 0 : 1);
    writeNumber(out, text.length);
    out.push(...text);
    writeNumber(out, key.startsWith(BANK) ? entry.flags : entry.channels);
    writeNumber(out, entry.time - base);
  }
  return Uint8Array.from(out);
}

// The bytes read one value after another, each checked: a link is text
// anyone can write.
function reading(bytes) {
  let at = 0;
  const byte = () => {
    if (at >= bytes.length) throw new TicksError();
    return bytes[at++];
  };
  return {
    byte,
    number() {
      let result = 0;
      for (let scale = 1; ; scale *= 0x80) {
        const next = byte();
        result += (next & 0x7f) * scale;
        if (next < 0x80) break;
        if (scale > 2 ** 42) throw new TicksError();
      }
      return result;
    },
    text(length) {
      if (length > bytes.length - at) throw new TicksError();
      try {
        return fromUtf8.decode(bytes.subarray(at, (at += length)));
      } catch {
        throw new TicksError();
      }
    },
    done: () => at === bytes.length,
    length: bytes.length,
  };
}

export function unpackTicks(bytes) {
  const read = reading(bytes);
  const { byte, number, text } = read;
  const format = byte();
  if (format === 1) return unpackLegacy(read);
  if (format !== FORMAT) throw new TicksError();
  const rig = Array.from({ length: RIG_BYTES }, byte);
  const clock = number();
  const base = number();
  const count = number();
  if (count > bytes.length) throw new TicksError();
  const entries = [];
  let before = 0;
  let id = 0;
  for (let k = 0; k < count; ++k) {
    before += number();
    const universe = Math.floor(before / 513);
    const address = before % 513;
    const flags = number();
    const step = number();
    const kind = number();
    let identity;
    if (kind % 2 === 0) {
      id += unzigzag(kind / 2);
      if (!(id >= 0 && id < 1e12)) throw new TicksError();
      identity = `#${id}`;
    } else {
      identity = text((kind - 1) / 2);
    }
    const patched = universe >= 1 && universe <= 65535 && address >= 1;
    if (!(patched || universe === 0 && address === 0) || flags > MOST_SETTING) throw new TicksError();
    entries.push([FIXTURE + identity, { set: step % 2 === 1, time: base + Math.floor(step / 2), at: [universe, address, flags] }]);
  }
  const types = number();
  if (types > bytes.length) throw new TicksError();
  for (let k = 0; k < types; ++k) {
    const kind = byte();
    if (kind > 1) throw new TicksError();
    const type = text(number());
    const setting = number();
    const time = base + number();
    if (kind === 0 && setting > MOST_SETTING || kind === 1 && !(setting >= 1 && setting <= 512)) throw new TicksError();
    entries.push(kind === 0 ? [BANK + type, { flags: setting, time }] : [COUNT + type, { channels: setting, time }]);
  }
  if (!read.done() || entries.some(([, entry]) => !Number.isSafeInteger(entry.time))) throw new TicksError();
  if (new Set(entries.map(([key]) => key)).size !== entries.length) throw new TicksError();
  return { rig, clock, entries };
}

// The layout before: each change under the first 3 or 4 bytes of the
// FNV-1a hash of the fixture's ID, universe, address and bank, which a
// fixture of another revision can share. Read still, for phones not yet
// updated, but a hash counts only for a fixture of this rig at that very
// place and bank, and only where no other fixture of it has that hash.
export const legacyKey = (fixture, flags) => `${fixture.id}\n${fixture.universe}\n${fixture.address}\n${flags}`;
const fnv = (text) => fnv1a(utf8.encode(text));
const hashOf = (key, size) => (size === 4 ? fnv(key) : fnv(key) >>> 8);
function unpackLegacy(read) {
  const { byte, number } = read;
  const rig = Array.from({ length: RIG_BYTES }, byte);
  const size = byte();
  if (size !== 3 && size !== 4) throw new TicksError();
  let time = number();
  const count = number();
  if (count > read.length) throw new TicksError();
  const hashes = [];
  for (let k = 0; k < count; ++k) {
    const step = number();
    time += Math.floor(step / 2);
    let hash = 0;
    for (let b = 0; b < size; ++b) hash = hash * 256 + byte();
    hashes.push({ hash, size, set: step % 2 === 1, time });
  }
  if (!read.done() || !Number.isSafeInteger(time)) throw new TicksError();
  return { rig, hashes };
}
// Old keys ([legacyKey]) of this rig's fixtures, with their identities and
// flags: the entries the hashes are for, where one fixture alone has each.
export function legacyEntries(hashes, fixtures, keys, flagsOf) {
  const bySize = new Map();
  const lookup = (size) => {
    if (!bySize.has(size)) {
      const map = new Map();
      fixtures.forEach((fixture, i) => {
        const hash = hashOf(legacyKey(fixture, flagsOf(fixture)), size);
        map.set(hash, map.has(hash) ? null : i);
      });
      bySize.set(size, map);
    }
    return bySize.get(size);
  };
  return hashes.flatMap(({ hash, size, set, time }) => {
    const i = lookup(size).get(hash);
    if (i === null || i === undefined) return [];
    const fixture = fixtures[i];
    return [[keys[i], { set, time, at: [fixture.universe, fixture.address, flagsOf(fixture)] }]];
  });
}
