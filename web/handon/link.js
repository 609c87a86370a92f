// The rig handed on as a link that carries it whole in its fragment (which
// no browser sends to a server): its layouts, and the fragment's bytes
// (zlib, base64url), for the rig's link and the crew's ticks link alike.
import { LIMITS } from '../readers/error.js';
import { MOST_SETTING } from '../rig/merge.js';

// The link's layout: 2 is 1 with the rig's own ID last, which the crew's
// phones share so that their ticks merge; 3 is 2 with the language it was
// made in after the ID; 4 is 3 with the crew's changes of the rig, each with
// its time, in place of the fixtures set; 5 is 4 with the fixtures column
// by column, IDs (where all are numbers) and places as steps from the one
// before: a patch's mostly count up, and so the link is a third as long.
// A link of another is refused.
const FORMAT = 5;
const NUMERIC_ID = /^(0|[1-9][0-9]{0,14})$/;
const PLACES = 513; // a place: universe × 513 + address
const LINK_LANGUAGES = ['en', 'de', 'fr'];
export const LINK_MARK = '#rig=';
export const TICKS_MARK = '#ticks=';
const RIG_ID = /^[A-Za-z0-9_-]{8}$/;

export class LinkError extends Error {}

// The rig as compact JSON: types once, fixtures as rows that refer to them.
// Where the rig knows where its fixtures hang, each row carries position,
// unit and x too, and the rig its order. The crew's changes: the earliest
// time, then each fixture's latest [row, its time since (doubled, plus 1
// where it sets), and where it was made if not where the row is], then
// each type's [type, 0 (bank) or 1 (channels), its value, its time since].
// crew: { changes: [[row, { set, time, at }]], typeChanges: [[type, kind,
// value, time]] }; bankOf(type): the flags of its bank.
function packRig(rig, crew, bankOf, lang) {
  const types = [...new Set(rig.fixtures.map((fixture) => fixture.type))];
  const typeIndex = new Map(types.map((type, i) => [type, i]));
  const placed = rig.fixtures.some((f) => f.position || f.unit || f.x !== undefined);
  const earliest = Math.min(...crew.changes.map(([, entry]) => entry.time), ...crew.typeChanges.map((change) => change[3]), Infinity);
  const since = Number.isFinite(earliest) ? earliest : 0;
  const packed = [FORMAT, rig.name, types, types.map(bankOf),
    columnsOf(rig.fixtures.map((f) => [f.id, f.name, typeIndex.get(f.type), f.universe, f.address, f.channels,
      ...(placed ? [f.position ?? '', f.unit ?? '', f.x ?? null] : [])])),
    [since, crew.changes.map(([row, { set, time, at }]) => {
      const f = rig.fixtures[row];
      const here = at[0] === f.universe && at[1] === f.address && at[2] === bankOf(f.type);
      return [row, (time - since) * 2 + (set ? 1 : 0), ...(here ? [] : at)];
    }), crew.typeChanges.map(([type, kind, value, time]) => [typeIndex.get(type), kind, value, time - since])]];
  return JSON.stringify([...packed, ...(placed ? [rig.sortBy === 'position' ? 1 : 0] : []), rig.id, lang]);
}

