// Rows of a patch from a spreadsheet or a console's export, or pasted from a
// spreadsheet: a header row whose columns are found by their usual names in
// English, German and French; comma, semicolon or tab; quoted fields as
// RFC 4180 has them.
import { FORMULA_START, LIMITS, PatchError } from './error.js';

// Header names, lower case with everything but letters left out, each
// field's in the order they are taken where a header has more than one:
// the console's own number for a fixture before a planner's, grandMA2's
// fixture ID before its channel ID, a column of addresses before one of
// patches. The consoles' and planners' own columns are among them: ChamSys
// MagicQ (Headno, Headname, Dmxno, Headtype), grandMA2 (Fix ID, Ch ID,
// Fixture Type, Patch, Layer), Vectorworks and Lightwright (Channel,
// Position, Unit Number, Instrument Type, Purpose, DMX Address), WYSIWYG
// (Patch Universe, Patch Address) and Capture (Channel, Patch, Fixture).
const COLUMNS = {
  id: ['fixid', 'id', 'fixtureid', 'channel', 'chan', 'ch', 'headno', 'fixture', 'unit', 'nr', 'no', 'number', 'nummer', 'numéro', 'numero'],
  channelId: ['chid'],
  name: ['name', 'fixturename', 'headname', 'label', 'bezeichnung', 'nom', 'purpose'],
  type: ['fixturetype', 'instrumenttype', 'headtype', 'type', 'typ', 'model', 'modell', 'modèle', 'modele', 'fixture'],
  universe: ['universe', 'univ', 'universum', 'univers', 'patchuniverse'],
  address: ['address', 'addr', 'dmx', 'dmxaddress', 'patchaddress', 'dmxno', 'start', 'startaddress', 'adresse',
    'dmxadresse', 'startadresse', 'adressedmx', 'patch'],
  // Not "Ch": theatre paperwork's channel, the console's number for a fixture.
  channels: ['channels', 'footprint', 'kanäle', 'kanaele', 'canaux', 'chans'],
  position: ['position', 'pipe', 'truss', 'layer', 'standort', 'emplacement'],
  unit: ['unitnumber', 'unit'],
  x: ['x'],
  bank: ['setting', 'addresssetting', 'einstellung', 'adresseinstellung', 'réglage', 'reglage', 'switchbank', 'schalterbank', 'bank', 'bloc',
    'blocdinterrupteurs'],
  set: ['set', 'gesetzt', 'réglé', 'regle'],
};
const YES = ['yes', 'ja', 'oui', 'x', '1', 'true'];

// In NFC: a header typed on a Mac may come decomposed ("Kana\u0308le").
const key = (header) => header.normalize('NFC').toLowerCase().replace(/[^\p{L}]/gu, '');
// The rig's own CSV, known by the column only it writes (and wrote before
// dials and displays), puts an apostrophe before any field a spreadsheet
// would run as a formula: read without it.
const OWN_CSV = ['setto', 'switcheson'];
const unguard = (field) => (field.startsWith("'") && FORMULA_START.test(field) ? field.slice(1) : field);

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

// Each record with the line it starts on; a quote left open is an error
// at the line it opened on, not the rest of the file as one name.
function* records(text, separator, file) {
  let fields = [];
  let field = '';
  let line = 1;
  let start = 1;
  let quoted = false;
  let opened = 0;
  for (let i = 0; i < text.length; ++i) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"') {
        if (text[i + 1] === '"') { field += '"'; ++i; } else quoted = false;
      } else {
        if (ch === '\n' || (ch === '\r' && text[i + 1] !== '\n')) ++line;
        field += ch;
      }
    } else if (ch === '"' && field === '') {
      quoted = true;
      opened = line;
    }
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
  if (quoted) throw new PatchError('unclosedQuote', { file, line: opened });
  if (field !== '' || fields.length) {
    fields.push(field);
    yield { fields, line: start };
  }
}

// { fixtures: [{ id, name, type, address, channels, position, unit, bank,
// set, line }] }; the address as the patch wrote it, with its universe
// before it where a column of its own holds that.
export function readCsv(text, file) {
  if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
  const separator = separatorOf(text);
  let columns = null;
  let idHeader = '';
  let own = false;
  const fixtures = [];
  for (const record of records(text, separator, file)) {
    const { line } = record;
    const fields = own ? record.fields.map(unguard) : record.fields;
    if (fields.every((field) => field.trim() === '')) continue;
    if (!columns) {
      const keys = fields.map(key);
      own = OWN_CSV.some((column) => keys.includes(column));
      const taken = new Set();
      columns = Object.fromEntries(Object.entries(COLUMNS).map(([name, names]) => {
        const index = names.map((header) => keys.indexOf(header)).find((at) => at >= 0 && !taken.has(at)) ?? -1;
        taken.add(index);
        return [name, index];
      }));
      if (columns.address < 0) throw new PatchError('noAddressColumn', { file, line });
      idHeader = keys[columns.id] ?? '';
      continue;
    }
    if (fixtures.length === LIMITS.fixtures) throw new PatchError('tooManyFixtures', { file });
    // The rig's own CSV gives each text as the rig held it, blanks and all.
    const value = (name) => {
      const field = columns[name] >= 0 ? fields[columns[name]] ?? '' : '';
      return own ? field : field.trim();
    };
    let address = value('address');
    const universe = value('universe');
    if (universe !== '' && address !== '' && !/[./:-]/.test(address)) address = `${universe}.${address}`;
    const channels = value('channels');
    if (!/^\d{0,3}$/.test(channels) || Number(channels) > LIMITS.channels) throw new PatchError('badChannels', { file, line });
    // MagicQ writes its head numbers with zeros before them ("0005").
    let id = idHeader === 'headno' ? value('id').replace(/^0+(?=\d)/, '') : value('id');
    // grandMA2's channel IDs are a range apart from its fixture IDs: a
    // fixture without a fixture ID is named by its channel, marked as one.
    if (id === '' && value('channelId') !== '') id = `Ch ${value('channelId')}`;
    const fixture = {
      id,
      name: value('name'),
      // Without a type column, fixtures of a type share their name but for
      // a number after it ("Spot 12").
      type: value('type') || value('name').replace(/\s*\d+$/, ''),
      address,
      channels: Number(channels),
      set: YES.includes(value('set').toLowerCase()),
      line,
    };
    // Where it hangs and its switch bank, as far as the patch says.
    for (const name of ['position', 'unit', 'bank']) if (value(name) !== '') fixture[name] = value(name);
    if (value('x') !== '') {
      const x = Number(value('x').replace(',', '.'));
      if (!Number.isFinite(x)) throw new PatchError('badNumber', { file, line });
      fixture.x = x;
    }
    fixtures.push(fixture);
  }
  if (!columns) throw new PatchError('notPatch', { file });
  return { fixtures };
}
