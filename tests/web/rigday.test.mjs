// A technician's day with the rig, in each engine on a phone (320 px;
// WebKitGTK 360) and at a laptop's width: the list searched, a fixture gone
// to by its ID, the walk's count, ends and round, types in the list and the
// walk, function switches named as such, fixtures added by hand and where
// they went, the order by position, a CSV whose types disagree on a bank,
// the CSV's word for a switch bank that cannot set an address, the sheet's
// ticks, and the rig's language buttons at its top. And what slowed a crew:
// switch banks wider than the phone, a bank the walk did not name, bare unit
// numbers, a walk that zigzags along a truss, an X the CSV wrote as text, a
// link that opened on the patch tools and in the page's first language,
// and what a reader says of a whole file (mixed encodings, no IDs).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import { ENGINES, openPage } from './engines.mjs';
import {
  announced, catchDownloads, chooseOrder, openFile, openRigSite, paste, readProblems, readRig, rigShown, setBank, settled, sharedLink,
  RIG_SIZES, takeDownload, takeMessage, tapTool,
} from './rigpage.mjs';
import { gdtf, mvr } from './patchfiles.mjs';

// 300 fixtures of two types: the list builds a hundred rows at a time.
const LONG_RIG = `ID,Name,Type,Universe,Address,Channels\n${Array.from({ length: 300 }, (_, i) =>
  `${i + 1},${i % 2 ? 'Wash' : 'Spot'} ${i + 1},${i % 2 ? 'Aura XB' : 'Mac 250'},${1 + Math.floor(i / 32)},${1 + (i % 32) * 16},16`).join('\n')}\n`;
const walkText = (page) => page.evaluate(() => ({
  index: document.getElementById('WalkIndex').textContent,
  fixture: document.getElementById('WalkFixture').textContent,
  type: document.getElementById('WalkType').textContent,
  status: document.getElementById('WalkStatus').textContent,
}));
const setLanguage = async (page, lang) => {
  await page.tap(`#Rig .languages button[lang=${lang}]`);
  await page.waitFor((lang) => document.documentElement.lang === lang, lang);
};
const walkTo = async (page, button, fixture) => {
  await page.tap(button);
  if (fixture) await page.waitFor((fixture) => document.getElementById('WalkFixture').textContent === fixture, fixture);
  else await page.waitFor(() => document.getElementById('WalkStatus').textContent !== '');
};