// The rows as layout 5's columns: [IDs as [0, texts] or [1, steps]], names,
// types, places as steps, channels, then position, unit and x where the rig
// has them.
const steps = (values) => values.map((value, i) => value - (i ? values[i - 1] : 0));
function columnsOf(rows) {
  const column = (i) => rows.map((row) => row[i]);
  const ids = column(0);
  return [ids.every((id) => NUMERIC_ID.test(id)) ? [1, steps(ids.map(Number))] : [0, ids], column(1), column(2),
    steps(rows.map((row) => row[3] * PLACES + row[4])), column(5), ...(rows[0] ?? []).slice(6).map((_, i) => column(6 + i))];
}
// And back, or null where the columns are not the page's: the rows are
// checked as any layout's are.
function rowsOf(columns, placed) {
  if (!Array.isArray(columns) || columns.length !== (placed ? 8 : 5) || !columns.every(Array.isArray)) return null;
  const [[kind, ids], names, types, places, channels, ...rest] = columns;
  const count = names.length;
  const sums = (values) => {
    let sum = 0;
    return values.map((step) => (sum += step));
  };
  if (!(kind === 0 || kind === 1) || !Array.isArray(ids) || ![ids, types, places, channels, ...rest].every((c) => c.length === count)) return null;
  if (![...places, ...(kind ? ids : [])].every(Number.isSafeInteger)) return null;
  const at = sums(places);
  const idsNow = kind ? sums(ids) : ids;
  if (kind && !idsNow.every((id) => id >= 0 && id < 1e15) || !at.every((place) => place >= 0)) return null;
  return names.map((name, i) => [kind ? String(idsNow[i]) : idsNow[i], name, types[i], Math.floor(at[i] / PLACES), at[i] % PLACES, channels[i],
    ...rest.map((c) => c[i])]);
}

const isInteger = (value, min, max) => Number.isInteger(value) && value >= min && value <= max;
// Texts as long as the readers take them: the link's whole text is kept
// within their limit for a file.
const isText = (value) => typeof value === 'string';

// The crew's changes of a link of layout 4, every value checked.
const MOST_TIME = 2 ** 40;
function isCrew(crew, rows, types) {
  if (!Array.isArray(crew) || crew.length !== 3) return false;
  const [since, changes, typeChanges] = crew;
  const isAt = (at) => at.length === 0 || at.length === 3 && isInteger(at[2], 0, MOST_SETTING)
    && (at[0] === 0 && at[1] === 0 || isInteger(at[0], 1, 65535) && isInteger(at[1], 1, 512));
  return isInteger(since, 0, MOST_TIME) && Array.isArray(changes) && Array.isArray(typeChanges)
    && changes.every((c) => Array.isArray(c) && isInteger(c[0], 0, rows - 1) && isInteger(c[1], 0, MOST_TIME) && isAt(c.slice(2)))
    && new Set(changes.map((c) => c[0])).size === changes.length
    && typeChanges.every((c) => Array.isArray(c) && c.length === 4 && isInteger(c[0], 0, types - 1)
      && (c[1] === 0 && isInteger(c[2], 0, MOST_SETTING) || c[1] === 1 && isInteger(c[2], 1, 512)) && isInteger(c[3], 0, MOST_TIME))
    && new Set(typeChanges.map((c) => `${c[0]} ${c[1]}`)).size === typeChanges.length;
}

