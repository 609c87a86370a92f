// Any rig the page can hold goes out as CSV and as a link and comes back the
// same: its fixtures with their types, places and channels, its ticks and
// its types' settings (switch banks, dials, displays), and every fixture's
// switches, dials or display as a model of its setting reads them. Rigs made by fast-check, held against the model they came
// from, in each engine. And the rules' memory: a rig that makes it grow is
// read, kept and opened again after a reload.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { ENGINES } from './engines.mjs';
import { openSite } from './site.mjs';
import { settingShownByModel } from './bankmodel.mjs';
import { catchDownloads, openFile, openRig, paste, rigShown, settled, sharedLink, takeDownload, tapTool } from './rigpage.mjs';

// Types whose names end in a number, as "Mac 250" and "Mac 700": a CSV
// without its types once took both for one type "Mac".
const TYPES = ['Mac 250', 'Mac 700', 'Par', 'Dim 4'];
const BANKS = ['S1-S10', 'S1-S9 ON down', 'S1-S10 address-1', 'S1-S10 reversed', 'S4-S10 reversed address-1 step 4', 'S2-S9 ON down',
  'dials 3', 'dials 3 address-1', 'dials hex 2', 'dials hex 2 address-1', 'dials hex 3', 'display 000', 'display A000', 'display d0000', 'display d.000'];
// Texts of every kind a patch brings: separators, quotes, formulas, line
// breaks, blanks around them, letters of any script.
const text = fc.array(fc.constantFrom('a', 'Z', '7', ' ', ',', ';', '"', "'", '=', '+', '-', '@', '\t', '\n', 'ü', 'Ω', '中', '·'),
  { minLength: 1, maxLength: 8 }).map((chars) => chars.join(''));
const fixture = fc.record({
  id: fc.oneof(fc.integer({ min: 1, max: 9999 }).map(String), text),
  name: text,
  type: fc.constantFrom(...TYPES),
  at: fc.option(fc.record({ universe: fc.integer({ min: 1, max: 65535 }), address: fc.integer({ min: 1, max: 512 }) }), { freq: 5 }),
  channels: fc.integer({ min: 0, max: 512 }),
  position: fc.option(text),
  unit: fc.option(fc.oneof(fc.integer({ min: 1, max: 99 }).map(String), text)),
  x: fc.option(fc.oneof(fc.integer({ min: -20000, max: 20000 }), fc.double({ min: -1e6, max: 1e6, noNaN: true }))),
  set: fc.boolean(),
}, { requiredKeys: ['id', 'name', 'type', 'at', 'channels', 'position', 'unit', 'x', 'set'] });
const rigOf = fc.record({
  fixtures: fc.array(fixture, { minLength: 1, maxLength: 10 }),
  banks: fc.tuple(...TYPES.map(() => fc.constantFrom(...BANKS))),
});

