// The rig as a CSV for a spreadsheet, and saved as a download.
import { FORMULA_START } from '../readers/error.js';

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
// and as the rig reads it back: types, settings, ticks and where each
// hangs. A byte order mark first, so that Excel takes it as UTF-8.
// rows: [{ fixture, bank (its type's setting as text), setting (as view.js
// gives it: null where it cannot take the address), set }]
const CANNOT_SET = 'cannot be set';
// What the fixture is set to: its switches ON ("S1 S3"), its dials' digits
// ("0 3 3") or its display's text ("A033").
const setTo = ({ on, shown, bank }) => (on ? on.map((s) => `S${s}`).join(' ') : bank.kind === 'dials' ? [...shown].join(' ') : shown);
export function rigCsv(rows) {
  const lines = [['ID', 'Name', 'Type', 'Universe', 'Address', 'Channels', 'Position', 'Unit Number', 'X', 'Setting', 'Set to', 'Set']];
  for (const { fixture, bank, setting, set } of rows) {
    const patched = fixture.address > 0;
    const switches = !patched ? '' : setting === null ? CANNOT_SET : setTo(setting);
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
