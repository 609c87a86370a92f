// The patch readers that need no page, on their own in node: CSV in every
// form a spreadsheet or console writes it, and zip archives, whole, damaged
// and inflating without end. (The XML readers need a browser's DOMParser:
// rig.test.mjs reads them in each engine.)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readCsv } from '../../web/readers/csv.js';
import { isUsitt, readUsitt } from '../../web/readers/usitt.js';
import { openZip } from '../../web/readers/zip.js';
import { PatchError } from '../../web/readers/error.js';
import { zip } from './patchfiles.mjs';
import './deflateraw.mjs';


const fixture = (id, name, address, channels, extra = {}) =>
  ({ id, name, type: name, address, channels, set: false, ...extra });

// A text, and the fixtures it reads as (lines left out).
const CSV = [
  {
    name: 'comma, English names, universe in a column of its own',
    text: 'ID,Name,Universe,Address,Channels\n101,Spot,1,1,16\n102,Wash,2,101,8\n',
    fixtures: [fixture('101', 'Spot', '1.1', 16), fixture('102', 'Wash', '2.101', 8)],
  },
  {
    name: 'semicolon, German names, byte order mark, CRLF',
    text: '\ufeffNr;Typ;Universum;Adresse;Kanäle\r\n1;Spot;3;12;16\r\n',
    fixtures: [fixture('1', '', '3.12', 16, { type: 'Spot' })],
  },
  {
    name: 'tab (rows pasted from a spreadsheet), French names',
    text: 'Numéro\tNom\tUnivers\tAdresse\tCanaux\n7\tLyre\t2\t1\t20\n',
    fixtures: [fixture('7', 'Lyre', '2.1', 20)],
  },
  {
    name: 'every address form in one address column; a name\'s number left out of its type',
    text: 'Fixture,Name,DMX,Footprint\n1,Spot 1,2.101,4\n2,Spot 2,2/105,4\n3,Spot12,2:109,4\n4,Wash LED 3,1125,4\n',
    fixtures: [fixture('1', 'Spot 1', '2.101', 4, { type: 'Spot' }), fixture('2', 'Spot 2', '2/105', 4, { type: 'Spot' }),
      fixture('3', 'Spot12', '2:109', 4, { type: 'Spot' }), fixture('4', 'Wash LED 3', '1125', 4, { type: 'Wash LED' })],
  },
  {
    name: 'quoted fields: separators, quotes and a line break inside',
    text: 'ID,Name,Address,Channels\n"7","Spot, ""big""",7,2\n8,"two\nlines",9,1\n',
    fixtures: [fixture('7', 'Spot, "big"', '7', 2), fixture('8', 'two\nlines', '9', 1)],
  },
  {
    name: 'blank rows, no channel count, a Set column as the rig writes it',
    text: 'ID,Name,Universe,Address,Channels,Switches ON,Set\n\n1,Par,1,5,,S1 S3,yes\n,,,,,,\n2,Par,1,6,1,S2 S3,\n',
    fixtures: [fixture('1', 'Par', '1.5', 0, { set: true }), fixture('2', 'Par', '1.6', 1)],
  },
  {
    name: 'Name and Type both: the type keys the switch bank',
    text: 'Unit;Name;Type;Start\n1;FOH left;Spot 575;1\n',
    fixtures: [fixture('1', 'FOH left', '1', 0, { type: 'Spot 575' })],
  },
  {
    name: 'ChamSys MagicQ: head numbers without their zeros, universe-address',
    text: 'Headno,Headname,Dmxno,Headtype,Gel,Pinv,Tinv,Swap\n0005,Finger L,1-005,Generic Dimmer,R59 Indigo,no,no,no\n',
    fixtures: [fixture('5', 'Finger L', '1-005', 0, { type: 'Generic Dimmer' })],
  },
  {
    name: 'grandMA2: the fixture ID, else the channel ID marked as one; the layer is the position',
    text: 'Fix ID;Ch ID;Name;Fixture Type;Patch;Layer\n1;;Spot 1;3 Mac 250+ Mode 2;1.001;Truss 1\n;1;Dim 1;1 Dimmer;2.001;Truss 1\n',
    fixtures: [fixture('1', 'Spot 1', '1.001', 0, { type: '3 Mac 250+ Mode 2', position: 'Truss 1' }),
      fixture('Ch 1', 'Dim 1', '2.001', 0, { type: '1 Dimmer', position: 'Truss 1' })],
  },
  {
    name: 'Vectorworks and Lightwright: the console\'s channel is the ID, the unit number the position\'s',
    text: 'Position\tUnit Number\tInstrument Type\tPurpose\tChannel\tUniverse\tDMX Address\tUID\n'
      + '1st Electric\t3\tSource Four 26°\tFront wash\t101\t1\t5\t1.1\n',
    fixtures: [fixture('101', 'Front wash', '1.5', 0, { type: 'Source Four 26°', position: '1st Electric', unit: '3' })],
  },
  {
    name: 'WYSIWYG: Patch Universe and Patch Address',
    text: 'Type,Patch Universe,Patch Address\nMAC Aura,2,17\n',
    fixtures: [fixture('', '', '2.17', 0, { type: 'MAC Aura' })],
  },
  {
    name: 'Capture: Channel, Patch and Fixture (the type)',
    text: 'Channel,Patch,Fixture\n12,1.100,MAC Viper\n',
    fixtures: [fixture('12', '', '1.100', 0, { type: 'MAC Viper' })],
  },
  {
    name: 'a rig\'s own CSV read back: its position, unit and switch bank',
    text: 'ID,Name,Universe,Address,Channels,Position,Unit Number,Switch bank,Switches ON,Set\n'
      + '1,Dim,1,5,4,Pipe 1,2,S4-S10 reversed address-1 step 4,S10,yes\n',
    fixtures: [fixture('1', 'Dim', '1.5', 4, { position: 'Pipe 1', unit: '2', bank: 'S4-S10 reversed address-1 step 4', set: true })],
  },
  {
    name: 'a rig\'s own CSV: a field guarded against spreadsheets\' formulas reads without its apostrophe, any other as written',
    text: 'ID,Name,Universe,Address,Channels,Position,Unit Number,Switch bank,Switches ON,Set\n'
      + '1,"\'=1+1",1,5,4,"\'@Pipe",,S1-S10,S1 S3,\n2,"\'-2+3",1,9,1,,,S1-S10,S1 S4,\n3,it\'s,1,10,1,,,S1-S10,S2 S4,\n'
      + '4,"\'+1+2",1,11,1,,,S1-S10,S1 S2 S4,\n5,"\'\'=x",1,12,1,,,S1-S10,S3 S4,\n',
    fixtures: [fixture('1', '=1+1', '1.5', 4, { type: '=1+', position: '@Pipe', bank: 'S1-S10' }),
      fixture('2', '-2+3', '1.9', 1, { type: '-2+', bank: 'S1-S10' }), fixture('3', 'it\'s', '1.10', 1, { bank: 'S1-S10' }),
      fixture('4', '+1+2', '1.11', 1, { type: '+1+', bank: 'S1-S10' }), fixture('5', '\'\'=x', '1.12', 1, { bank: 'S1-S10' })],
  },
  {
    name: 'another program\'s CSV: an apostrophe before a formula is the name\'s own',
    text: 'ID,Name,Address\n1,\'=1+1,5\n',
    fixtures: [fixture('1', '\'=1+1', '5', 0, { type: '\'=1+' })],
  },
];