for (const engine of ENGINES) {
  for (const [width, height] of RIG_SIZES(engine)) {
    describe(`${engine}, ${width} px`, () => {
      let site;
      let page;
      before(async () => {
        site = await openRigSite(engine, width, height);
        ({ page } = site);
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

      test('the switch banks stay within the screen\'s width, however long a type\'s name', async () => {
        await paste(page, 'ID,Name,Type,Address,Channels\n1,Wash 1,Robe Robin MMX WashBeam (Mode 1 extended),1,16\n');
        const beyond = await page.evaluate((width) => {
          document.getElementById('Banks').open = true;
          const past = [...document.querySelectorAll('#Banks, #Banks *')].filter((element) => element.getBoundingClientRect().right > width)
            .map((element) => element.localName);
          document.getElementById('Banks').open = false;
          return { scrolls: document.documentElement.scrollWidth > width, past };
        }, width);
        assert.deepEqual(beyond, { scrolls: false, past: [] });
      });

      test('the walk names a bank that is not the plain one, on the screen and in what it says', async () => {
        await paste(page, 'ID,Name,Type,Address,Channels\n1,Par 1,Par,17,1\n2,Rev 1,Rev,17,1\n3,Dim 1,Dim,17,1\n4,Down 1,Down,17,1\n');
        await setBank(page, 'Rev', { reversed: true });
        await setBank(page, 'Dim', { first: 4, reversed: true, lessOne: true, step: 4 });
        await setBank(page, 'Down', { nine: true, down: true });
        await page.tap('#WalkOpen');
        const seen = [];
        for (const fixture of ['1 Par 1', '2 Rev 1', '3 Dim 1', '4 Down 1']) {
          if (seen.length) await walkTo(page, '#WalkNext', fixture);
          else await page.waitFor((fixture) => document.getElementById('WalkFixture').textContent === fixture, fixture);
          const said = await announced(page);
          seen.push([fixture, await page.evaluate(() => document.getElementById('WalkBank').textContent), said.slice(said.indexOf(' OFF') + 4)]);
        }
        assert.deepEqual(seen, [
          ['1 Par 1', '', ''],
          ['2 Rev 1', 'Switch bank: reversed', '. Switch bank: reversed'],
          ['3 Dim 1', 'Switch bank: S4–S10, reversed, address − 1, step 4', '; S1–S3 are function switches. Switch bank: reversed, address − 1, step 4'],
          ['4 Down 1', 'Switch bank: S1–S9, ON down', '; S10 is a function switch. Switch bank: ON down'],
        ]);
        await page.tap('#WalkClose');
      });

      test('within a position the walk goes by unit where units are the position\'s own each, else along the x; a unit is named as one', async () => {
        // Truss Lights' two sections number their lamps 1 and 2 each.
        await paste(page, 'ID,Name,Universe,Address,Channels,Position,Unit Number,X\n11,A,1,1,1,Truss Lights,1,-3000\n'
          + '16,B,1,2,1,Truss Lights,1,1000\n12,C,1,3,1,Truss Lights,2,-2000\n17,D,1,4,1,Truss Lights,2,2000\n'
          + '21,E,1,5,1,Pipe,2,-500\n22,F,1,6,1,Pipe,1,500\n26,G,3,1,1,,26,\n');
        await chooseOrder(page, 'position');
        assert.deepEqual((await readRig(page)).map((row) => [row[0], row[7]]), [['11', 'Truss Lights · Unit 1'], ['12', 'Truss Lights · Unit 2'],
          ['16', 'Truss Lights · Unit 1'], ['17', 'Truss Lights · Unit 2'], ['22', 'Pipe · Unit 1'], ['21', 'Pipe · Unit 2'], ['26', 'Unit 26']]);
        await page.tap('#WalkOpen');
        await page.evaluate(() => { document.getElementById('WalkJump').value = '26'; document.getElementById('WalkJump').focus(); });
        await page.press('Enter');
        await page.waitFor(() => document.getElementById('WalkFixture').textContent === '26 G');
        assert.equal(await page.evaluate(() => document.getElementById('WalkPlace').textContent), 'Unit 26 — Universe 3 · Address 1');
        await page.tap('#WalkClose');
        await page.evaluate(() => { window.print = () => { window.printed = true; }; });
        await tapTool(page, '#RigPrint');
        await page.waitFor(() => window.printed && document.getElementById('Sheet'));
        assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#Sheet td.name')].map((cell) => cell.textContent).slice(-2)),
          ['E · Pipe · Unit 2', 'G · Unit 26']);
      });

      test('the CSV writes numbers as numbers, a negative X too; a text a spreadsheet would run stays guarded', async () => {
        await paste(page, 'ID,Name,Type,Universe,Address,Channels,Position,X\n1,-Spot,Spot,2,5,4,Truss,-6670.87305\n');
        await catchDownloads(page);
        await tapTool(page, '#RigCsv');
        const { text } = await takeDownload(page);
        assert.equal(text.slice(1).split('\r\n')[1], '1,"\'-Spot",Spot,2,5,4,Truss,,-6670.87305,S1-S10,S1 S3,');
      });

      test('a link opens on the job, in the language it was made in where the phone chose none; a phone\'s own choice stays', async () => {
        await paste(page, 'ID,Name,Address,Channels\n1,Spot 1,1,16\n2,Spot 2,17,16\n');
        await setLanguage(page, 'fr');
        const link = await sharedLink(page);
        await setLanguage(page, 'en');
        const phone = await openPage(engine, { width, height });
        try {
          await phone.goto(link);
          await phone.waitFor(rigShown);
          await phone.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 2);
          const opened = () => phone.evaluate(() => ({
            lang: document.documentElement.lang,
            folded: document.getElementById('PatchTools').hidden && document.getElementById('HandOnTools').hidden,
            // The job right under the language buttons, in the first screen.
            job: document.getElementById('Job').getBoundingClientRect().top
              - document.querySelector('#Rig .languages').getBoundingClientRect().bottom < 40,
          }));
          assert.deepEqual(await opened(), { lang: 'fr', folded: true, job: true });
          // Chosen on the phone, German stays, the link opened again and after a reload.
          await setLanguage(phone, 'de');
          await phone.goto(link);
          await phone.waitFor(rigShown);
          await phone.waitFor(() => document.getElementById('RigAnnouncer').textContent !== '');
          await phone.reload();
          await phone.waitFor(rigShown);
          assert.deepEqual(await opened(), { lang: 'de', folded: true, job: true });
        } finally {
          await phone.close();
        }
      });

      // (WebKitGTK takes its languages from a locale the machine may not have.)
      if (engine !== 'webkit') {
        test('a link made before links carried their language opens in the phone\'s own, where it is one of the three', async () => {
          const data = deflateSync(JSON.stringify([2, 'Old', ['Spot'], [0], [['1', 'Spot 1', 0, 1, 1, 16]], [], 'Rig-ID_2'])).toString('base64url');
          for (const [own, shown] of [['fr', 'fr'], ['it', 'de']]) {
            const phone = await openPage(engine, { width, height, language: own });
            try {
              await phone.goto(`${site.server.url}#rig=${data}`);
              await phone.waitFor(rigShown);
              await phone.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 1);
              assert.equal(await phone.evaluate(() => document.documentElement.lang), shown, own);
            } finally {
              await phone.close();
            }
          }
        });
      }

      test('what a reader says of the whole file is said after the rig it read: lines in Windows-1252, fixtures without an ID; an MVR\'s types by their GDTF', async () => {
        const mixed = Buffer.concat([Buffer.from('Nr;Name;Adresse;Kanäle\r\n1;Bühne links;1;4\r\n2;B'), Buffer.from([0xfc]),
          Buffer.from('hne rechts;5;4\r\n')]);
        const noIds = mvr([1, 2, 3].map((n) => ({ name: `Par ${n}`, id: '0', gdtfFile: 'Testwerk@Par', mode: '1ch', address: String(n) })),
          { 'Testwerk@Par.gdtf': gdtf('Par', { '1ch': ['1'] }) });
        for (const [file, bytes, said, names] of [
          ['rig.csv', mixed, 'This file mixes UTF-8 and Windows-1252: line 3 read as Windows-1252; check its names.', ['Bühne links', 'Bühne rechts']],
          ['show.mvr', noIds, '3 fixtures of this file have no ID.', ['Par 1', 'Par 2', 'Par 3']],
        ]) {
          await openFile(page, file, bytes);
          if (await page.evaluate(() => !!document.querySelector('dialog.ask[open]'))) {
            await page.tap('dialog.ask button[value=yes]');
            await settled(page);
          }
          assert.deepEqual([await page.evaluate(() => document.getElementById('RigUpdate').textContent),
            (await readRig(page)).map(([, name]) => name), await readProblems(page)], [said, names, ['None.']], file);
        }
        // The MVR's type as its GDTF names it, not the GDTF file's name.
        assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#RigTable tbody tr .type')].map((span) => span.textContent)),
          Array(3).fill('Testwerk Par (1ch)'));
      });

      test('a switch bank set for an MVR type named by its file is kept once the type is named by its GDTF', async () => {
        const fixtures = [1, 2].map((n) => ({ name: `Par ${n}`, id: String(n), gdtfFile: 'Testwerk@Par@r2.gdtf', mode: '1ch', address: String(n) }));
        await openFile(page, 'before.mvr', mvr(fixtures, {}));
        await setBank(page, 'Testwerk@Par@r2', { reversed: true });
        await openFile(page, 'show.mvr', mvr(fixtures, { 'Testwerk@Par@r2.gdtf': gdtf('Par', { '1ch': ['1'] }) }));
        if (await page.evaluate(() => !!document.querySelector('dialog.ask[open]'))) {
          await page.tap('dialog.ask button[value=yes]');
          await settled(page);
        }
        assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#BankList fieldset')].map((set) =>
          [set.querySelector('legend').textContent, set.querySelectorAll('input[type=checkbox]')[2].checked])), [['Testwerk Par (1ch)', true]]);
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
