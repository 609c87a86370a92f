// The rig handed on: the printed switch sheet (read back from PDF with
// poppler: its pages, texts and switch drawings), the CSV saved and read
// back (and by Python's csv module, as a spreadsheet reads it), and the link
// with its QR code (decoded by zbarimg) opened in a fresh browser, offline,
// over a rig already there, and damaged.
//   DIPSWITCH_WEB_SCREENSHOTS=DIR keeps the sheets as PDF and the share box as PNG.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { copyFile, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { ENGINES, openPage } from './engines.mjs';
import { openSite } from './site.mjs';
import { switchesByModel } from './bankmodel.mjs';
import { calculatorShown, catchDownloads, openFile, openRig, paste, readProblems, readRig, setBank, takeDownload, takeMessage, tapTool } from './rigpage.mjs';
import { LinkError, readRigLink, rigLink } from '../../web/handon/link.js';
import { joinParts } from './codes.mjs';
import { splitLink } from '../../web/handon/parts.js';

// Three kinds of switch bank (Wash: nine and a function, ON down; Par:
// address − 1), two problems, a fixture not patched, two set, and names a
// CSV must quote.
const RIG_CSV = `ID,Name,Type,Universe,Address,Channels,Set
1,Spot 1,Spot,1,1,16,
2,"Spot ""Nord"", 2",Spot,1,300,16,yes
3,Wash 1,Wash,1,511,8,
4,Wash 2,Wash,2,77,8,yes
5,Par 1,Par,1,512,1,
6,Par 2,Par,3,1,1,
7,Blinder Über,Blinder,,,4,
`;
const BANKS = [['Wash', { nine: true, down: true }], ['Par', { lessOne: true }]];
// Each patched fixture as the sheet draws it: ID, switches ON, nine and a
// function, ON down.
const DRAWN = [
  ['1', [1], false, false], ['2', [3, 4, 6, 9], false, false], ['3', [1, 2, 3, 4, 5, 6, 7, 8, 9], true, true],
  ['5', [1, 2, 3, 4, 5, 6, 7, 8, 9], false, false], ['4', [1, 3, 4, 7], true, true], ['6', [], false, false],
];
// The CSV saved, as Python's csv module reads it.
const CSV_OUT = [
  ['ID', 'Name', 'Type', 'Universe', 'Address', 'Channels', 'Position', 'Unit Number', 'X', 'Setting', 'Set to', 'Set'],
  ['1', 'Spot 1', 'Spot', '1', '1', '16', '', '', '', 'S1-S10', 'S1', ''],
  ['2', 'Spot "Nord", 2', 'Spot', '1', '300', '16', '', '', '', 'S1-S10', 'S3 S4 S6 S9', 'yes'],
  ['3', 'Wash 1', 'Wash', '1', '511', '8', '', '', '', 'S1-S9 ON down', 'S1 S2 S3 S4 S5 S6 S7 S8 S9', ''],
  ['5', 'Par 1', 'Par', '1', '512', '1', '', '', '', 'S1-S10 address-1', 'S1 S2 S3 S4 S5 S6 S7 S8 S9', ''],
  ['4', 'Wash 2', 'Wash', '2', '77', '8', '', '', '', 'S1-S9 ON down', 'S1 S3 S4 S7', 'yes'],
  ['6', 'Par 2', 'Par', '3', '1', '1', '', '', '', 'S1-S10 address-1', '', ''],
  ['7', 'Blinder Über', 'Blinder', '', '', '4', '', '', '', 'S1-S10', '', ''],
];
// A rig of 200 fixtures over seven universes.
const LARGE_CSV = `ID,Name,Universe,Address,Channels\n${Array.from({ length: 200 }, (_, i) =>
  `${101 + i},Spot ${i + 1},${1 + Math.floor(i / 32)},${1 + (i % 32) * 16},16`).join('\n')}\n`;

// English last: the tests after it read the sheet in English.
const LANGUAGES = [
  { button: '#Button3', page: 'Seite 1 von 1', problems: 'Probleme', header: 'Einstellung', bank: '9 + F · ON unten' },
  { button: '#Button4', page: 'Page 1 sur 1', problems: 'Problèmes', header: 'Réglage', bank: '9 + F · ON en bas' },
  { button: '#Button2', page: 'Page 1 of 1', problems: 'Problems', header: 'Setting', bank: '9 + F · ON down' },
];
const SCREENSHOTS = process.env.DIPSWITCH_WEB_SCREENSHOTS;
const keep = (file, name) => SCREENSHOTS && copyFile(file, join(SCREENSHOTS, name));
const PAPER = { A4: [595.3, 841.9], Letter: [612, 792] }; // in points

const run = (command, args) => execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
const decodeQr = (png) => run('zbarimg', ['--quiet', '--raw', png]).trim();

