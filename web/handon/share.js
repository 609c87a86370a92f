// The rig handed on: as a link that carries it whole in its fragment (which
// no browser sends to a server), with that link's QR code, and as a CSV for
// a spreadsheet. Loaded when the rig is first handed on or printed.
import { FORMULA_START, LIMITS } from '../readers/error.js';

// The link's layout: 2 is 1 with the rig's own ID last, which the crew's
// phones share so that their ticks merge; 3 is 2 with the language it was
// made in after the ID; 4 is 3 with the crew's changes of the rig, each with
// its time, in place of the fixtures set. A link of another is refused.
const FORMAT = 4;
const LINK_LANGUAGES = ['en', 'de', 'fr'];
export const LINK_MARK = '#rig=';
export const TICKS_MARK = '#ticks=';
const RIG_ID = /^[A-Za-z0-9_-]{8}$/;
// Bytes a QR code at level M holds at its largest (version 40).
const QR_BYTES_M = 2331;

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
    rig.fixtures.map((f) => [f.id, f.name, typeIndex.get(f.type), f.universe, f.address, f.channels,
      ...(placed ? [f.position ?? '', f.unit ?? '', f.x ?? null] : [])]),
    [since, crew.changes.map(([row, { set, time, at }]) => {
      const f = rig.fixtures[row];
      const here = at[0] === f.universe && at[1] === f.address && at[2] === bankOf(f.type);
      return [row, (time - since) * 2 + (set ? 1 : 0), ...(here ? [] : at)];
    }), crew.typeChanges.map(([type, kind, value, time]) => [typeIndex.get(type), kind, value, time - since])]];
  return JSON.stringify([...packed, ...(placed ? [rig.sortBy === 'position' ? 1 : 0] : []), rig.id, lang]);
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
  const isAt = (at) => at.length === 0 || at.length === 3 && isInteger(at[2], 0, 2 ** 22 - 1)
    && (at[0] === 0 && at[1] === 0 || isInteger(at[0], 1, 65535) && isInteger(at[1], 1, 512));
  return isInteger(since, 0, MOST_TIME) && Array.isArray(changes) && Array.isArray(typeChanges)
    && changes.every((c) => Array.isArray(c) && isInteger(c[0], 0, rows - 1) && isInteger(c[1], 0, MOST_TIME) && isAt(c.slice(2)))
    && new Set(changes.map((c) => c[0])).size === changes.length
    && typeChanges.every((c) => Array.isArray(c) && c.length === 4 && isInteger(c[0], 0, types - 1)
      && (c[1] === 0 && isInteger(c[2], 0, 2 ** 22 - 1) || c[1] === 1 && isInteger(c[2], 1, 512)) && isInteger(c[3], 0, MOST_TIME))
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
  const [format, name, types, flags, rows, ticked, byPosition] = Array.isArray(packed) ? packed : [];
  const placed = packed?.length === 7;
  const valid = [1, 2, 3, FORMAT].includes(format) && (packed.length === 6 || placed && (byPosition === 0 || byPosition === 1)) && isText(name)
    && Array.isArray(types) && types.every(isText) && new Set(types).size === types.length
    && Array.isArray(flags) && flags.length === types.length && flags.every((f) => isInteger(f, 0, 2 ** 22 - 1))
    && Array.isArray(rows) && rows.length >= 1 && rows.length <= LIMITS.fixtures
    && rows.every((row) => Array.isArray(row) && row.length === (placed ? 9 : 6) && isText(row[0]) && isText(row[1])
      && (!placed || isText(row[6]) && isText(row[7]) && (row[8] === null || Number.isFinite(row[8])))
      && isInteger(row[2], 0, types.length - 1) && isInteger(row[5], 0, LIMITS.channels)
      && (row[3] === 0 && row[4] === 0 || isInteger(row[3], 1, 65535) && isInteger(row[4], 1, 512)))
    && (format === FORMAT ? isCrew(ticked, rows.length, types.length)
      : Array.isArray(ticked) && new Set(ticked).size === ticked.length && ticked.every((i) => isInteger(i, 0, rows.length - 1) && rows[i][4] > 0));
  if (!valid) throw new LinkError();
  // The layouts before carry the fixtures set, as the earliest changes.
  const [since, changes, typeChanges] = format === FORMAT ? ticked : [0, ticked.map((i) => [i, 1]), []];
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
function base64url(bytes) {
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

// The link as a QR code (level M), as rows of dark modules with a quiet
// zone, or null where the link is too long for one code. The library's
// bytes are fetched the first time a code is drawn.
export async function qrModules(link) {
  if (new TextEncoder().encode(link).length > QR_BYTES_M) return null;
  const { encode } = await import('./qr.js');
  try {
    return encode(link, { ecc: 'M', border: 4 }).data;
  } catch {
    return null; // the library's own count found it too long after all
  }
}

// The modules as one SVG path, sharp at any size.
export function qrSvg(modules, size) {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  const n = modules.length;
  svg.setAttribute('viewBox', `0 0 ${n} ${n}`);
  svg.setAttribute('shape-rendering', 'crispEdges');
  if (size) for (const side of ['width', 'height']) svg.setAttribute(side, size);
  const path = document.createElementNS(svg.namespaceURI, 'path');
  path.setAttribute('d', modules.map((row, y) => row.map((dark, x) => (dark ? `M${x} ${y}h1v1h-1z` : '')).join('')).join(''));
  const background = document.createElementNS(svg.namespaceURI, 'rect');
  for (const [key, value] of [['width', n], ['height', n], ['fill', '#fff']]) background.setAttribute(key, value);
  svg.append(background, path);
  return svg;
}

// A field as RFC 4180 quotes it where it must. A name from someone else's
// patch that a spreadsheet would run as a formula is written after an
// apostrophe, quoted, so that it opens as text. A number is no formula: a
// negative X stays a number in the spreadsheet.
const csvField = (value) => {
  if (typeof value === 'number') return String(value);
  value = String(value);
  const guarded = FORMULA_START.test(value);
  const text = guarded ? `'${value}` : value;
  return guarded || /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
};

// The rig as a spreadsheet reads it, in the order given, one fixture a row,
// and as the rig reads it back: types, banks, ticks and where each hangs.
// A byte order mark first, so that Excel takes it as UTF-8.
// rows: [{ fixture, bank (as text), on (switches ON, or null where the
// bank cannot set the address), set }]
const CANNOT_SET = 'cannot be set';
export function rigCsv(rows) {
  const lines = [['ID', 'Name', 'Type', 'Universe', 'Address', 'Channels', 'Position', 'Unit Number', 'X', 'Switch bank', 'Switches ON', 'Set']];
  for (const { fixture, bank, on, set } of rows) {
    const patched = fixture.address > 0;
    const switches = !patched ? '' : on === null ? CANNOT_SET : on.map((s) => `S${s}`).join(' ');
    lines.push([fixture.id, fixture.name, fixture.type, patched ? fixture.universe : '', patched ? fixture.address : '',
      fixture.channels || '', fixture.position ?? '', fixture.unit ?? '', fixture.x ?? '', bank, switches,
      set ? 'yes' : '']);
  }
  return `\ufeff${lines.map((fields) => fields.map(csvField).join(',')).join('\r\n')}\r\n`;
}

// The file saved as the browser saves a download.
export function download(name, text, type) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = Object.assign(document.createElement('a'), { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000); // some browsers read it after click returns
}

// The texts of handing the rig on, in the page's three languages.
// A bank in short: its run (10, 9 + F, or S4–S10), then what it does
// otherwise, and where ON is.
const bankOf = (up, down, reversed, step) => (bank) => [
  bank.first === 1 && bank.last === 10 ? '10' : bank.first === 1 && bank.last === 9 ? '9 + F' : `S${bank.first}–S${bank.last}`,
  bank.reversed && reversed, bank.lessOne && '−1', bank.step > 1 && `${step} ${bank.step}`, bank.onDown ? down : up,
].filter(Boolean).join(' · ');
export const HAND_ON_TEXTS = {
  en: {
    bank: 'Switch bank',
    switches: 'Switches',
    bankOf: bankOf('ON up', 'ON down', 'reversed', 'step'),
    pageOf: (n, m) => `Page ${n} of ${m}`,
    shareTitle: 'Link for the crew',
    ticksTitle: 'Ticks for the crew',
    copy: 'Copy link',
    copied: 'Link copied.',
    copyByHand: 'Copy the link from the field.',
    close: 'Close',
    tooLarge: 'This rig is too large for one QR code: send the link or the CSV instead.',
    ticksTooLarge: 'These ticks are too many for one QR code: send the link instead, by message or mail.',
    badLink: 'This link’s rig cannot be read: the link is cut short or altered. Nothing was changed.',
    linkTooLarge: 'This rig is too large for a link: hand it on as the CSV instead.',
    linkAsk: (count, set, linked) => `This device already has a rig of ${count} fixtures (${set} set). Update it with the link’s rig of ${linked} fixtures, keeping this device’s ticks, or replace it?`,
  },
  de: {
    bank: 'Schalterbank',
    switches: 'Schalter',
    bankOf: bankOf('ON oben', 'ON unten', 'umgekehrt', 'Schritt'),
    pageOf: (n, m) => `Seite ${n} von ${m}`,
    shareTitle: 'Link für die Crew',
    ticksTitle: 'Häkchen für die Crew',
    copy: 'Link kopieren',
    copied: 'Link kopiert.',
    copyByHand: 'Den Link aus dem Feld kopieren.',
    close: 'Schließen',
    tooLarge: 'Dieses Rig ist zu groß für einen QR-Code: stattdessen den Link oder die CSV senden.',
    ticksTooLarge: 'Diese Häkchen sind zu viele für einen QR-Code: stattdessen den Link senden, per Nachricht oder Mail.',
    badLink: 'Das Rig dieses Links kann nicht gelesen werden: Der Link ist abgeschnitten oder verändert. Nichts wurde geändert.',
    linkTooLarge: 'Dieses Rig ist zu groß für einen Link: stattdessen als CSV weitergeben.',
    linkAsk: (count, set, linked) => `Auf diesem Gerät ist schon ein Rig mit ${count} Geräten (${set} gesetzt). Mit dem Rig des Links (${linked} Geräte) aktualisieren und die Häkchen dieses Geräts behalten, oder ersetzen?`,
  },
  fr: {
    bank: 'Bloc',
    switches: 'Interrupteurs',
    bankOf: bankOf('ON en haut', 'ON en bas', 'inversé', 'pas'),
    pageOf: (n, m) => `Page ${n} sur ${m}`,
    shareTitle: 'Lien pour l’équipe',
    ticksTitle: 'Coches pour l’équipe',
    copy: 'Copier le lien',
    copied: 'Lien copié.',
    copyByHand: 'Copiez le lien depuis le champ.',
    close: 'Fermer',
    tooLarge: 'Ce parc est trop grand pour un seul code QR : envoyez plutôt le lien ou le CSV.',
    ticksTooLarge: 'Ces coches sont trop nombreuses pour un seul code QR : envoyez plutôt le lien, par message ou courriel.',
    badLink: 'Le parc de ce lien ne peut pas être lu : le lien est tronqué ou modifié. Rien n’a été changé.',
    linkTooLarge: 'Ce parc est trop grand pour un lien : transmettez plutôt le CSV.',
    linkAsk: (count, set, linked) => `Cet appareil a déjà un parc de ${count} projecteurs (${set} réglés). Le mettre à jour avec le parc du lien (${linked} projecteurs), en gardant les coches de cet appareil, ou le remplacer ?`,
  },
};
export const handOnTexts = () => HAND_ON_TEXTS[document.documentElement.lang] ?? HAND_ON_TEXTS.en;

// The link shown in a modal box, with its QR code (or why there is none),
// and handed to the device's share sheet where it has one, else copied.
// downloadCsv: what the box offers instead when the rig is too large (none
// for ticks, which only a link carries).
// heading: the box's own, the rig's link's unless told.
export async function showShareBox(link, title, downloadCsv, downloadLabel, heading) {
  const texts = handOnTexts();
  const modules = await qrModules(link);
  const field = Object.assign(document.createElement('input'), { id: 'ShareLink', readOnly: true, value: link });
  field.setAttribute('aria-labelledby', 'ShareTitle');
  const status = Object.assign(document.createElement('p'), { id: 'ShareStatus' });
  status.setAttribute('role', 'status');
  const copy = Object.assign(document.createElement('button'), { type: 'button', id: 'ShareCopy', textContent: texts.copy });
  const close = Object.assign(document.createElement('button'), { value: 'close', textContent: texts.close, autofocus: true });
  const code = modules ? qrSvg(modules) : Object.assign(document.createElement('p'), { textContent: downloadCsv ? texts.tooLarge : texts.ticksTooLarge });
  code.id = 'ShareCode';
  if (modules) code.setAttribute('role', 'img');
  if (modules) code.setAttribute('aria-label', `QR: ${title}`);
  const form = Object.assign(document.createElement('form'), { method: 'dialog' });
  form.append(Object.assign(document.createElement('h2'), { id: 'ShareTitle', textContent: heading ?? texts.shareTitle }), code);
  if (!modules && downloadCsv) {
    const csv = Object.assign(document.createElement('button'), { type: 'button', textContent: downloadLabel });
    csv.addEventListener('click', downloadCsv);
    form.append(csv);
  }
  form.append(field, status, copy, close);
  const box = Object.assign(document.createElement('dialog'), { id: 'ShareBox' });
  box.setAttribute('aria-labelledby', 'ShareTitle');
  box.append(form);
  document.body.append(box);
  const copyLink = async () => {
    try {
      await navigator.clipboard.writeText(link);
      status.textContent = texts.copied;
    } catch {
      field.select();
      status.textContent = texts.copyByHand;
    }
  };
  copy.addEventListener('click', copyLink);
  box.addEventListener('close', () => box.remove(), { once: true });
  box.showModal();
  if (navigator.share) {
    try {
      await navigator.share({ title, url: link });
    } catch (error) {
      // Closed by the user: the box still shows the link. Refused: copied instead.
      if (error.name !== 'AbortError') await copyLink();
    }
  } else {
    await copyLink();
  }
  return box;
}
