// A technician's day with the rig, in each engine on a phone (320 px;
// WebKitGTK 360) and at a laptop's width: the list searched, a fixture gone
// to by its ID, the walk's count, ends and round, types in the list and the
// walk, function switches named as such, fixtures added by hand and where
// they went, the order by position, a CSV whose types disagree on a bank,
// the CSV's word for a switch bank that cannot set an address, the sheet's
// ticks, and the rig's language buttons at its top.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES } from './engines.mjs';
import { openSite } from './site.mjs';
import {
  announced, catchDownloads, chooseOrder, openRig, paste, readRig, setBank, takeDownload, takeMessage, tapTool,
} from './rigpage.mjs';

// 300 fixtures of two types: the list builds a hundred rows at a time.
const LONG_RIG = `ID,Name,Type,Universe,Address,Channels\n${Array.from({ length: 300 }, (_, i) =>
  `${i + 1},${i % 2 ? 'Wash' : 'Spot'} ${i + 1},${i % 2 ? 'Aura XB' : 'Mac 250'},${1 + Math.floor(i / 32)},${1 + (i % 32) * 16},16`).join('\n')}\n`;
const walkText = (page) => page.evaluate(() => ({
  index: document.getElementById('WalkIndex').textContent,
  fixture: document.getElementById('WalkFixture').textContent,
  type: document.getElementById('WalkType').textContent,
  status: document.getElementById('WalkStatus').textContent,
}));
const walkTo = async (page, button, fixture) => {
  await page.tap(button);
  if (fixture) await page.waitFor((fixture) => document.getElementById('WalkFixture').textContent === fixture, fixture);
  else await page.waitFor(() => document.getElementById('WalkStatus').textContent !== '');
};