async function languageOf(page, button) {
  await page.tap('#RigBack');
  await page.waitFor(calculatorShown);
  await page.tap(button);
  await openRig(page);
}

// The rig as it stands, handed on: the link the share box shows. The box is
// closed again.
async function shareLink(page) {
  await tapTool(page, '#RigShare');
  await page.waitFor(() => document.getElementById('ShareBox')?.open && document.getElementById('ShareStatus').textContent);
  return page.evaluate(() => document.getElementById('ShareLink').value);
}
async function closeShareBox(page) {
  await page.tap('#ShareBox button[value=close]');
  await page.waitFor(() => !document.getElementById('ShareBox'));
}

// The sheet printed to PDF as the print dialog would, after the rig's print
// button (or Ctrl+P) made it; window.print stands in for the dialog.
async function printSheet(page, path, { format = 'A4', keys = false, margin } = {}) {
  await page.evaluate(() => { window.printed = false; window.print = () => { window.printed = true; }; });
  if (keys) await page.press('Control+p');
  else await tapTool(page, '#RigPrint');
  await page.waitFor(() => window.printed);
  await page.raw.pdf({ path, format, printBackground: true, ...(margin ? { margin: { top: margin, bottom: margin, left: margin, right: margin } } : {}) });
  await keep(path, `${page.engine}-${path.split('/').pop()}`);
}

// Each page's text, as pdftotext lays it out.
const pagesOf = (pdf) => run('pdftotext', ['-layout', pdf, '-']).split('\f').filter((text) => text.trim());

