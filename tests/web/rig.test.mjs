// The rig in every engine: patches read from CSV, QLC+ workspaces, MVR,
// grandMA2 and USITT ASCII files the tests make, each fixture's switches,
// files the tests make, each fixture's switches, the problems of a patch,
// switch banks, the walk at the fixture, fixtures added by hand, bad input
// refused with a message and the rig unchanged, and nothing lost: ticks
// kept across a reload offline, a killed browser and two tabs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';
import { ENGINES, openPage } from './engines.mjs';
import { SITE, axeViolations, openSite } from './site.mjs';
import { serve } from './serve.mjs';
import { gdtf, ma2, mvr, qxw, zip } from './patchfiles.mjs';
import {
  switches, row, rigShown, calculatorShown, openRig, settled, paste, openFile, takeMessage, readRig, readProblems, announced, setBank, chooseOrder,
} from './rigpage.mjs';

const CSV_RIG = 'Fixture,Name,Universe,DMX,Footprint\n101,Spot,1,1,16\n102,Spot,,2/101,16\n103,Wash,,2:117,8\n104,Par,,1125,1\n105,Par,3,102,1\n106,Blinder,,0,4\n';
const CSV_RIG_ROWS = [
  row('101', 'Spot', 1, 1, 16), row('102', 'Spot', 2, 101, 16), row('103', 'Wash', 2, 117, 8),
  row('104', 'Par', 3, 101, 1), row('105', 'Par', 3, 102, 1),
];

const MVR_TYPES = {
  'Testwerk@Spot.gdtf': gdtf('Spot', { Standard: ['1', '2,3', '', '4'], Extended: ['1,2', '3', '24'] }),
  'Testwerk@Wash.gdtf': gdtf('Wash', { '8ch': ['1', '2', '3', '4', '5', '6', '7', '8'] }),
};
const MVR_FIXTURES = [
  { name: 'Spot 1', id: '1', gdtfFile: 'Testwerk@Spot', mode: 'Standard', address: '1' },
  { name: 'Spot 2', id: '2', gdtfFile: 'Testwerk@Spot.gdtf', mode: 'Extended', address: '1.5', in: 'group' },
  { name: 'Wash 1', id: '11', gdtfFile: 'Testwerk@Wash', mode: '8ch', address: '1025', in: 'truss' },
  { name: 'Wash 2', id: '12', gdtfFile: 'Testwerk@Wash', mode: '8ch', address: '0', in: 'truss' },
  { name: 'Wash 3', id: '13', gdtfFile: 'Testwerk@Wash', mode: '8ch' },
  { name: 'Strobe', id: '20', gdtfFile: 'Testwerk@Strobe', mode: '1ch', address: '2.400' },
];

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
const PDF = Buffer.from('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj <<>> endobj\n', 'latin1');
const BOMB = zip([{ name: 'GeneralSceneDescription.xml', data: Buffer.alloc(70 * 1024 * 1024, 0x20) }]);