// The model's rig as the rig's own CSV writes it (docs/formats.md): every
// field quoted as RFC 4180 does, one that a spreadsheet would take for a
// formula after an apostrophe.
const field = (value) => `"${String(value).replace(/^(?='*[=+\-@\t\r])/, "'").replaceAll('"', '""')}"`;
function csvOf({ fixtures, banks }) {
  const rows = fixtures.map((f) => [f.id, f.name, f.type, f.at?.universe ?? '', f.at?.address ?? '', f.channels || '',
    f.position ?? '', f.unit ?? '', f.x ?? '', banks[TYPES.indexOf(f.type)], '', f.at && f.set ? 'yes' : ''].map(field).join(','));
  return `ID,Name,Type,Universe,Address,Channels,Position,Unit Number,X,Setting,Set to,Set\r\n${rows.join('\r\n')}\r\n`;
}
// Each fixture as the model says the page must hold it, in an order of
// their own (a rig handed on lists its fixtures in its order), with the
// setting of its type and what it is set to.
function expected({ fixtures, banks }) {
  return fixtures.map((f) => {
    const bank = banks[TYPES.indexOf(f.type)];
    const switches = f.at ? settingShownByModel(bank, f.at.address) : null;
    return JSON.stringify([f.id, f.name, f.type, f.at?.universe ?? 0, f.at?.address ?? 0, f.channels, f.position ?? null,
      f.unit ?? null, f.x ?? null, bank, Boolean(f.at && f.set), switches]);
  }).sort();
}
// The same of the rig the page holds: what its store keeps, and the
// setting its list shows (out of sight, beside its drawing).
async function held(page) {
  const { fixtures, ticks, banks, switches } = await page.evaluate(async () => {
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('dipswitch-rig');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const get = (store, how, key) => new Promise((resolve, reject) => {
      const request = db.transaction(store).objectStore(store)[how](key);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const rig = await get('rig', 'get', 'current');
    const bankTypes = await get('banks', 'getAllKeys');
    const bankFlags = await get('banks', 'getAll');
    db.close();
    const rows = [...document.querySelectorAll('#RigTable tbody tr')]
      .map((tr) => [Number(tr.dataset.fixture), tr.cells[5].querySelector('svg') ? tr.cells[5].querySelector('.unseen').textContent : null]);
    return {
      fixtures: rig.fixtures,
      // What the crew's log on the device says, as the list shows it.
      ticks: [...document.querySelectorAll('#RigTable tbody input[type=checkbox]')].filter((box) => box.checked).map((box) => Number(box.dataset.fixture)),
      banks: bankTypes.map((type, i) => [type, bankFlags[i]]),
      switches: rows,
    };
  });
  return { fixtures, ticks: new Set(ticks), flags: new Map(banks), shown: new Map(switches) };
}

// The rig handed on by its link and opened again on the device, over
// another rig so that the link's is the one kept.
async function handedOnByLink(page) {
  const link = await sharedLink(page);
  await paste(page, 'ID,Address\r\n1,1\r\n');
  await page.evaluate(() => { document.getElementById('RigAnnouncer').textContent = ''; });
  await page.goto(link);
  await page.waitFor(rigShown);
  await page.waitFor(() => document.querySelector('dialog.ask[open]'));
  await page.tap('dialog.ask button[value=yes]');
  await page.waitFor(() => document.getElementById('RigAnnouncer').textContent !== '');
}

for (const engine of ENGINES) {
  describe(engine, () => {
    let site;
    let page;
    before(async () => {
      site = await openSite(engine);
      ({ page } = site);
      await page.tap('#Button2');
      await openRig(page);
    });
    after(async () => site?.stop());

    test('any rig goes out as CSV and as a link, and comes back the same, settings included', async () => {
      // Each setting's flags by the page's own reading of its text, once.
      await paste(page, `ID,Name,Type,Address,Setting\r\n${BANKS.map((bank, i) => `${i},B,Bank ${i},${i + 1},"${bank}"`).join('\r\n')}\r\n`);
      const byFlags = new Map();
      const { fixtures: banked, flags: bankFlags } = await held(page);
      banked.forEach((f, i) => byFlags.set(bankFlags.get(f.type), BANKS[i]));
      const same = async (model, how) => {
        const { fixtures, ticks, flags, shown } = await held(page);
        const got = fixtures.map((f, i) => JSON.stringify([f.id, f.name, f.type, f.universe, f.address, f.channels,
          f.position ?? null, f.unit ?? null, f.x ?? null, byFlags.get(flags.get(f.type)), ticks.has(i),
          f.address ? (shown.has(i) ? shown.get(i) : null) : null])).sort();
        assert.deepEqual(got, expected(model), how);
      };
      await catchDownloads(page);
      let downloads = 0;
      await fc.assert(fc.asyncProperty(rigOf, async (model) => {
        await paste(page, csvOf(model));
        await same(model, 'read from the model\'s CSV');
        await tapTool(page, '#RigCsv');
        const { text: csv } = await takeDownload(page, downloads++);
        await openFile(page, 'rig.csv', Buffer.from(csv));
        if (await page.evaluate(() => !!document.querySelector('dialog.ask[open]'))) {
          await page.tap('dialog.ask button[value=yes]');
          await settled(page);
        }
        await same(model, 'the CSV read back');
        await handedOnByLink(page);
        await same(model, 'the link opened');
      }), { numRuns: 20 });
    });

    test('a rig at the readers\' limits makes a link that opens: a long name, 512 channels, a deep position', async () => {
      const name = `Fixture ${'n'.repeat(600)}`;
      const position = Array.from({ length: 40 }, (_, i) => `Group ${i}`).join(' / ');
      await paste(page, `ID,Name,Universe,Address,Channels,Position\n1,${name},1,1,512,${position}\n2,Par,2,1,1,${position}\n`);
      const before = (await held(page)).fixtures;
      await handedOnByLink(page);
      const strip = (fixtures) => fixtures.map(({ id, name: n, type, universe, address, channels, position: p }) => [id, n, type, universe, address, channels, p]);
      assert.deepEqual(strip((await held(page)).fixtures), strip(before));
    });

    test('a rig that makes the rules\' memory grow is read, kept, and opened again after a reload', async () => {
      // Ten universes of one-channel fixtures with long IDs: more text than
      // the rules' module starts with room for.
      const id = (i) => `${i}-${'x'.repeat(200)}`;
      const rows = Array.from({ length: 10240 }, (_, i) => `${id(i)},Par,${1 + Math.floor(i / 512)},${1 + (i % 512)},1`);
      await paste(page, `ID,Name,Universe,Address,Channels\n${rows.join('\n')}\n`);
      const summary = () => page.evaluate(() => [document.getElementById('RigSummary').textContent.split(' ')[0],
        document.querySelector('#RigTable tbody tr')?.cells[0].textContent]);
      assert.deepEqual(await summary(), ['10240', id(0)]);
      await page.reload();
      await page.waitFor(() => !document.getElementById('Rig')?.hidden && document.querySelector('#RigTable tbody tr'));
      assert.deepEqual(await summary(), ['10240', id(0)]);
    });
  });
}