// The switch drawings on page 1, read off the picture: for each fixture ID,
// which switches have their upper and which their lower half filled. The
// drawing lies in the Set to column (its head's left edge, 42 mm wide),
// vertically centred on its row (the ID's text), ten slots of 4 mm, each
// with two halves of 2.4 mm, as the sheet's style draws them.
function readDrawings(pdf, ids, folder) {
  const words = [...run('pdftotext', ['-bbox', '-f', '1', '-l', '1', pdf, '-'])
    .matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
    .map(([, x0, y0, x1, y1, text]) => ({ x0: Number(x0), y0: Number(y0), x1: Number(x1), y1: Number(y1), text }));
  // The column's head reads "Set to"; the next column's, "Set".
  const to = words.find((word) => word.text === 'to');
  const sameRow = (word) => Math.abs(word.y0 - to.y0) < 1;
  const head = words.filter((word) => word.text === 'Set' && sameRow(word) && word.x1 <= to.x0).at(-1);
  const next = words.find((word) => word.text === 'Set' && sameRow(word) && word.x0 > to.x1);
  const mm = (next.x0 - head.x0) / 42; // points per mm, whatever the engine's scale
  const dpi = 200;
  execFileSync('pdftoppm', ['-gray', '-r', String(dpi), '-f', '1', '-l', '1', '-singlefile', pdf, join(folder, 'page')]);
  const pgm = readFileSync(join(folder, 'page.pgm'));
  const [header, width, height] = pgm.toString('latin1', 0, 40).match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
  const px = dpi / 72;
  // Mean darkness (0 white, 1 black) of a square 1 mm wide around a point.
  const darkness = (x, y) => {
    let sum = 0;
    let count = 0;
    for (let dy = -0.5 * mm; dy <= 0.5 * mm; dy += 0.1 * mm) {
      for (let dx = -0.5 * mm; dx <= 0.5 * mm; dx += 0.1 * mm) {
        const col = Math.round((x + dx) * px);
        const row = Math.round((y + dy) * px);
        if (col >= 0 && col < width && row >= 0 && row < height) {
          sum += 1 - pgm[header.length + row * width + col] / 255;
          ++count;
        }
      }
    }
    return sum / count;
  };
  const unit = 0.8 * mm; // the drawing's units: 50 across 40 mm
  return Object.fromEntries(ids.map((id) => {
    const word = words.find((each) => each.text === id && each.y0 > head.y1 && each.x1 < head.x0 / 2);
    const middle = (word.y0 + word.y1) / 2;
    const halves = Array.from({ length: 10 }, (_, col) => {
      const x = head.x0 + (col * 5 + 2.5) * unit;
      return [darkness(x, middle - 3.2 * unit), darkness(x, middle - 0.2 * unit)];
    });
    return [id, {
      upper: halves.flatMap(([upper], col) => (upper > 0.5 ? [col + 1] : [])),
      lower: halves.flatMap(([, lower], col) => (lower > 0.5 ? [col + 1] : [])),
    }];
  }));
}

// A rig as an MVR file gives it: fixtures of five GDTF types, patched one
// after the other, universe by universe.
const MVR_TYPES = [['MegaPointe', 'Robe@MegaPointe@2023.gdtf', 34], ['Aura XB', 'Martin@MAC_Aura_XB.gdtf', 14],
  ['Sharpy', 'Clay_Paky@Sharpy.gdtf', 16], ['LED Par', 'Generic@LED_Par_RGBW.gdtf', 8], ['Atomic', 'Martin@Atomic_3000_LED.gdtf', 4]];
function mvrRig(count) {
  const fixtures = [];
  let universe = 1;
  let address = 1;
  for (let i = 0; i < count; ++i) {
    const [name, type, channels] = MVR_TYPES[Math.floor((i * MVR_TYPES.length) / count)];
    if (address + channels - 1 > 512) [universe, address] = [universe + 1, 1];
    fixtures.push({ id: String(101 + i), name: `${name} ${i + 1}`, type, universe, address, channels });
    address += channels;
  }
  return { id: 'Stadt-01', name: 'Stadthalle.mvr', fixtures };
}

describe('a link read without a page', () => {
  globalThis.location ??= { origin: 'https://crew.example', pathname: '/dipswitch/', search: '' };
  const RIG = {
    id: 'Rig-ID_1',
    name: 'Halle 2',
    fixtures: [
      { id: '1', name: 'Spot 1', type: 'Spot.gdtf', universe: 1, address: 1, channels: 16 },
      { id: '2', name: 'Wash "A"', type: 'Wash.gdtf', universe: 2, address: 512, channels: 1 },
      { id: '', name: 'Blinder', type: 'Blinder', universe: 0, address: 0, channels: 0 },
    ],
  };
  const BANK_FLAGS = new Map([['Wash.gdtf', 5]]);
  const dataOf = (link) => link.slice(link.indexOf('#rig=') + 5);
  const packed = (value) => deflateSync(Buffer.from(typeof value === 'string' ? value : JSON.stringify(value))).toString('base64url');
  const rows = [['1', 'Spot 1', 0, 1, 1, 16]];
  const SwitchBankDimmer = 3 << 4 | 8 | 2 | 3 << 12; // S4-S10 reversed, address - 1, step 4
  // The crew's changes of a rig: ticks of its fixtures (rows) now and then
  // one made elsewhere, and types' banks and counts, as the view hands them.
  const crewOf = (rig, ticked, banks, typeChanges = []) => ({
    changes: ticked.map(([row, set, time, at]) => [row, { set, time, at: at ?? [rig.fixtures[row].universe, rig.fixtures[row].address, banks.get(rig.fixtures[row].type) ?? 0] }]),
    typeChanges,
  });
  const link = (rig, ticked, banks, lang, typeChanges) => rigLink(rig, crewOf(rig, ticked, banks, typeChanges), (type) => banks.get(type) ?? 0, lang);

  test('carries the rig whole: fixtures, switch banks and the crew\'s changes with their times', async () => {
    const made = await link(RIG, [[1, true, 1767000300], [0, false, 1767000000, [1, 2, 0]]], BANK_FLAGS, 'en',
      [['Wash.gdtf', 0, 5, 1767000100], ['Spot.gdtf', 1, 20, 1767000200]]);
    assert.ok(made.startsWith('https://crew.example/dipswitch/#rig='), made);
    assert.deepEqual(await readRigLink(dataOf(made)), {
      rig: RIG,
      changes: [{ index: 1, set: true, time: 1767000300 }, { index: 0, set: false, time: 1767000000, at: [1, 2, 0] }],
      typeChanges: [{ type: 'Wash.gdtf', kind: 0, value: 5, time: 1767000100 }, { type: 'Spot.gdtf', kind: 1, value: 20, time: 1767000200 }],
      banks: new Map([['Spot.gdtf', 0], ['Wash.gdtf', 5], ['Blinder', 0]]), lang: 'en',
    });
  });

  test('carries where the fixtures hang, and the order by them', async () => {
    const placed = {
      id: 'Rig-ID_2',
      name: 'Halle 2',
      sortBy: 'position',
      fixtures: [
        { id: '1', name: 'Spot 1', type: 'Spot', universe: 1, address: 1, channels: 16, position: 'Truss 1', unit: '2', x: -1.5 },
        { id: '2', name: 'Spot 2', type: 'Spot', universe: 1, address: 17, channels: 16, position: 'Truss 1', x: 1.5 },
        { id: '3', name: 'Par', type: 'Par', universe: 1, address: 33, channels: 1 },
      ],
    };
    const { rig } = await readRigLink(dataOf(await link(placed, [], new Map([['Spot', SwitchBankDimmer]]), 'fr')));
    assert.deepEqual(rig, placed);
    for (const [name, value] of [
      ['a position that is no text', [1, 'x', ['T'], [0], [['1', 'S', 0, 1, 1, 1, 5, '', null]], [], 1]],
      ['an x that is no number', [1, 'x', ['T'], [0], [['1', 'S', 0, 1, 1, 1, 'P', '', 'left']], [], 1]],
      ['an order that is none', [1, 'x', ['T'], [0], [['1', 'S', 0, 1, 1, 1, 'P', '', null]], [], 2]],
      ['rows of both layouts', [1, 'x', ['T'], [0], [['1', 'S', 0, 1, 1, 1]], [], 1]],
    ]) await assert.rejects(readRigLink(packed(value)), LinkError, name);
  });

  test('links of the layouts before still open: before rig IDs, as a rig of its own; before languages, in none', async () => {
    assert.deepEqual((await readRigLink(packed([1, 'x', ['T'], [0], rows, []]))).rig,
      { name: 'x', fixtures: [{ id: '1', name: 'Spot 1', type: 'T', universe: 1, address: 1, channels: 16 }] });
    const before = await readRigLink(packed([2, 'x', ['T'], [0], rows, [], 'Rig-ID_2']));
    assert.deepEqual([before.rig.id, before.lang], ['Rig-ID_2', undefined]);
    // Their ticks are the earliest changes, made where the rows are.
    const ticked = await readRigLink(packed([3, 'x', ['T'], [0], rows, [0], 'Rig-ID_2', 'de']));
    assert.deepEqual([ticked.changes, ticked.typeChanges, ticked.lang], [[{ index: 0, set: true, time: 0 }], [], 'de']);
    // Layout 4 carried the fixtures row by row.
    const rowwise = await readRigLink(packed([4, 'x', ['T'], [0], rows, [1767000000, [[0, 1]], []], 'Rig-ID_2', 'en']));
    assert.deepEqual([rowwise.rig.fixtures, rowwise.changes], [[{ id: '1', name: 'Spot 1', type: 'T', universe: 1, address: 1, channels: 16 }],
      [{ index: 0, set: true, time: 1767000000 }]]);
    for (const [name, value] of [
      ['a rig ID that is none', [2, 'x', ['T'], [0], rows, [], 'no rig ID']],
      ['a language the page has not', [3, 'x', ['T'], [0], rows, [], 'Rig-ID_2', 'it']],
      ['no language', [3, 'x', ['T'], [0], rows, [], 'Rig-ID_2']],
      ['a layout to come', [6, 'x', ['T'], [0], rows, [0, [], []], 'Rig-ID_2', 'en']],
      ['rows where columns go', [5, 'x', ['T'], [0], rows, [0, [], []], 'Rig-ID_2', 'en']],
      ['columns of two lengths', [5, 'x', ['T'], [0], [[1, [1, 1]], ['S'], [0], [514], [16]], [0, [], []], 'Rig-ID_2', 'en']],
      ['IDs of no kind', [5, 'x', ['T'], [0], [[2, [1]], ['S'], [0], [514], [16]], [0, [], []], 'Rig-ID_2', 'en']],
      ['an ID stepped below 0', [5, 'x', ['T'], [0], [[1, [-1]], ['S'], [0], [514], [16]], [0, [], []], 'Rig-ID_2', 'en']],
      ['a place stepped below 0', [5, 'x', ['T'], [0], [[1, [1]], ['S'], [0], [-514], [16]], [0, [], []], 'Rig-ID_2', 'en']],
      ['a place step that is no whole number', [5, 'x', ['T'], [0], [[1, [1]], ['S'], [0], [514.5], [16]], [0, [], []], 'Rig-ID_2', 'en']],
      ['a place past address 512', [5, 'x', ['T'], [0], [[1, [1]], ['S'], [0], [512], [16]], [0, [], []], 'Rig-ID_2', 'en']],
      ['ticks where changes go', [4, 'x', ['T'], [0], rows, [0], 'Rig-ID_2', 'en']],
      ['a change of no row', [4, 'x', ['T'], [0], rows, [0, [[1, 1]], []], 'Rig-ID_2', 'en']],
      ['a row changed twice', [4, 'x', ['T'], [0], rows, [0, [[0, 1], [0, 3]], []], 'Rig-ID_2', 'en']],
      ['a change made past address 512', [4, 'x', ['T'], [0], rows, [0, [[0, 1, 1, 513, 0]], []], 'Rig-ID_2', 'en']],
      ['a channel count of 0', [4, 'x', ['T'], [0], rows, [0, [], [[0, 1, 0, 0]]], 'Rig-ID_2', 'en']],
      ['a change of no type', [4, 'x', ['T'], [0], rows, [0, [], [[1, 0, 0, 0]]], 'Rig-ID_2', 'en']],
    ]) await assert.rejects(readRigLink(packed(value)), LinkError, name);
  });

  test('a rig\'s link is small: 76 fixtures of 5 types fit one code of version 20, 500 fit four', async () => {
    for (const [count, codes] of [[76, 1], [500, 4]]) {
      const made = await link(mvrRig(count), [[0, true, 1767000000], [5, true, 1767000100], [9, true, 1767000200]], new Map([[MVR_TYPES[0][1], 1]]), 'de');
      assert.ok(splitLink(made, 'Rig-ID_2', 'de').length <= codes, `${count}: ${made.length} bytes`);
      if (process.env.DIPSWITCH_CODES_FIGURES) console.log(`${count} fixtures: ${made.length} bytes`);
    }
  });

  test('a link that cannot be read is refused', async () => {
    const good = dataOf(await link(RIG, [[0, true, 1767000000]], BANK_FLAGS, 'en'));
    const altered = `${good.slice(0, 20)}${good[20] === 'A' ? 'B' : 'A'}${good.slice(21)}`;
    const DAMAGED = [
      ['cut short', good.slice(0, -12)],
      ['one character altered', altered],
      ['empty', ''],
      ['not base64url', `${good.slice(0, 10)}+/=${good.slice(10)}`],
      ['no compressed data', Buffer.from('just text').toString('base64url')],
      ['raw deflate without the checksum', deflateSync(Buffer.from('[]')).subarray(2, -4).toString('base64url')],
      ['not JSON', packed('{[')],
      ['another layout', packed([2, 'x', ['T'], [0], rows, []])],
      ['a fixture past 512', packed([1, 'x', ['T'], [0], [['1', 'Spot', 0, 1, 513, 1]], []])],
      ['a type that is not listed', packed([1, 'x', ['T'], [0], [['1', 'Spot', 1, 1, 1, 1]], []])],
      ['a setting number past any setting', packed([1, 'x', ['T'], [2 ** 24], rows, []])],
      ['a tick of no fixture', packed([1, 'x', ['T'], [0], rows, [1]])],
      ['a tick of a fixture not patched', packed([1, 'x', ['T'], [0], [['1', 'Spot', 0, 0, 0, 1]], [0]])],
      ['no fixtures', packed([1, 'x', [], [], [], []])],
      ['a number where a name goes', packed([1, 'x', ['T'], [0], [[1, 'Spot', 0, 1, 1, 1]], []])],
      ['17 MiB once unpacked', deflateSync(Buffer.alloc(17 * 1024 * 1024, 0x20)).toString('base64url')],
    ];
    for (const [name, data] of DAMAGED) {
      await assert.rejects(readRigLink(data), LinkError, name);
    }
  });
});

for (const engine of ENGINES) {
  describe(engine, () => {
    let site;
    let page;
    let folder;
    let shown; // the rig as the page lists it
    before(async () => {
      folder = await mkdtemp(join(tmpdir(), 'dipswitch-share-'));
      site = await openSite(engine);
      ({ page } = site);
      await page.tap('#Button2');
      await openRig(page);
      await paste(page, RIG_CSV);
      for (const [type, bank] of BANKS) await setBank(page, type, bank);
      // A bank changes its fixtures' switches, and so takes their ticks off:
      // the patch read again sets them under the banks now.
      await paste(page, RIG_CSV);
      shown = await readRig(page);
    });
    after(async () => {
      await site?.stop();
      await rm(folder, { recursive: true, force: true });
    });

    test('the link and its QR code carry the rig to a fresh browser, which shows it whole', async () => {
      const qrLoaded = () => page.evaluate(() => performance.getEntriesByType('resource').some((entry) => entry.name.endsWith('/qr.js')));
      assert.equal(await qrLoaded(), false, 'the QR code\'s library before a code is shown');
      const link = await shareLink(page);
      assert.equal(await qrLoaded(), true);
      assert.ok(link.startsWith(`${site.server.url}#rig=`), link);
      const screen = join(folder, 'screen.png');
      await page.screenshot(screen);
      await keep(screen, `${engine}-share.png`);
      assert.equal(decodeQr(screen), link, 'the QR code on the screen');
      await closeShareBox(page);
      const other = await openPage(engine);
      try {
        await other.goto(link);
        await other.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length > 0);
        assert.deepEqual(await readRig(other), shown);
        assert.equal(await other.evaluate(() => location.hash), '#rig', 'taken once: a reload does not ask again');
        // Over a rig already there the link asks; kept, nothing changes.
        await paste(other, 'ID,Name,Address\n9,Lone,1\n');
        const lone = await readRig(other);
        for (const answer of ['no', 'yes']) {
          await other.evaluate((to) => { location.href = to; }, link);
          await other.waitFor(() => !!document.querySelector('dialog.ask[open]'));
          await other.tap(`dialog.ask button[value=${answer}]`);
          await other.waitFor(() => !document.querySelector('dialog.ask'));
          if (answer === 'yes') await other.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length > 1);
          assert.deepEqual(await readRig(other), answer === 'yes' ? shown : lone, answer);
        }
        // A damaged link says so and changes nothing.
        await other.evaluate((to) => { location.href = to; }, link.slice(0, -12));
        await other.waitFor(() => document.getElementById('MessageBox').open);
        assert.equal(await takeMessage(other), // in the language of the rig's link, this browser having none of its own
          'This link’s rig cannot be read: the link is cut short or altered. Nothing was changed.');
        assert.deepEqual(await readRig(other), shown);
        // So does one whose switch bank is none the rules know (S1-S9 said twice).
        const noBank = deflateSync(JSON.stringify([1, 'x', ['T'], [1 | 9 << 8], [['1', 'Spot 1', 0, 1, 1, 16]], []]));
        await other.evaluate((to) => { location.href = to; }, `${link.slice(0, link.indexOf('#'))}#rig=${noBank.toString('base64url')}`);
        await other.waitFor(() => document.getElementById('MessageBox').open);
        assert.match(await takeMessage(other), /^This link’s rig cannot be read/);
        assert.deepEqual(await readRig(other), shown);
      } finally {
        await other.close();
      }
    });

    test('the link opens with no network once the page has been visited', async () => {
      const link = await shareLink(page);
      await closeShareBox(page);
      const offline = await openSite(engine);
      try {
        await offline.page.waitFor(async () => (await navigator.serviceWorker.ready).active?.state === 'activated');
        await offline.server.close();
        // Opened later, as a new page: the one visit's service worker serves it.
        await offline.page.revisit(`${offline.server.url}${link.slice(link.indexOf('#'))}`);
        await offline.page.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length > 0);
        assert.deepEqual(await readRig(offline.page), shown);
      } finally {
        await offline.stop();
      }
    });

    test('where the device has a share sheet, the link goes through it', async () => {
      await page.evaluate(() => {
        window.shared = null;
        Object.defineProperty(navigator, 'share', { configurable: true, value: async (data) => { window.shared = data; } });
      });
      try {
        await tapTool(page, '#RigShare');
        await page.waitFor(() => window.shared);
        const [shared, link, status, name] = await page.evaluate(() => [window.shared, document.getElementById('ShareLink').value,
          document.getElementById('ShareStatus').textContent, document.getElementById('RigName').value]);
        assert.deepEqual(shared, { title: name, url: link });
        assert.equal(status, '', 'not copied as well');
        await closeShareBox(page);
      } finally {
        await page.evaluate(() => delete navigator.share);
      }
    });

    test('a rig too large for one code goes as a sequence of codes, played and stepped, each of version 20 at most', async () => {
      await paste(page, `ID,Name,Universe,Address,Channels\n${Array.from({ length: 600 }, (_, i) =>
        `${i + 1},Par ${i + 1},${1 + Math.floor(i / 512)},${1 + (i % 512)},1`).join('\n')}\n`);
      const link = await shareLink(page);
      const count = Number(await page.evaluate(() => document.getElementById('ShareStep').textContent.match(/of (\d+)$/)[1]));
      assert.ok(count > 1, `${count} codes`);
      // Playing, the codes go by themselves; paused, they step by hand, round.
      const step = () => page.evaluate(() => document.getElementById('ShareStep').textContent);
      await page.waitFor(() => !document.getElementById('ShareStep').textContent.startsWith('Code 1 '));
      await page.tap('#SharePlay');
      assert.equal(await page.evaluate(() => document.getElementById('SharePlay').textContent), 'Play');
      const paused = await step();
      await page.tap('#SharePrevious');
      await page.tap('#SharePrevious');
      await page.tap('#ShareNext');
      const [n] = paused.match(/\d+/).map(Number);
      assert.equal(await step(), `Code ${((n - 2 + count) % count) + 1} of ${count}`, `two back and one on from ${n}`);
      assert.equal(await page.evaluate(() => document.getElementById('ShareLink').value), link, 'the field keeps the whole link');
      await closeShareBox(page);
      await paste(page, RIG_CSV);
      assert.deepEqual(await readRig(page), shown);
    });

    test('CSV out: every fixture as a spreadsheet reads it, and read back the same rig with its ticks', async () => {
      await catchDownloads(page);
      await tapTool(page, '#RigCsv');
      const { name, text } = await takeDownload(page);
      assert.match(name, /^Patch of [^/\\:]+\.csv$/, 'a pasted rig is named by when it was read');
      const file = join(folder, name);
      await writeFile(file, text);
      const read = JSON.parse(run('python3', ['-c',
        'import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8-sig")))))', file]));
      assert.ok(text.startsWith('\ufeff'), 'a byte order mark first, for Excel');
      assert.deepEqual(read, CSV_OUT);
      await openFile(page, name, await readFile(file));
      await page.tap('dialog.ask button[value=yes]');
      await page.waitFor(() => !document.querySelector('dialog.ask'));
      assert.deepEqual(await readRig(page), shown);
    });

    // WebKitGTK's driver cannot print to PDF.
    if (engine === 'webkit') return;

    test('the sheet in each language: one row per fixture, its switches drawn where its bank has them, the problems at the end', async () => {
      for (const { button, page: pageOf, problems, header, bank } of LANGUAGES) {
        await languageOf(page, button);
        const pdf = join(folder, 'sheet.pdf');
        await printSheet(page, pdf, { keys: button === '#Button4' });
        const [text, ...more] = pagesOf(pdf);
        assert.deepEqual(more, [], button);
        for (const shownText of ['Patch of', pageOf, header, bank, problems, 'Blinder Über']) {
          assert.ok(text.includes(shownText), `"${shownText}" is not on the sheet:\n${text}`);
        }
        for (const [id, name, universe, address] of shown) {
          assert.match(text, new RegExp(`^\\s*${id}\\s+${name.replace(/[".,]/g, '.')}\\s+${universe}\\s+${address}\\s`, 'm'), `${id} ${name}`);
        }
        assert.ok(!text.includes('Open patch file') && !text.includes('Patch-Datei'), 'the sheet, not the screen');
      }
      const pdf = join(folder, 'sheet-en.pdf');
      await printSheet(page, pdf);
      const drawn = readDrawings(pdf, DRAWN.map(([id]) => id), folder);
      for (const [id, on, nine, down] of DRAWN) {
        assert.deepEqual(drawn[id], down ? { upper: [], lower: on } : { upper: on, lower: [] }, `fixture ${id}`);
        if (nine) assert.ok(!drawn[id].upper.includes(10) && !drawn[id].lower.includes(10), `fixture ${id}: the function switch`);
      }
      const picture = join(folder, 'sheet-qr');
      execFileSync('pdftoppm', ['-png', '-r', '200', '-f', '1', '-l', '1', '-singlefile', pdf, picture]);
      const link = await shareLink(page);
      await closeShareBox(page);
      assert.equal(decodeQr(`${picture}.png`), link, 'the QR code in the sheet\'s header');
    });

    test('the sheet\'s codes of a show\'s rig read off paper scanned at 150 dpi: a numbered sequence, its modules half a millimetre', async () => {
      const rows = Array.from({ length: 240 }, (_, i) => `${101 + i},Robin MMX WashBeam ${i + 1},Robe Robin MMX WashBeam (Mode 1),`
        + `${1 + Math.floor(i / 16)},${1 + (i % 16) * 32},27,Truss ${1 + Math.floor(i / 8)} / Lights,${1 + (i % 8)}`);
      await paste(page, `ID,Name,Type,Universe,Address,Channels,Position,Unit Number\n${rows.join('\n')}\n`);
      const pdf = join(folder, 'show.pdf');
      await printSheet(page, pdf);
      const picture = join(folder, 'show-qr');
      execFileSync('pdftoppm', ['-png', '-r', '150', pdf, picture]);
      const link = await shareLink(page);
      await closeShareBox(page);
      const pictures = readdirSync(folder).filter((file) => file.startsWith('show-qr')).map((file) => join(folder, file));
      const codes = pictures.flatMap((file) => { try { return decodeQr(file).split('\n'); } catch { return []; } });
      assert.ok(codes.length > 1, `a show's link of ${link.length} bytes: ${codes.length} codes`);
      assert.equal(joinParts(codes), link, 'every code read at 150 dpi, together the link');
      const text = pagesOf(pdf).join('\n');
      for (let n = 1; n <= codes.length; ++n) assert.ok(text.includes(`Code ${n} of ${codes.length}`), `code ${n} numbered`);
      await paste(page, RIG_CSV);
      assert.deepEqual(await readRig(page), shown);
    });

    test('printed from the browser\'s menu, the rig as it is now gives the sheet all the same', async () => {
      const tick = () => page.tap('#RigTable input[data-fixture="0"]');
      await tick(); // the sheet made before no longer shows the rig
      await page.waitFor(() => document.getElementById('RigSummary').textContent === '6 fixtures, 3 set' && !document.getElementById('Sheet'));
      const pdf = join(folder, 'menu.pdf');
      await page.raw.pdf({ path: pdf, format: 'A4' });
      const [text] = pagesOf(pdf);
      assert.ok(text.includes('6 fixtures, 3 set') && text.includes('Page 1 of 1'), text);
      await tick();
      await page.waitFor(() => document.getElementById('RigSummary').textContent === '6 fixtures, 2 set');
    });

    test('200 fixtures: at most 10 pages on A4 and on Letter, numbered, no fixture split', async () => {
      await paste(page, LARGE_CSV);
      for (const format of ['A4', 'Letter']) {
        const pdf = join(folder, `large-${format}.pdf`);
        await printSheet(page, pdf, { format });
        const info = run('pdfinfo', [pdf]);
        const pages = pagesOf(pdf);
        const size = info.match(/^Page size:\s+([\d.]+) x ([\d.]+) pts/m).slice(1).map(Number);
        assert.ok(size.every((side, i) => Math.abs(side - PAPER[format][i]) < 1), `${format}: ${size}`);
        assert.ok(pages.length <= 10, `${format}: ${pages.length} pages`);
        assert.match(info, new RegExp(`^Pages:\\s+${pages.length}$`, 'm'));
        pages.forEach((text, n) => assert.ok(text.includes(`Page ${n + 1} of ${pages.length}`), `${format}, page ${n + 1}`));
        for (let i = 0; i < 200; ++i) {
          const row = new RegExp(`^\\s*${101 + i}\\s+Spot ${i + 1}\\s+${1 + Math.floor(i / 32)}\\s+${1 + (i % 32) * 16}\\s`, 'm');
          assert.equal(pages.filter((text) => row.test(text)).length, 1, `${format}: fixture ${101 + i}`);
        }
      }
    });

    test('the first page is filled, on A4 and on Letter: no further row would fit below its last, however its names wrap', async () => {
      // Every third name with a position, wrapping to two lines on either paper.
      await paste(page, `ID,Name,Universe,Address,Channels,Position\n${Array.from({ length: 60 }, (_, i) =>
        `${101 + i},Spot ${i + 1},1,${1 + i * 8},8,${i % 3 ? '' : 'Front of house truss'}`).join('\n')}\n`);
      const MM = 72 / 25.4;
      for (const format of ['A4', 'Letter']) {
        const pdf = join(folder, `filled-${format}.pdf`);
        // With the margins the sheet asks for, as a print dialog gives them
        // (Firefox's driver prints without).
        await printSheet(page, pdf, { format, margin: '12mm' });
        // From the first text of page 1 (its title, at the top of the page's
        // room) to its lowest (a switch's number, or a name's last line: the
        // last row's foot).
        const ys = [...run('pdftotext', ['-bbox', '-f', '1', '-l', '1', pdf, '-']).matchAll(/yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)"/g)]
          .map(([, top, bottom]) => [Number(top), Number(bottom)]);
        const used = (Math.max(...ys.map(([, bottom]) => bottom)) - Math.min(...ys.map(([top]) => top))) / MM;
        const left = PAPER[format][1] / MM - 24 - used;
        // A row is 9 mm at the least; A4 is 18 mm taller than the Letter page the sheet fills.
        assert.ok(left < 9 + (format === 'A4' ? 18 : 0), `${format}: ${left.toFixed(1)} mm left below the last row of page 1`);
      }
    });

    test('the sheet draws every kind of switch bank as a model of the bank reads it: a run, reversed, stepped, ON down', async () => {
      // Banks as a rig's own CSV carries them; each fixture's switches as a
      // technician reads them (bankmodel.mjs).
      const BANKS_DRAWN = [
        ['Dim', 'S4-S10 reversed address-1 step 4', [1, 5, 13, 509]],
        ['Rev', 'S1-S10 reversed', [1, 100, 512]],
        ['Run', 'S2-S9 ON down', [3, 255]],
      ];
      const rows = BANKS_DRAWN.flatMap(([type, bank, addresses], universe) => addresses.map((address) => [type, bank, address, universe + 1]));
      await paste(page, `ID,Name,Type,Universe,Address,Channels,Switch bank\n${rows.map(([type, bank, address, universe], i) =>
        `${i + 1},${type} ${i + 1},${type},${universe},${address},1,${bank}`).join('\n')}\n`);
      const pdf = join(folder, 'banks.pdf');
      await printSheet(page, pdf);
      assert.deepEqual(await page.evaluate(() => [...new Set([...document.querySelectorAll('#Sheet td.bank')].map((cell) => cell.textContent))]),
        ['S4–S10 · reversed · −1 · step 4 · ON up', '10 · reversed · ON up', 'S2–S9 · ON down']);
      const drawn = readDrawings(pdf, rows.map((_, i) => String(i + 1)), folder);
      rows.forEach(([, bank, address], i) => {
        const { on, first, last, down } = switchesByModel(bank, address);
        assert.deepEqual(drawn[i + 1], down ? { upper: [], lower: on } : { upper: on, lower: [] }, `${bank}, address ${address}`);
        for (const col of drawn[i + 1].upper.concat(drawn[i + 1].lower)) {
          assert.ok(col >= first && col <= last, `${bank}, address ${address}: function switch ${col} filled`);
        }
      });
      assert.deepEqual(await readProblems(page), ['None.']);
    });
  });
}