const CSV_ERRORS = [
  { name: 'no address column', text: 'ID,Name,Channels\n1,Spot,16\n', code: 'noAddressColumn', line: 1 },
  { name: 'a channel count that is not a number', text: 'ID,Address,Channels\n1,1,16\n2,17,sixteen\n', code: 'badChannels', line: 3 },
  { name: 'nothing but blanks', text: '\n \n', code: 'notPatch' },
];

describe('CSV', () => {
  for (const { name, text, fixtures } of CSV) {
    test(name, () => {
      const read = readCsv(text, 'rig.csv').fixtures.map(({ line, ...rest }) => rest);
      assert.deepEqual(read, fixtures);
    });
  }
  for (const { name, text, code, line } of CSV_ERRORS) {
    test(`refused: ${name}`, () => {
      assert.throws(() => readCsv(text, 'rig.csv'), (error) => error instanceof PatchError
        && error.code === code && error.where.line === line && error.where.file === 'rig.csv');
    });
  }
  test('the line of each row, past quoted line breaks', () => {
    const lines = readCsv('ID,Address\n1,"1"\n2,"\n\n2"\n3,3\n').fixtures.map((f) => f.line);
    assert.deepEqual(lines, [2, 3, 6]);
  });
  test('more fixtures than twenty universes hold are refused', () => {
    const text = `ID,Address\n${Array.from({ length: 100000 }, (_, i) => `${i},${i + 1}`).join('\n')}`;
    assert.throws(() => readCsv(text), (error) => error.code === 'tooManyFixtures');
  });
});