for (const engine of ENGINES) {
  for (const [width, height] of [[engine === 'webkit' ? 360 : 320, 740], [1280, 800]]) {
    describe(`${engine}, ${width} px`, () => {
      let site;
      let page;
      before(async () => {
        site = await openSite(engine, { width, height });
        ({ page } = site);
        await page.tap('#Button2');
        await openRig(page);
      });
      after(async () => site?.stop());

      test('the language buttons are at the top of the rig, above the job and the list', async () => {
        await paste(page, 'ID,Name,Address\n1,Spot,1\n');
        const [languages, job] = await page.evaluate(() => [document.querySelector('#Rig .languages').getBoundingClientRect().top,
          document.getElementById('Job').getBoundingClientRect().top]);
        assert.ok(languages < job, `languages at ${languages}, the job at ${job}`);
      });

      test('the list is searched by ID, name, type or position, and finds a row not built yet', async () => {
        await paste(page, LONG_RIG);
        const search = async (text) => {
          await page.evaluate((text) => {
            const field = document.getElementById('RigSearch');
            field.value = text;
            field.dispatchEvent(new Event('input'));
          }, text);
          return page.evaluate(() => [document.getElementById('RigSearchResult').textContent,
            [...document.querySelectorAll('#RigTable tbody tr')].map((tr) => tr.cells[0].textContent)]);
        };
        assert.equal(await page.evaluate(() => document.querySelector('label:has(#RigSearch)').textContent), 'Search');
        assert.deepEqual(await search('Wash 300'), ['1 fixture found', ['300']]);
        assert.deepEqual((await search('aura xb'))[0], '150 fixtures found');
        assert.deepEqual(await search(''), ['', Array.from({ length: 100 }, (_, i) => String(i + 1))]);
      });

      test('the type shows in the list and the walk; the walk counts, says its ends and goes round among those not set', async () => {
        await paste(page, 'ID,Name,Type,Address,Channels\n0148,Front 1,Source Four,1,1\n12,Front 2,Source Four,2,1\n13,Fog,Fog,3,1\n');
        assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#RigTable tbody tr .type')].map((span) => span.textContent)),
          ['Source Four', 'Source Four']);
        await page.tap('#WalkOpen');
        await page.waitFor(() => !document.getElementById('Walk').hidden);
        assert.deepEqual(await walkText(page), { index: 'Fixture 1 of 3', fixture: '0148 Front 1', type: 'Type: Source Four', status: '' });
        await walkTo(page, '#WalkNext', '12 Front 2');
        await walkTo(page, '#WalkNext', '13 Fog');
        assert.equal((await walkText(page)).type, '', 'a type the name says already');
        await walkTo(page, '#WalkNext');
        assert.deepEqual(await walkText(page), { index: 'Fixture 3 of 3', fixture: '13 Fog', type: '', status: 'That was the last fixture.' });
        assert.equal(await announced(page), 'That was the last fixture.');
        // Only those not set: from the last, round to the first not set.
        await page.tap('#WalkSet');
        await page.waitFor(() => document.getElementById('WalkCount').textContent === '1 of 3 set');
        await page.evaluate(() => document.getElementById('WalkOnlyUnset').click());
        await walkTo(page, '#WalkNext', '0148 Front 1');
        await walkTo(page, '#WalkPrevious', '12 Front 2');
        // An ID as typed, leading zeros or not; one no fixture has is said.
        for (const [typed, fixture] of [['148', '0148 Front 1'], ['012', '12 Front 2']]) {
          await page.evaluate((typed) => { document.getElementById('WalkJump').value = typed; }, typed);
          await page.evaluate(() => document.getElementById('WalkJump').focus());
          await page.press('Enter');
          await page.waitFor((fixture) => document.getElementById('WalkFixture').textContent === fixture, fixture);
        }
        await page.evaluate(() => { document.getElementById('WalkJump').value = '999'; document.getElementById('WalkJump').focus(); });
        await page.press('Enter');
        await page.waitFor(() => document.getElementById('WalkStatus').textContent !== '');
        assert.equal((await walkText(page)).status, 'No fixture has the ID 999.');
        await page.tap('#WalkClose');
      });

      test('the walk names a bank\'s function switches as such, never OFF', async () => {
        await paste(page, 'ID,Name,Type,Address,Channels\n1,Wash 1,Wash,7,8\n');
        await setBank(page, 'Wash', { nine: true });
        await page.tap('#WalkOpen');
        await page.waitFor(() => document.getElementById('WalkFixture').textContent === '1 Wash 1');
        assert.equal(await announced(page),
          'Fixture 1 of 1: 1 Wash 1, universe 1, address 7: S1 S2 S3 ON, the others of S1–S9 OFF; S10 is a function switch');
        await page.tap('#WalkClose');
      });

      test('fixtures added by hand: from the address asked, on free channels, and where each went is said', async () => {
        await paste(page, 'ID,Name,Address,Channels\n1,Spot 1,1,16\n2,Spot 2,17,16\n');
        await page.evaluate(() => {
          const form = document.getElementById('AddFixtures');
          form.closest('details').open = true;
          for (const [id, value] of [['AddName', 'Par'], ['AddCount', 2], ['AddChannels', 2], ['AddAddress', 5]]) form.querySelector(`#${id}`).value = value;
          form.requestSubmit();
        });
        await page.waitFor(() => document.getElementById('AddResult').textContent !== '');
        assert.equal(await page.evaluate(() => document.querySelector('label:has(#AddAddress)').textContent), 'From address');
        assert.equal(await page.evaluate(() => document.getElementById('AddResult').textContent), 'Added 2 fixtures: Par 1 at 1.033, Par 2 at 1.035.');
      });

      test('by position, fixtures without one come after those with one, in address order', async () => {
        await paste(page, 'ID,Name,Universe,Address,Channels,Position,X\n1,A,2,1,1,,500\n2,B,1,9,1,Truss,200\n3,C,1,5,1,,-900\n4,D,1,7,1,Truss,100\n5,E,1,3,1,,\n');
        await chooseOrder(page, 'position');
        assert.deepEqual((await readRig(page)).map(([id]) => id), ['4', '2', '5', '3', '1']);
      });

      test('a CSV whose rows of one type carry two switch banks is refused, and the rig kept', async () => {
        await paste(page, 'ID,Name,Address\n1,Kept,1\n');
        await paste(page, 'ID,Name,Universe,Address,Channels,Switch bank\n1,Mac 250,1,10,8,S1-S10\n2,Mac 700,1,20,16,S1-S10 address-1\n');
        assert.equal(await takeMessage(page),
          'Fixtures of one type with different switch banks: give each bank a type of its own (line 3).');
        assert.deepEqual((await readRig(page)).map(([, name]) => name), ['Kept']);
      });

      test('the CSV says where a bank cannot set an address; the sheet ticks what is set and keeps a long name whole', async () => {
        const long = `Front of house left ${'very '.repeat(12)}long name`;
        await paste(page, `ID,Name,Type,Address,Channels,Switch bank\n1,${long},Nine,512,1,S1-S9\n2,Par 2,Par,2,1,\n`);
        await page.tap('#RigTable input[data-fixture="1"]');
        await page.waitFor(() => document.getElementById('RigSummary').textContent === '2 fixtures, 1 set');
        await catchDownloads(page);
        await tapTool(page, '#RigCsv');
        const { text } = await takeDownload(page);
        assert.match(text, /^\ufeff/);
        assert.deepEqual(text.slice(1).split('\r\n').slice(1, 3).map((line) => line.split(',').slice(-2)),
          [['S2', 'yes'], ['cannot be set', '']]);
        await page.evaluate(() => { window.print = () => { window.printed = true; }; });
        await tapTool(page, '#RigPrint');
        await page.waitFor(() => window.printed && document.getElementById('Sheet'));
        assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#Sheet tbody tr')]
          .map((tr) => [tr.cells[1].textContent, tr.querySelector('.box').textContent])), [['Par 2', '✓'], [long, '']]);
      });
    });
  }
}