// The rig from its JSON, every value checked: a link is text anyone can write.
// Whether each switch bank's number is a bank, the rig's rules say when the
// rig is opened.
function unpackRig(text) {
  let packed;
  try {
    packed = JSON.parse(text);
  } catch {
    throw new LinkError();
  }
  // A link of layout 1 has no rig ID: the rig it opens is given one anew.
  const lang = packed?.[0] >= 3 && Array.isArray(packed) ? packed.pop() : undefined;
  if (lang !== undefined && !LINK_LANGUAGES.includes(lang)) throw new LinkError();
  const id = packed?.[0] >= 2 && Array.isArray(packed) ? packed.pop() : undefined;
  if (id !== undefined && !(typeof id === 'string' && RIG_ID.test(id))) throw new LinkError();
  const [format, name, types, flags, fixtures, ticked, byPosition] = Array.isArray(packed) ? packed : [];
  const placed = packed?.length === 7;
  const rows = format === FORMAT ? rowsOf(fixtures, placed) : fixtures;
  const valid = [1, 2, 3, 4, FORMAT].includes(format) && (packed.length === 6 || placed && (byPosition === 0 || byPosition === 1)) && isText(name)
    && Array.isArray(types) && types.every(isText) && new Set(types).size === types.length
    && Array.isArray(flags) && flags.length === types.length && flags.every((f) => isInteger(f, 0, MOST_SETTING))
    && Array.isArray(rows) && rows.length >= 1 && rows.length <= LIMITS.fixtures
    && rows.every((row) => Array.isArray(row) && row.length === (placed ? 9 : 6) && isText(row[0]) && isText(row[1])
      && (!placed || isText(row[6]) && isText(row[7]) && (row[8] === null || Number.isFinite(row[8])))
      && isInteger(row[2], 0, types.length - 1) && isInteger(row[5], 0, LIMITS.channels)
      && (row[3] === 0 && row[4] === 0 || isInteger(row[3], 1, 65535) && isInteger(row[4], 1, 512)))
    && (format >= 4 ? isCrew(ticked, rows.length, types.length)
      : Array.isArray(ticked) && new Set(ticked).size === ticked.length && ticked.every((i) => isInteger(i, 0, rows.length - 1) && rows[i][4] > 0));
  if (!valid) throw new LinkError();
  // The layouts before carry the fixtures set, as the earliest changes.
  const [since, changes, typeChanges] = format >= 4 ? ticked : [0, ticked.map((i) => [i, 1]), []];
  return {
    rig: {
      ...(id ? { id } : {}),
      name,
      ...(placed ? { sortBy: byPosition ? 'position' : 'address' } : {}),
      fixtures: rows.map(([id, fixtureName, type, universe, address, channels, position, unit, x]) => {
        const fixture = { id, name: fixtureName, type: types[type], universe, address, channels };
        if (position) fixture.position = position;
        if (unit) fixture.unit = unit;
        if (x !== null && x !== undefined) fixture.x = x;
        return fixture;
      }),
    },
    changes: changes.map(([index, step, ...at]) => ({ index, set: step % 2 === 1, time: since + Math.floor(step / 2), ...(at.length ? { at } : {}) })),
    typeChanges: typeChanges.map(([type, kind, value, time]) => ({ type: types[type], kind, value, time: since + time })),
    banks: new Map(types.map((type, i) => [type, flags[i]])),
    ...(lang ? { lang } : {}),
  };
}

// Bytes through a stream of the browser's (compression either way), at
// most limit bytes out.
async function through(bytes, stream, limit) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > limit) {
      reader.cancel().catch(() => {});
      throw new LinkError();
    }
    parts.push(value);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) { out.set(part, at); at += part.length; }
  return out;
}

const CHUNK = 0x8000; // bytes per call of String.fromCharCode
export function base64url(bytes) {
  let binary = '';
  for (let at = 0; at < bytes.length; at += CHUNK) binary += String.fromCharCode(...bytes.subarray(at, at + CHUNK));
  return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new LinkError();
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  return Uint8Array.from(binary, (ch) => ch.charCodeAt(0));
}

// The link to this page that carries the rig. zlib's format, not raw
// deflate: its checksum tells an altered link from a rig.
export async function rigLink(rig, crew, bankOf, lang) {
  const packed = new TextEncoder().encode(packRig(rig, crew, bankOf, lang));
  // What the reader would refuse is said now, not on the crew's phone.
  if (packed.length > LIMITS.textBytes) throw new LinkError();
  return pageLink(LINK_MARK, await linkData(packed));
}

// Bytes as a link's fragment carries them: compressed in zlib's format,
// whose checksum tells an altered link, then base64url.
export async function linkData(bytes) {
  return base64url(await through(bytes, new CompressionStream('deflate'), Infinity));
}
export async function readLinkData(data) {
  try {
    return await through(fromBase64url(data), new DecompressionStream('deflate'), LIMITS.textBytes);
  } catch {
    throw new LinkError();
  }
}
export const pageLink = (mark, data) => `${location.origin}${location.pathname}${location.search}${mark}${data}`;

// The rig a link's fragment data carries: { rig: { id, name, fixtures },
// changes: [{ index, set, time, at (where not the row's) }], typeChanges:
// [{ type, kind, value, time }], banks, lang (where the link says) }.
export async function readRigLink(data) {
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(await readLinkData(data));
  } catch {
    throw new LinkError();
  }
  return unpackRig(text);
}
