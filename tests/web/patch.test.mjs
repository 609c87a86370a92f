// The patch readers that need no page, on their own in node: CSV in every
// form a spreadsheet or console writes it, text files in the encodings
// spreadsheets save, USITT ASCII, MVR scenes and their GDTF footprints (with
// jsdom's DOMParser: rig.test.mjs reads the XML readers in each engine),
// and zip archives, whole, damaged and inflating without end.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readCsv } from '../../web/readers/csv.js';
import { readPatchFile } from '../../web/readers/patch.js';
import { isUsitt, readUsitt } from '../../web/readers/usitt.js';
import { openZip } from '../../web/readers/zip.js';
import { PatchError } from '../../web/readers/error.js';
import { gdtf, mvr, zip } from './patchfiles.mjs';
import { readMvr } from '../../web/readers/mvr.js';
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
      fixture('4', '+1+2', '1.11', 1, { type: '+1+', bank: 'S1-S10' }), fixture('5', '\'=x', '1.12', 1, { bank: 'S1-S10' })],
  },
  {
    name: 'a rig\'s own CSV read back: its type and x along the position',
    text: 'ID,Name,Type,Universe,Address,Channels,Position,Unit Number,X,Switch bank,Switches ON,Set\n'
      + '1,Mac 250,Mac 250,1,10,8,Truss,,-1250.5,S1-S10,S2 S4,\n2,Mac 700,Mac 700,1,20,16,Truss,,0,S1-S10 address-1,S1 S2 S5,yes\n',
    fixtures: [fixture('1', 'Mac 250', '1.10', 8, { position: 'Truss', x: -1250.5, bank: 'S1-S10' }),
      fixture('2', 'Mac 700', '1.20', 16, { position: 'Truss', x: 0, bank: 'S1-S10 address-1', set: true })],
  },
  {
    name: 'theatre paperwork: Ch is the console\'s channel, the ID, not a channel count',
    text: 'Ch,Purpose,Dimmer,Address\n101,Front,12,12\n',
    fixtures: [fixture('101', 'Front', '12', 0)],
  },
  {
    name: 'headers compared in NFC: a decomposed umlaut is the same header',
    text: 'Nr;Adresse;Kana\u0308le\n1;5;4\n',
    fixtures: [fixture('1', '', '5', 4)],
  },
  {
    name: 'line ends of carriage returns alone (old Mac), the lines counted',
    text: 'ID,Address,Channels\r1,5,4\r2,9,"4"\r',
    fixtures: [fixture('1', '', '5', 4), fixture('2', '', '9', 4)],
  },
  {
    name: 'a fixture named Patch 1: a CSV all the same',
    text: 'Name,Address,Channels\nPatch 1,1,4\n',
    fixtures: [fixture('', 'Patch 1', '1', 4, { type: 'Patch' })],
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
  { name: 'a quote left open, not the rest of the file as one name', text: 'ID,Name,Address\n1,Spot,1\n2,"Spot 2,2\n3,Spot 3,3\n', code: 'unclosedQuote', line: 3 },
  { name: 'more channels than a universe holds', text: 'ID,Address,Channels\n1,1,600\n', code: 'badChannels', line: 2 },
  { name: 'an x that is no number', text: 'ID,Address,X\n1,1,left\n', code: 'badNumber', line: 2 },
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

describe('text files as spreadsheets save them', () => {
  const names = async (bytes) => (await readPatchFile(new Blob([bytes]), 'rig.csv')).fixtures.map(({ name }) => name);
  const utf16 = (text, bigEndian) => {
    const bytes = Buffer.from(`\ufeff${text}`, 'utf16le');
    return bigEndian ? bytes.swap16() : bytes;
  };
  const TEXT = 'Nr\tName\tAdresse\r\n1\tBühne – links\t5\r\n';
  for (const [name, bytes, expected = 'Bühne – links'] of [
    ['Excel\'s CSV in German Windows: Windows-1252', Buffer.from([...Buffer.from('Nr;Name;Adresse\r\n1;B'), 0xfc, ...Buffer.from('hne - links;5\r\n')]), 'Bühne - links'],
    ['Excel\'s Unicode text: UTF-16 by its byte order mark', utf16(TEXT, false)],
    ['UTF-16, big-endian', utf16(TEXT, true)],
    ['UTF-8 with a byte order mark, as the rig writes it', Buffer.from(`\ufeff${TEXT}`)],
  ]) {
    // (Node decodes Windows-1252 as Latin-1, so its own letters, the dash
    // among them, are left to the browsers' tests.)
    test(name, async () => assert.deepEqual(await names(bytes), [expected]));
  }
  // A UTF-8 file with lines pasted in from a Windows-1252 one (ü as 0xfc),
  // and files that end in old DOS programs' end-of-file mark (Ctrl-Z).
  const bytesOf = (...parts) => Buffer.concat(parts.map((part) => (typeof part === 'string' ? Buffer.from(part) : Buffer.from(part))));
  for (const [name, bytes, expected] of [
    ['UTF-8 with one line in Windows-1252: that line\'s bytes alone read as Windows-1252, and told',
      bytesOf('Nr;Name;Adresse;Kanäle\r\n1;Bühne „Süd“;1;4\r\n2;B', [0xfc], 'hne;5;4\r\n3;Bühne;9;4\r\n'),
      { names: ['Bühne „Süd“', 'Bühne', 'Bühne'], channels: [4, 4, 4], notes: [{ code: 'mixed', lines: [3] }] }],
    ['stray bytes on several lines, lone CRs for line ends',
      bytesOf('Nr;Name;Adresse;Kanäle\r1;', [0xc4], 'nne;1;2\r2;M', [0xfc, 0xfc], 'ller;3;2\r3;Ölbühne;5;2\r'),
      { names: ['Änne', 'Müüller', 'Ölbühne'], channels: [2, 2, 2], notes: [{ code: 'mixed', lines: [2, 3] }] }],
    ['Windows-1252 throughout: no UTF-8 to mix with',
      bytesOf('Nr;Name;Adresse;Kan', [0xe4], 'le\r\n1;B', [0xfc], 'hne;1;4\r\n'), { names: ['Bühne'], channels: [4], notes: undefined }],
    ['a Ctrl-Z after the last line is the end, no fixture', bytesOf('ID,Name,Address,Channels\n1,Spot,1,4\n2,Spot,5,4\n\x1a'),
      { names: ['Spot', 'Spot'], channels: [4, 4], notes: undefined }],
    ['a Ctrl-Z after a last line without its line end, in Windows-1252', bytesOf('ID;Name;Address;Channels\r\n1;B', [0xfc], 'hne;1;4\x1a\x1a'),
      { names: ['Bühne'], channels: [4], notes: undefined }],
  ]) {
    test(name, async () => {
      const patch = await readPatchFile(new Blob([bytes]), 'rig.csv');
      assert.deepEqual({ names: patch.fixtures.map((f) => f.name), channels: patch.fixtures.map((f) => f.channels), notes: patch.notes }, expected);
    });
  }
  test('bytes with a NUL and no byte order mark are no text', async () => {
    await assert.rejects(readPatchFile(new Blob([Buffer.from('ID,Address\n1,\u00005\n')]), 'x.csv'), (error) => error.code === 'notPatch');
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
  test('a CSV is no USITT file, though a column is named Patch or a fixture Patch 1; a show file is one past its comments', () => {
    assert.ok(!isUsitt('Fix ID;Ch ID;Name;Fixture Type;Patch;Layer\n1;;Spot;Mac;1.001;Truss\n'));
    assert.ok(!isUsitt('Patch,Name\n1.001,Spot\n'));
    assert.ok(!isUsitt('Name,Address\nPatch 1,1\n'));
    assert.ok(isUsitt('! written by hand\r\rIdent 3:0\rPatch 1 1<1@HFF\r'));
  });
  test('a channel patched both as a dimmer and as Eos\' fixture at one address is one fixture, Eos\'', () => {
    const text = 'Ident 3:0\nPatch 1 5<17@HFF 6<30@HFF\n$Patch 5 1 17 0 1\n$Personality 1\n$$Model Spot\n$$Footprint 4\n';
    assert.deepEqual(readUsitt(text).fixtures.map(({ id, type, address }) => [id, type, address]),
      [['6', 'Dimmer', '30'], ['5', 'Spot', '17']]);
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

// An LED bar as GDTF lays it out: a body with a dimmer of its own and ten
// cells that repeat one geometry by GeometryReference, each cell's three
// channels (DMXBreak "Overwrite") moved by its reference's Break.
const cellReferences = Array.from({ length: 10 }, (_, i) => `
        <GeometryReference Name="Cell ${i + 1}" Geometry="Cell" Position="{1,0,0,0}{0,1,0,0}{0,0,1,0}{0,0,0,1}">
          <Break DMXOffset="${2 + i * 3}" DMXBreak="1"/>
        </GeometryReference>`).join('');
const barChannel = (geometry, offset, dmxBreak = '1') => `
          <DMXChannel DMXBreak="${dmxBreak}" Offset="${offset}" Geometry="${geometry}"><LogicalChannel Attribute="Dimmer"/></DMXChannel>`;
const BAR = `<?xml version="1.0" encoding="UTF-8"?>
<GDTF DataVersion="1.2">
  <FixtureType Name="Bar" ShortName="Bar" LongName="Bar" Manufacturer="Testwerk" Description="" FixtureTypeID="00000000-0000-0000-0000-000000000002" RefFT="" Thumbnail="">
    <Geometries>
      <Geometry Name="Body">${cellReferences}
      </Geometry>
      <Geometry Name="Cell"><Beam Name="Cell Beam"/></Geometry>
    </Geometries>
    <DMXModes>
      <DMXMode Name="31ch" Geometry="Body">
        <DMXChannels>${barChannel('Body', '1')}${barChannel('Cell', '1', 'Overwrite')}${barChannel('Cell Beam', '2', 'Overwrite')}${barChannel('Cell', '3', 'Overwrite')}
        </DMXChannels>
      </DMXMode>
      <DMXMode Name="Cells 16 bit" Geometry="Body">
        <DMXChannels>${barChannel('Cell', '1,2', 'Overwrite')}
        </DMXChannels>
      </DMXMode>
      <DMXMode Name="Lost" Geometry="Body">
        <DMXChannels>${barChannel('Body', '1')}${barChannel('Nowhere', '2')}
        </DMXChannels>
      </DMXMode>
    </DMXModes>
  </FixtureType>
</GDTF>`;

describe('MVR', () => {
  const withDom = async () => {
    const { JSDOM } = await import('jsdom');
    globalThis.DOMParser ??= new JSDOM('').window.DOMParser;
  };
  const read = async (fixtures, types) => {
    await withDom();
    return (await readMvr(new Blob([mvr(fixtures, types)]), 'show.mvr')).fixtures
      .map(({ id, name, type, address, channels, listedChannels, unit }) => ({ id, name, type, address, channels, listedChannels, unit }));
  };
  test('an LED bar whose cells are referenced geometries counts every cell\'s channels; a geometry it lacks is offered to confirm', async () => {
    const types = { 'Testwerk@Bar.gdtf': zip([{ name: 'description.xml', data: BAR }]) };
    const fixtures = await read([
      { name: 'Bar 1', id: '1', gdtfFile: 'Testwerk@Bar', mode: '31ch', address: '1' },
      { name: 'Bar 2', id: '2', gdtfFile: 'Testwerk@Bar', mode: 'Cells 16 bit', address: '40' },
      { name: 'Bar 3', id: '3', gdtfFile: 'Testwerk@Bar', mode: 'Lost', address: '80' },
    ], types);
    assert.deepEqual(fixtures.map(({ channels, listedChannels }) => [channels, listedChannels]), [[31, undefined], [30, undefined], [0, 2]]);
  });
  test('IDs from FixtureIDNumeric where FixtureID is empty, unit numbers, and a multipatch as the fixture it copies', async () => {
    const types = { 'Testwerk@Wash.gdtf': gdtf('Wash', { '8ch': ['1', '2', '3', '4', '5', '6', '7', '8'] }) };
    const main = '10000000-0000-0000-0000-000000000001';
    const fixtures = await read([
      { name: 'Wash 1', id: '', numericId: 101, unit: 3, gdtfFile: 'Testwerk@Wash', mode: '8ch', address: '1', uuid: main },
      { name: '', id: '', gdtfFile: '', mode: '', address: '2.1', multipatch: main },
      { name: 'Wash 2', id: '102', numericId: 7, gdtfFile: 'Testwerk@Wash', mode: '8ch', address: '9' },
    ], types);
    assert.deepEqual(fixtures, [
      { id: '101', name: 'Wash 1', type: 'Testwerk Wash (8ch)', address: '1', channels: 8, listedChannels: undefined, unit: '3' },
      { id: '101 (2)', name: 'Wash 1', type: 'Testwerk Wash (8ch)', address: '2.1', channels: 8, listedChannels: undefined, unit: undefined },
      { id: '102', name: 'Wash 2', type: 'Testwerk Wash (8ch)', address: '9', channels: 8, listedChannels: undefined, unit: undefined },
    ]);
  });
  test('an ID of 0 is none: the next ID given is taken, and fixtures without any are said once for the file', async () => {
    await withDom();
    const types = { 'Testwerk@Wash.gdtf': gdtf('Wash', { '8ch': ['1'] }) };
    for (const [name, given, ids, notes] of [
      ['FixtureIDNumeric', [{ id: '0', numericId: 21 }, { id: '0', numericId: 22 }], ['21', '22'], undefined],
      ['CustomId', [{ id: '0', customId: 'A7' }, { id: '', customId: '0' }], ['A7', ''], [{ code: 'noIds', count: 1 }]],
      ['none at all, units 0 too', [{ id: '0' }, { id: '0' }, { id: '00' }], ['', '', ''], [{ code: 'noIds', count: 3 }]],
    ]) {
      const fixtures = given.map((ids, i) => ({ name: `Par ${i + 1}`, gdtfFile: 'Testwerk@Wash', mode: '8ch', address: `${i + 1}`, ...ids }));
      const patch = await readMvr(new Blob([mvr(fixtures, types)]), 'show.mvr');
      assert.deepEqual([patch.fixtures.map(({ id }) => id), patch.notes], [ids, notes], name);
    }
  });
  test('a type by its GDTF file\'s maker, name and mode; by the file\'s name only where that file is missing', async () => {
    const types = { 'Testwerk@Wash@r3.gdtf': gdtf('Wash', { 'Mode 1': ['1'] }), 'Testwerk@Bar.gdtf': gdtf('Testwerk Bar', { '31ch': ['1'] }) };
    const fixtures = await read([
      { name: 'Wash 1', id: '1', gdtfFile: 'Testwerk@Wash@r3.gdtf', mode: 'Mode 1', address: '1' },
      { name: 'Bar 1', id: '2', gdtfFile: 'Testwerk@Bar', mode: '31ch', address: '2' },
      { name: 'Strobe 1', id: '3', gdtfFile: 'Testwerk@Strobe@r1.gdtf', mode: '1ch', address: '3' },
    ], types);
    assert.deepEqual(fixtures.map(({ type }) => type), ['Testwerk Wash (Mode 1)', 'Testwerk Bar (31ch)', 'Testwerk@Strobe@r1']);
  });
  test('a file chosen by mistake is named for what it is', async () => {
    await withDom();
    for (const [bytes, code] of [
      [gdtf('Wash', { '8ch': ['1'] }), 'gdtf'],
      [zip([{ name: '[Content_Types].xml', data: '<Types/>' }, { name: 'xl/workbook.xml', data: '<workbook/>' }]), 'spreadsheet'],
      [zip([{ name: 'readme.txt', data: 'hello' }]), 'noScene'],
    ]) {
      await assert.rejects(readMvr(new Blob([bytes]), 'x.zip'), (error) => error.code === code, code);
    }
  });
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