describe('USITT ASCII', () => {
  const record = (id, name, type, address, channels, line, extra = {}) => ({ id, name, type, address, channels, set: false, line, ...extra });
  test('Eos\' own patch and a conventional one: personalities, parts, labels, places, comments, the end of the data', () => {
    const text = ['Ident 3:0', '! PATCH 1 1<1@HFF in a comment', 'PATCH 1 7<47@HFF 200,171,H80 200/172=100%', 'Clear Patch',
      'patch 2 8<61@50', '$PATCH 101 12 1025 0 1', '  TEXT SR wash', '  $$Position -1.5 2 6', '$Patch 101 12 1039 0 2',
      '$Patch 102 012 0 0 1', '$Personality 12', '  $$Manuf Martin', '  $$Model MAC Aura XB', '  $$Footprint 14',
      'Cue 1', '  Text a cue\'s text is no fixture\'s', 'EndData', '$Patch 999 12 1 0 1'].join('\n');
    assert.ok(isUsitt(text));
    assert.deepEqual(readUsitt(text, 'show.asc').fixtures, [
      record('8', 'Dimmer 61', 'Dimmer', '61', 1, 5),
      record('101', 'SR wash', 'Martin MAC Aura XB', '1025', 14, 6, { x: -1.5 }),
      record('102', 'Martin MAC Aura XB', 'Martin MAC Aura XB', '', 14, 10),
    ]);
  });
  test('a channel on several dimmers: each a dimmer of its own, told apart', () => {
    assert.deepEqual(readUsitt('PATCH 1 200<171@HFF 200<172@HFF 201<173@HFF\n').fixtures.map(({ id, address }) => [id, address]),
      [['200', '171'], ['200 (2)', '172'], ['201', '173']]);
  });
  test('a CSV is no USITT file, though a column is named Patch', () => {
    assert.ok(!isUsitt('Fix ID;Ch ID;Name;Fixture Type;Patch;Layer\n1;;Spot;Mac;1.001;Truss\n'));
    assert.ok(!isUsitt('Patch,Name\n1.001,Spot\n'));
  });
  for (const [name, text, code, line] of [
    ['a patch of fields that are no numbers', 'PATCH 1 7<47@HFF x<48@HFF\n', 'badRecord', 1],
    ['a patch without its level', 'Ident 3:0\nPATCH 1 7<47\n', 'badRecord', 2],
    ['an address that is no number', '$Patch 1 1 A1 0 1\n', 'badAddress', 1],
    ['a personality that is missing', '$Personality 1\n$$Footprint 2\n$Patch 5 2 1 0 1\n', 'noPersonality', 3],
    ['a footprint that is no number', '$Personality 1\n$$Footprint many\n', 'badChannels', 2],
  ]) {
    test(`refused: ${name}`, () => {
      assert.throws(() => readUsitt(text, 'show.asc'), (error) => error instanceof PatchError && error.code === code && error.where.line === line);
    });
  }
});

describe('zip', () => {
  const blob = (bytes) => new Blob([bytes]);
  test('stored and deflated entries read back, and names listed', async () => {
    const archive = await openZip(blob(zip([
      { name: 'a.xml', data: 'deflated <a/>' },
      { name: 'dir/b.bin', data: Buffer.from([0, 1, 2, 255]), stored: true },
    ])), 'x.zip');
    assert.deepEqual(archive.names(), ['a.xml', 'dir/b.bin']);
    assert.equal(new TextDecoder().decode(await archive.read('a.xml')), 'deflated <a/>');
    assert.deepEqual([...await archive.read('dir/b.bin')], [0, 1, 2, 255]);
  });

  const DAMAGED = [
    { name: 'no end record', bytes: () => Buffer.from('PK\x03\x04 nothing more') },
    { name: 'cut short', bytes: () => zip([{ name: 'a', data: 'x'.repeat(1000) }]).subarray(0, 40) },
    { name: 'directory pointing past the file', bytes: () => { const b = zip([{ name: 'a', data: 'x' }]); b.writeUInt32LE(1e6, b.length - 6); return b; } },
    // The name's length in the directory entry reaches past the directory (found by the fuzzer).
    { name: 'a name past the directory', bytes: () => { const b = zip([{ name: 'a', data: 'x' }]); b.writeUInt16LE(5000, b.length - 22 - 47 + 28); return b; } },
  ];
  for (const { name, bytes } of DAMAGED) {
    test(`damaged: ${name}`, async () => {
      await assert.rejects(openZip(blob(bytes()), 'x.zip'), (error) => error.code === 'damagedZip');
    });
  }

  test('damaged: deflated data that is not', async () => {
    const bytes = zip([{ name: 'a', data: 'x'.repeat(1000) }]);
    bytes.fill(0xff, 30 + 1, 30 + 1 + 6); // the start of the deflated data
    const archive = await openZip(blob(bytes), 'x.zip');
    await assert.rejects(archive.read('a'), (error) => error.code === 'damagedZip');
  });

  test('an entry that inflates past the limit is stopped, whatever its header claims', async () => {
    const bytes = zip([{ name: 'zeros', data: Buffer.alloc(70 * 1024 * 1024) }]);
    bytes.writeUInt32LE(100, bytes.length - 22 - 46 - 5 + 24); // the directory's size: 100 bytes
    assert.ok(bytes.length < 200 * 1024, `${bytes.length} bytes`);
    const archive = await openZip(blob(bytes), 'bomb.zip');
    await assert.rejects(archive.read('zeros'), (error) => error.code === 'tooLarge');
  });
});
