// Rows of a patch from a spreadsheet or a console's export, or pasted from a
// spreadsheet: a header row whose columns are found by their usual names in
// English, German and French; comma, semicolon or tab; quoted fields as
// RFC 4180 has them.
import { LIMITS, PatchError } from './error.js';

// Header names, lower case with everything but letters left out.
const COLUMNS = {
  id: ['id', 'fixture', 'fixtureid', 'unit', 'unitnumber', 'nr', 'no', 'number', 'nummer', 'numéro', 'numero'],
  name: ['name', 'fixturename', 'label', 'bezeichnung', 'nom'],
  type: ['type', 'fixturetype', 'typ', 'model', 'modell', 'modèle', 'modele'],
  universe: ['universe', 'univ', 'universum', 'univers'],
  address: ['address', 'addr', 'dmx', 'dmxaddress', 'start', 'startaddress', 'adresse', 'dmxadresse', 'startadresse', 'adressedmx'],
  channels: ['channels', 'footprint', 'kanäle', 'kanaele', 'canaux', 'chans', 'ch'],
  set: ['set', 'gesetzt', 'réglé', 'regle'],
};
const YES = ['yes', 'ja', 'oui', 'x', '1', 'true'];

const key = (header) => header.toLowerCase().replace(/[^\p{L}]/gu, '');

// The separator of the header line: whichever of tab, semicolon and comma
// it holds most of outside quotes.
function separatorOf(text) {
  const counts = { '\t': 0, ';': 0, ',': 0 };
  let quoted = false;
  for (const ch of text) {
    if (ch === '"') quoted = !quoted;
    else if (!quoted && ch in counts) ++counts[ch];
    else if (!quoted && (ch === '\n' || ch === '\r')) break;
  }
  return Object.keys(counts).reduce((best, ch) => (counts[ch] > counts[best] ? ch : best), '\t');
}

// Each record with the line it starts on.
function* records(text, separator) {
  let fields = [];
  let field = '';
  let line = 1;
  let start = 1;
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"') {
        if (text[i + 1] === '"') { field += '"'; ++i; } else quoted = false;
      } else {
        if (ch === '\n') ++line;
        field += ch;
      }
    } else if (ch === '"' && field === '') quoted = true;
    else if (ch === separator) { fields.push(field); field = ''; }
    else if (ch === '\n' || ch === '\r') {
      if (ch === '\r' && text[i + 1] === '\n') ++i;
      fields.push(field);
      yield { fields, line: start };
      fields = [];
      field = '';
      start = ++line;
    } else field += ch;
  }
  if (field !== '' || fields.length) {
    fields.push(field);
    yield { fields, line: start };
  }
}

// { fixtures: [{ id, name, type, address, channels, set, line }] }; the
// address as the patch wrote it, with its universe before it where a column
// of its own holds that.
export function readCsv(text, file) {
  if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
  const separator = separatorOf(text);
  let columns = null;
  const fixtures = [];
  for (const { fields, line } of records(text, separator)) {
    if (fields.every((field) => field.trim() === '')) continue;
    if (!columns) {
      const keys = fields.map(key);
      columns = Object.fromEntries(Object.entries(COLUMNS).map(([name, names]) =>
        [name, keys.findIndex((header) => names.includes(header))]));
      if (columns.address < 0) throw new PatchError('noAddressColumn', { file, line });
      continue;
    }
    if (fixtures.length === LIMITS.fixtures) throw new PatchError('tooManyFixtures', { file });
    const value = (name) => (columns[name] >= 0 ? (fields[columns[name]] ?? '').trim() : '');
    let address = value('address');
    const universe = value('universe');
    if (universe !== '' && address !== '' && !/[./:]/.test(address)) address = `${universe}.${address}`;
    const channels = value('channels');
    if (!/^\d{0,4}$/.test(channels)) throw new PatchError('badChannels', { file, line });
    fixtures.push({
      id: value('id'),
      name: value('name'),
      // Without a type column, fixtures of a type share their name but for
      // a number after it ("Spot 12").
      type: value('type') || value('name').replace(/\s*\d+$/, ''),
      address,
      channels: Number(channels),
      set: YES.includes(value('set').toLowerCase()),
      line,
    });
  }
  if (!columns) throw new PatchError('notPatch', { file });
  return { fixtures };
}