// What cannot be read, and what the page says of it (in English).
const BAD = [
  { name: 'a picture', file: ['photo.png', PNG], message: 'This is not a patch (MVR, QLC+ workspace, grandMA2 XML, USITT ASCII or CSV) (photo.png).' },
  { name: 'a PDF', file: ['plan.pdf', PDF], message: 'This is not a patch (MVR, QLC+ workspace, grandMA2 XML, USITT ASCII or CSV) (plan.pdf).' },
  { name: 'a damaged zip', file: ['rig.mvr', mvr(MVR_FIXTURES, MVR_TYPES).subarray(0, 300)], message: 'The archive is damaged (rig.mvr).' },
  { name: 'a zip that inflates past 64 MiB', file: ['bomb.mvr', BOMB], message: 'The archive unpacks to more than 64 MiB (bomb.mvr).' },
  { name: 'an MVR without its scene', file: ['empty.mvr', mvr([], MVR_TYPES, { scene: false })],
    message: 'The MVR file has no scene (GeneralSceneDescription.xml) (empty.mvr).' },
  { name: 'XML that is not well-formed', file: ['broken.qxw', '<?xml version="1.0"?>\n<Workspace>\n <Engine>\n  <Fixture>\n </Engine>\n</Workspace>\n'],
    message: 'The XML is not well-formed (broken.qxw, line 5).' },
  { name: 'XML with entities', paste: '<?xml version="1.0"?>\n<!DOCTYPE Workspace [\n <!ENTITY a "aaaaaaaaaa">\n <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">\n]>\n<Workspace><Engine>&b;</Engine></Workspace>\n',
    message: 'The XML declares entities, which a patch never needs.' },
  { name: 'an XML document that is no workspace', file: ['page.svg', '<svg xmlns="http://www.w3.org/2000/svg"/>'],
    message: 'This is not a patch (MVR, QLC+ workspace, grandMA2 XML, USITT ASCII or CSV) (page.svg).' },
  { name: 'a CSV without an address column', paste: 'ID,Name,Channels\n1,Spot,16\n',
    message: 'No address column (Address, DMX, Start, Adresse ...) in the header row (line 1).' },
  { name: 'a row whose address is not a number', paste: 'ID,Address\n1,1\n2,two\n3,3\n', message: 'An address that is not one (line 3).' },
  { name: 'an address past its universe in a workspace', file: ['far.qxw', qxw([{ id: 0, name: 'Far', universe: 0, address: 600, channels: 1 }])],
    message: 'An address that is not one (far.qxw, fixture “Far”).' },
  { name: '100,000 rows', rows: 100000, message: 'More than 10,240 fixtures (many.csv).' },
  { name: 'a USITT patch line that is no record', paste: 'Ident 3:0\nPATCH 1 7<47\n', message: 'A line that is no record of the patch (line 2).' },
  { name: 'a USITT address that is not a number', paste: 'Ident 3:0\n$Patch 1 1 x 0 1\n', message: 'An address that is not one (line 2).' },
  { name: 'a USITT channel whose personality is missing', paste: 'Ident 3:0\n$Personality 2\n$Patch 1 9 1 0 1\n',
    message: 'A channel whose personality is missing (line 3).' },
  { name: 'a grandMA2 fixture without its type', file: ['layers.xml', ma2([{ name: 'L', fixtures: [{ name: 'X', fixtureId: 1, subs: [{ address: 1 }] }] }])],
    message: 'A fixture without its fixture type (layers.xml, fixture “X”).' },
  { name: 'a grandMA2 address that is not a number', file: ['layers.xml', ma2([{ name: 'L', fixtures: [{ name: 'Y', fixtureId: 1, type: [1, 'T'], subs: [{ address: '1.5' }] }] }])],
    message: 'An address that is not one (layers.xml, fixture “Y”).' },
  { name: 'a 50 MB file', megabytes: 50, message: 'The file is larger than 16 MiB (big.csv).' },
];

for (const engine of ENGINES) {
  describe(engine, () => {
    let site;
    let page;
    before(async () => {
      site = await openSite(engine);
      page = site.page;
      await page.tap('#Button2'); // English
      await openRig(page);
    });
    after(() => site?.stop());

    test('a rig from CSV: every column and address form, each fixture\'s switches, the unpatched apart', async () => {
      await paste(page, CSV_RIG);
      assert.equal(await announced(page), '6 fixtures read, 0 problems.');
      assert.deepEqual(await readRig(page), CSV_RIG_ROWS);
      assert.deepEqual(await page.evaluate(() => document.getElementById('NotPatched').textContent), '106 Blinder');
      // A file as a German spreadsheet saves it: semicolons, a byte order mark, CRLF.
      await openFile(page, 'Rig.csv', '\ufeffNr;Typ;Universum;Adresse;Kanäle\r\n1;Spot;3;12;16\r\n2;Wash;3;28;8\r\n');
      assert.deepEqual(await readRig(page), [row('1', '', 3, 12, 16), row('2', '', 3, 28, 8)]);
    });

    test('a rig from QLC+ workspaces, with and without the namespace', async () => {
      const fixtures = [
        { id: 0, name: 'Dimmer 1', model: 'Dimmer', universe: 0, address: 0, channels: 6 },
        { id: 1, name: 'Moving Head', manufacturer: 'Testwerk', model: 'MH 1', universe: 1, address: 99, channels: 14 },
        { id: 2, name: 'Last', universe: 0, address: 511, channels: 1 },
      ];
      const expected = [row('0', 'Dimmer 1', 1, 1, 6), row('2', 'Last', 1, 512, 1), row('1', 'Moving Head', 2, 100, 14)];
      for (const namespace of [true, false]) {
        await openFile(page, 'show.qxw', qxw(fixtures, { namespace }));
        assert.deepEqual(await readRig(page), expected, `namespace: ${namespace}`);
      }
    });

    test('a rig from grandMA2\'s XML: fixture and channel IDs apart, by layer and x, virtual channels confirmed per type', async () => {
      await openFile(page, 'layers.xml', ma2([
        { name: 'Truss 1', fixtures: [
          { name: 'Spot 1', fixtureId: 1, type: [3, 'Mac 250+ Mode 2'], subs: [{ address: 1, channels: 14, x: 2 }] },
          { name: 'Spot 2', fixtureId: 2, type: [3, 'Mac 250+ Mode 2'], subs: [{ address: 15, channels: 14, x: -2 }] },
        ] },
        { name: 'Floor', fixtures: [
          // Three DMX channels each, and the console's virtual dimmer listed with them.
          { name: 'LED 1', channelId: 1, type: [4, 'RGB'], subs: [{ address: 513, channels: 4 }] },
          { name: 'LED 2', channelId: 2, type: [4, 'RGB'], subs: [{ address: 516, channels: 4 }] },
          // Its first patched instance gives its address.
          { name: 'Ring', fixtureId: 5, type: [5, 'Ring'], subs: [{ channels: 1 }, { address: 1030, channels: 2 }, { address: 1040, channels: 2 }] },
          { name: 'Spare', fixtureId: 6, type: [4, 'RGB'], subs: [{ address: 0, channels: 4 }] },
          // Fixture 1 and channel 1 are two fixtures, not one ID twice.
          { name: 'Fog', fixtureId: 7, channelId: 1, type: [6, 'Fog'], subs: [{ address: 600, channels: 1 }] },
        ] },
      ]));
      const unknown = (id, name, universe, address, position) => [id, name, universe, address, '?', switches(address), false, position];
      assert.deepEqual(await readRig(page), [
        unknown('2', 'Spot 2', 1, 15, 'Truss 1'), unknown('1', 'Spot 1', 1, 1, 'Truss 1'),
        // One channel listed is one channel: the console adds no virtual one to it.
        unknown('5', 'Ring', 3, 6, 'Floor'), [...row('7', 'Fog', 2, 88, 1), 'Floor'],
        unknown('Ch 1', 'LED 1', 2, 1, 'Floor'), unknown('Ch 2', 'LED 2', 2, 4, 'Floor'),
      ]);
      assert.deepEqual(await page.evaluate(() => document.getElementById('NotPatched').textContent), '6 Spare');
      // No overlap made of the listed channels: each count is the technician's to confirm.
      const problems = await readProblems(page);
      assert.ok(problems.every((problem) => problem.endsWith('channel count not known')), problems.join('\n'));
      assert.equal(problems.length, 6); // Spare's too, not patched
      const offered = (type) => page.evaluate((type) => {
        const set = [...document.querySelectorAll('#BankList fieldset')].find((field) => field.querySelector('legend').textContent === type);
        return { label: set.querySelector('input.channels').parentElement.textContent, value: set.querySelector('input.channels').value,
          listed: set.querySelector('.listed')?.textContent ?? null, take: set.querySelector('button.take')?.textContent ?? null };
      }, type);
      // Said as what the console lists, not as a count that looks filled in.
      assert.deepEqual(await offered('RGB'), { label: 'Channels of RGB', value: '', listed: 'the console lists 4', take: 'Take 4' });
      assert.deepEqual(await offered('Fog'), { label: 'Channels of Fog', value: '1', listed: null, take: null });
      const setCount = (type, value) => page.evaluate((type, value) => {
        const set = [...document.querySelectorAll('#BankList fieldset')].find((field) => field.querySelector('legend').textContent === type);
        const count = set.querySelector('input.channels');
        count.value = value;
        count.dispatchEvent(new Event('change'));
      }, type, value);
      await setCount('RGB', '3');
      await page.waitFor(() => document.querySelectorAll('#Problems li').length === 3);
      assert.deepEqual((await readRig(page)).slice(4).map((fixture) => fixture[4]), ['3 (1–3)', '3 (4–6)']);
      // The console's count taken with one tap; a count given once changed again.
      await page.evaluate(() => [...document.querySelectorAll('#BankList fieldset')]
        .find((field) => field.querySelector('legend').textContent === 'Ring').querySelector('button.take').click());
      await page.waitFor(() => document.querySelectorAll('#Problems li').length === 2);
      assert.equal((await readRig(page))[2][4], '5 (6–10)');
      await setCount('RGB', '2');
      await page.waitFor(() => document.querySelector('#RigTable tbody tr:nth-child(5) td:nth-child(5)').textContent === '2 (1–2)');
    });

    test('the file picker offers every kind of patch the readers take', async () => {
      const accepted = (await page.evaluate(() => document.getElementById('PatchFile').accept)).split(',');
      for (const kind of ['.mvr', '.qxw', '.xml', '.asc', '.csv', '.txt']) assert.ok(accepted.includes(kind), kind);
    });

    test('a rig from USITT ASCII: Eos\' own patch with personalities and parts, a conventional patch, Latin-1', async () => {
      const show = [
        'Ident 3:0', 'Manufacturer ETC', 'Console Eos', '! a comment line', 'Clear Patch',
        'PATCH 1 7<47@HFF 8<61@HFF 200<171@HFF 200<172@100%', '',
        '$Personality 12', '  $$Manuf Martin', '  $$Model MAC Aura', '  $$Footprint 14',
        '$Patch 101 12 1025 0 1', '  Text SR wash', '  $$Position 1.5 2 6',
        '$Patch 101 12 1039 0 2 ! a cell of 101, not a fixture',
        '$Patch 102 12 0 0 1', '$Patch 103,12,1053,0,1', '  Text B\u00fchne', '  $$UText W\u00e4sche',
        'ENDDATA', '$Patch 999 12 1 0 1',
      ].join('\r\n');
      await openFile(page, 'show.asc', Buffer.from(show, 'latin1'));
      assert.deepEqual(await readRig(page), [
        row('7', 'Dimmer 47', 1, 47, 1), row('8', 'Dimmer 61', 1, 61, 1),
        row('200', 'Dimmer 171', 1, 171, 1), row('200 (2)', 'Dimmer 172', 1, 172, 1),
        row('101', 'SR wash', 3, 1, 14), row('103', 'Wäsche', 3, 29, 14),
      ]);
      assert.deepEqual(await page.evaluate(() => document.getElementById('NotPatched').textContent), '102 Martin MAC Aura');
      assert.deepEqual(await readProblems(page), ['None.']);
    });

    test('a rig from an MVR file: nested fixtures, channel counts from their GDTF modes, a missing type asked for', async () => {
      await openFile(page, 'Show.mvr', mvr(MVR_FIXTURES, MVR_TYPES));
      // By position, as the scene gives positions: the layer, then the group, then the truss in it.
      assert.equal(await page.evaluate(() => document.getElementById('RigOrder').value), 'position');
      assert.deepEqual(await readRig(page), [
        [...row('1', 'Spot 1', 1, 1, 4), 'Stage'], // the virtual channel and the second break do not count
        ['20', 'Strobe', 2, 400, '?', switches(400), false, 'Stage'], // its GDTF file is missing
        [...row('2', 'Spot 2', 1, 5, 24), 'Stage / Front'],
        [...row('11', 'Wash 1', 3, 1, 8), 'Stage / Front / Truss 1'],
      ]);
      // The walk goes the same way, and says where each fixture hangs.
      await page.tap('#WalkOpen');
      const walked = [];
      for (let step = 0; step < 4; ++step) {
        walked.push(await page.evaluate(() => `${document.getElementById('WalkFixture').textContent}: ${document.getElementById('WalkPlace').textContent}`));
        if (step < 3) {
          await page.tap('#WalkNext');
          await page.waitFor((before) => document.getElementById('WalkFixture').textContent !== before, walked.at(-1).split(':')[0]);
        }
      }
      assert.deepEqual(walked, ['1 Spot 1: Stage — Universe 1 · Address 1', '20 Strobe: Stage — Universe 2 · Address 400',
        '2 Spot 2: Stage / Front — Universe 1 · Address 5', '11 Wash 1: Stage / Front / Truss 1 — Universe 3 · Address 1']);
      await page.tap('#WalkClose');
      await chooseOrder(page, 'address');
      assert.deepEqual((await readRig(page)).map(([id]) => id), ['1', '2', '20', '11']);
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#NotPatched li')].map((item) => item.textContent)),
        ['13 Wash 3', '12 Wash 2']);
      assert.deepEqual(await readProblems(page), ['20 Strobe: channel count not known']);
      // Its count, given once for its type.
      await page.evaluate(() => {
        const set = [...document.querySelectorAll('#BankList fieldset')].find((field) => field.querySelector('legend').textContent === 'Testwerk@Strobe');
        const count = set.querySelector('input.channels');
        count.value = '12';
        count.dispatchEvent(new Event('change'));
      });
      await page.waitFor(() => document.querySelector('#RigTable tbody tr:nth-child(3) td:nth-child(5)').textContent !== '?');
      assert.deepEqual((await readRig(page))[2], [...row('20', 'Strobe', 2, 400, 12), 'Stage']);
      assert.deepEqual(await readProblems(page), ['None.']);
    });

    test('problems are shown on their fixtures and listed, and the rig still opens', async () => {
      await paste(page, 'ID,Name,Universe,Address,Channels\n1,Spot,1,1,16\n2,Wash,1,10,8\n3,Par,1,510,4\n1,Dup,2,1,1\n5,Nine,2,512,1\n');
      const problems = ['2 Wash and 1 Spot share channels in universe 1', '3 Par runs past channel 512 (to 513)', '1 Dup has the same ID as 1 Spot'];
      assert.deepEqual(await readProblems(page), problems);
      assert.equal(await announced(page), `5 fixtures read, 3 problems. ${problems.join(' ')}`);
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#RigTable tr.has-problem')]
        .map((tr) => [tr.cells[0].textContent, [...tr.cells[1].querySelectorAll('.problem')].length])),
      [['1', 2], ['2', 1], ['3', 1], ['1', 1]]);
      // 512 on nine switches cannot be set.
      await setBank(page, 'Nine', { nine: true });
      await page.waitFor(() => document.querySelectorAll('#Problems li').length === 4);
      assert.deepEqual((await readProblems(page)).at(-1), 'The switches of 5 Nine cannot set address 512');
      assert.equal((await readRig(page)).at(-1)[5], '—');
    });

    test('each type\'s switch bank: nine and a function, address − 1, ON down; kept for the next rig', async () => {
      await setBank(page, 'Nine', { nine: false }); // as it was
      await paste(page, 'ID,Name,Address,Channels\n1,Par,101,1\n2,Spot,101,1\n');
      await setBank(page, 'Par', { nine: true, lessOne: true, down: true });
      await page.waitFor(() => document.querySelector('#RigTable tbody td:nth-child(6)').textContent === 'S3 S6 S7');
      assert.deepEqual((await readRig(page)).map((fixture) => fixture[5]), ['S3 S6 S7', 'S1 S3 S6 S7']);
      // The walk draws ON below, and the function switch as such.
      await page.tap('#WalkOpen');
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#Walk .switches tbody tr')]
        .map((tr) => [tr.className, [...tr.cells].map((cell) => cell.textContent).join(',')])), [
        ['off', 'OFF,OFF,,OFF,OFF,,,OFF,OFF,F'],
        ['on', ',,ON,,,ON,ON,,,F'],
      ]);
      await page.tap('#WalkClose');
      // The next rig, and the page opened again, know the bank.
      await paste(page, 'ID,Name,Address,Channels\n7,Par,1,1\n');
      assert.equal((await readRig(page))[0][5], '');
      await page.reload();
      await page.waitFor(rigShown);
      assert.equal((await readRig(page))[0][5], '');
      await page.evaluate(() => document.getElementById('Button2').click()); // English again
      await setBank(page, 'Par', {});
    });

    test('the walk: one fixture at a time, said in one announcement; set, previous, next, jump by ID, only those not set', async () => {
      await paste(page, 'ID,Name,Universe,Address,Channels\n12,Spot 101,3,1,16\n13,Spot 102,3,17,16\n14,Wash,3,33,8\n');
      await page.tap('#WalkOpen');
      const walk = () => page.evaluate(() => ({
        fixture: document.getElementById('WalkFixture').textContent,
        count: document.getElementById('WalkCount').textContent,
        set: document.getElementById('WalkSet').checked,
        said: document.getElementById('RigAnnouncer').textContent,
      }));
      assert.deepEqual(await walk(), { fixture: '12 Spot 101', count: '0 of 3 set', set: false,
        said: 'Fixture 1 of 3: 12 Spot 101, universe 3, address 1: S1 ON, all others OFF' });
      await page.tap('#WalkNext');
      assert.equal((await walk()).said, 'Fixture 2 of 3: 13 Spot 102, universe 3, address 17: S1 S5 ON, all others OFF');
      await page.tap('#WalkSet');
      await page.waitFor(() => document.getElementById('WalkCount').textContent === '1 of 3 set');
      await page.tap('#WalkPrevious');
      assert.equal((await walk()).fixture, '12 Spot 101');
      await page.tap('#WalkOnlyUnset');
      await page.tap('#WalkNext'); // past 13, which is set
      assert.equal((await walk()).fixture, '14 Wash');
      await page.evaluate(() => {
        const jump = document.getElementById('WalkJump');
        jump.focus();
        jump.value = '13';
      });
      await page.press('Enter');
      assert.deepEqual(await walk(), { fixture: '13 Spot 102', count: '1 of 3 set', set: true,
        said: 'Fixture 2 of 3: 13 Spot 102, universe 3, address 17: S1 S5 ON, all others OFF' });
      await page.tap('#WalkClose');
      assert.deepEqual((await readRig(page)).map((fixture) => fixture[6]), [false, true, false]);
    });

    test('a new patch over a rig with ticks asks first; kept, the rig stays as it was', async () => {
      const before = await readRig(page);
      assert.ok(before.some((fixture) => fixture[6]));
      await paste(page, CSV_RIG, { replace: false });
      assert.deepEqual(await readRig(page), before);
      await paste(page, CSV_RIG);
      assert.deepEqual(await readRig(page), CSV_RIG_ROWS);
    });

    test('fixtures added by hand take the next free channels, crossing into the next universe', async () => {
      await paste(page, 'ID,Name,Universe,Address,Channels\n1,Spot,1,1,16\n2,Spot,1,40,10\n');
      await page.evaluate(() => {
        document.querySelector('#AddFixtures').closest('details').open = true;
        const set = (id, value) => { document.getElementById(id).value = value; };
        set('AddName', 'Bar'); set('AddCount', '4'); set('AddChannels', '8');
        set('AddUniverse', '1'); set('AddAddress', '17'); set('AddGap', '0');
        document.getElementById('RigAnnouncer').textContent = '';
      });
      await page.tap('#AddFixtures button');
      await settled(page);
      const rows = (await readRig(page)).map((fixture) => `${fixture[0]} ${fixture[1]} ${fixture[2]}.${fixture[3]}`);
      assert.deepEqual(rows, ['1 Spot 1.1', '3 Bar 1 1.17', '4 Bar 2 1.25', '2 Spot 1.40', '5 Bar 3 1.50', '6 Bar 4 1.58']);
      await page.evaluate(() => {
        document.getElementById('AddCount').value = '2';
        document.getElementById('AddChannels').value = '500';
      });
      await page.tap('#AddFixtures button');
      await page.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 8);
      assert.deepEqual((await readRig(page)).slice(-2).map((fixture) => `${fixture[2]}.${fixture[3]}`), ['2.1', '3.1']);
      await page.evaluate(() => { document.querySelector('#AddFixtures').closest('details').open = false; });
    });

    test('bad input: a message that says what and where, and the rig unchanged', async () => {
      await paste(page, CSV_RIG);
      for (const bad of BAD) {
        if (bad.file) await openFile(page, ...bad.file);
        else if (bad.paste) await paste(page, bad.paste);
        else {
          // Made in the page: too large to hand over.
          await page.evaluate(({ rows, megabytes }) => {
            document.getElementById('RigAnnouncer').textContent = '';
            const transfer = new DataTransfer();
            transfer.items.add(rows
              ? new File([`ID,Address\n${Array.from({ length: rows }, (_, i) => `${i},${(i % 512) + 1}`).join('\n')}`], 'many.csv')
              : new File([new Uint8Array(megabytes * 1e6).fill(0x31)], 'big.csv'));
            const input = document.getElementById('PatchFile');
            input.files = transfer.files;
            input.dispatchEvent(new Event('change'));
          }, bad);
          await settled(page);
        }
        assert.equal(await takeMessage(page), bad.message, bad.name);
        assert.deepEqual(await readRig(page), CSV_RIG_ROWS, bad.name);
      }
    });

    test('a long rig builds its rows as they come near the screen, and says its whole size', async () => {
      await paste(page, `ID,Name,Address,Channels\n${Array.from({ length: 250 }, (_, i) => `${i + 1},Par ${i + 1},${i + 1},1`).join('\n')}`);
      const rows = () => page.evaluate(() => [document.querySelectorAll('#RigTable tbody tr').length,
        document.getElementById('RigTable').getAttribute('aria-rowcount'),
        document.querySelector('#RigTable tbody tr:last-child').getAttribute('aria-rowindex')]);
      assert.deepEqual(await rows(), [100, '251', '101']);
      await page.evaluate(() => document.querySelector('#RigTable tbody tr:last-child').scrollIntoView());
      await page.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 200);
      await page.evaluate(() => document.querySelector('#RigTable tbody tr:last-child').scrollIntoView());
      await page.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 250);
      assert.deepEqual(await rows(), [250, '251', '251']);
      await page.evaluate(() => scrollTo(0, 0));
    });

    test('names are shown as text, never as markup', async () => {
      await paste(page, 'ID,Name,Address\n1,"<img src=x onerror=""window.hacked=1"">",1\n');
      assert.equal((await readRig(page))[0][1], '<img src=x onerror="window.hacked=1">');
      assert.deepEqual(await page.evaluate(() => [document.querySelectorAll('#Rig img').length, window.hacked ?? null]), [0, null]);
    });

    test('axe-core finds nothing in the rig, its problems and the walk', async () => {
      await paste(page, 'ID,Name,Universe,Address,Channels\n1,Spot,1,1,16\n2,Wash,1,10,8\n');
      const violations = () => axeViolations(page);
      await page.evaluate(() => { for (const details of document.querySelectorAll('#Rig details')) details.open = true; });
      assert.deepEqual(await violations(), [], 'the list');
      await page.tap('#WalkOpen');
      assert.deepEqual(await violations(), [], 'the walk');
      await page.tap('#WalkClose');
    });

    test('every text follows the language buttons', async () => {
      const LANGUAGES = [
        ['#Button3', 'Rig', 'Rechner', ['ID', 'Name', 'Universum', 'Adresse', 'Kanäle', 'Einstellung', 'Gesetzt', 'Position'], 'Probleme'],
        ['#Button4', 'Parc', 'Calculateur', ['ID', 'Nom', 'Univers', 'Adresse', 'Canaux', 'Réglage', 'Réglé', 'Position'], 'Problèmes'],
        ['#Button2', 'Rig', 'Calculator', ['ID', 'Name', 'Universe', 'Address', 'Channels', 'Setting', 'Set', 'Position'], 'Problems'],
      ];
      for (const [button, rig, calculator, headers, problems] of LANGUAGES) {
        await page.tap('#RigBack');
        await page.waitFor(calculatorShown);
        await page.tap(button);
        assert.equal(await page.evaluate(() => document.getElementById('RigButton').textContent), rig);
        await openRig(page);
        assert.deepEqual(await page.evaluate(() => ({
          title: document.getElementById('RigTitle').textContent,
          back: document.getElementById('RigBack').textContent,
          table: document.getElementById('RigTable').getAttribute('aria-label'),
          headers: [...document.querySelectorAll('#RigTable th')].map((th) => th.textContent),
          problems: document.getElementById('ProblemsTitle').textContent,
        })), { title: rig, back: calculator, table: rig, headers, problems }, button);
      }
    });

    test('the calculator and back, by button and by the browser\'s back', async () => {
      await page.tap('#RigBack');
      await page.waitFor(calculatorShown);
      await openRig(page);
      await page.evaluate(() => history.back());
      await page.waitFor(calculatorShown);
      await page.evaluate(() => history.forward());
      await page.waitFor(rigShown);
    });
  });

  test(`${engine}: the rig works with no network after one visit that never opened it, and keeps its ticks`, async () => {
    const site = await openSite(engine);
    try {
      const { page } = site;
      await page.waitFor(async () => (await navigator.serviceWorker.ready).active?.state === 'activated');
      await site.server.close();
      await page.reload();
      await page.waitFor(() => !document.getElementById('Edit2').readOnly);
      await openRig(page);
      await paste(page, CSV_RIG);
      await page.evaluate(() => document.querySelectorAll('#RigTable tbody input')[1].click());
      await page.waitFor(() => document.getElementById('RigSummary').textContent.endsWith(' 1 gesetzt'));
      await page.reload();
      await page.waitFor(rigShown);
      await page.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 5);
      assert.deepEqual((await readRig(page)).map((fixture) => fixture[6]), [false, true, false, false, false]);
    } finally {
      await site.stop();
    }
  });

  // WebKitGTK's driver runs one window on a profile of its own.
  if (engine === 'webkit') continue;

  // Chromium's touch screen, through its DevTools protocol.
  if (engine === 'chromium') {
    test(`${engine}: a swipe sideways on the fixture is the next or previous one`, async () => {
      const site = await openSite(engine);
      try {
        const { page } = site;
        await openRig(page);
        await paste(page, CSV_RIG);
        await page.tap('#WalkOpen');
        const card = await page.evaluate(() => {
          const box = document.querySelector('#Walk .card').getBoundingClientRect();
          return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        });
        const swipe = async (dx) => {
          const { touchscreen } = page.raw;
          await touchscreen.touchStart(card.x, card.y);
          for (let step = 1; step <= 5; ++step) await touchscreen.touchMove(card.x + (dx * step) / 5, card.y + step);
          await touchscreen.touchEnd();
        };
        const shown = () => page.evaluate(() => document.getElementById('WalkFixture').textContent);
        assert.equal(await shown(), '101 Spot');
        await swipe(-120);
        assert.equal(await shown(), '102 Spot');
        await swipe(-120);
        await swipe(120);
        assert.equal(await shown(), '102 Spot');
        await swipe(-30); // too short to be a swipe
        assert.equal(await shown(), '102 Spot');
      } finally {
        await site.stop();
      }
    });
  }

  test(`${engine}: ticks and the language chosen kept when the browser is killed right after, and started again`, async () => {
    const profile = await mkdtemp(join(tmpdir(), `dipswitch-${engine}-kept-`));
    const server = await serve(SITE);
    let page = await openPage(engine, { profile });
    try {
      await page.goto(`${server.url}#rig`);
      await page.waitFor(rigShown);
      await paste(page, CSV_RIG);
      await page.evaluate(() => document.querySelectorAll('#RigTable tbody input')[2].click());
      await page.waitFor(() => document.getElementById('RigSummary').textContent.endsWith(' 1 gesetzt'));
      await page.evaluate(() => document.querySelector('#Rig .languages button[lang=fr]').click());
      await page.waitFor(() => document.documentElement.lang === 'fr');
      await page.kill();
      page = await openPage(engine, { profile });
      await page.goto(`${server.url}#rig`);
      await page.waitFor(rigShown);
      await page.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 5);
      assert.deepEqual((await readRig(page)).map((fixture) => fixture[6]), [false, false, true, false, false]);
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
    } finally {
      await page.close();
      await server.close();
      await rm(profile, { recursive: true, force: true });
    }
  });

  test(`${engine}: two tabs never undo each other's ticks`, async () => {
    const site = await openSite(engine);
    try {
      const { page } = site;
      await openRig(page);
      await paste(page, CSV_RIG);
      const other = await page.newTab(`${site.server.url}#rig`);
      await other.waitForFunction(() => document.querySelectorAll('#RigTable tbody tr').length === 5);
      const tickIn = (tab, index) => tab.evaluate((index) => document.querySelectorAll('#RigTable tbody input')[index].click(), index);
      await Promise.all([tickIn(page, 0), tickIn(other, 3)]);
      const both = () => [...document.querySelectorAll('#RigTable tbody input')].map((box) => box.checked).join();
      const expected = 'true,false,false,true,false';
      await page.waitFor((expected) => [...document.querySelectorAll('#RigTable tbody input')].map((box) => box.checked).join() === expected, expected);
      await other.waitForFunction((expected) => [...document.querySelectorAll('#RigTable tbody input')].map((box) => box.checked).join() === expected, {}, expected);
      // Reloaded behind the other tab, which paints nothing and so does not
      // end the change over from the calculator: the rig listed is enough.
      await page.reload();
      await page.waitFor(() => !document.getElementById('Rig')?.hidden && document.querySelectorAll('#RigTable tbody tr').length === 5);
      assert.equal(await page.evaluate(both), expected);
    } finally {
      await site.stop();
    }
  });
}
