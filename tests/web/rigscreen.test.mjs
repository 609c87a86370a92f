// The rig as a technician holds it, on a phone's screen (320 px; WebKitGTK
// 360), light and dark, reloaded with no network: the first screen shows
// the job (the rig, how far it is, the way on, its problems) and the list
// starts on it, nothing scrolls sideways, each fixture's switches are drawn
// as their text says, and the tools fold away. The rig keeps its language;
// the calculator still starts in German. The browser's own print gives the
// sheet before any button is pressed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINES } from './engines.mjs';
import { openSite } from './site.mjs';
import { openRig, paste, rigShown, switches } from './rigpage.mjs';

// Thirty fixtures on two positions, two of them sharing channels.
const RIG = `ID,Name,Universe,Address,Channels,Position\n${Array.from({ length: 30 }, (_, i) =>
  `${101 + i},${['Spot', 'Wash', 'Par'][i % 3]} ${i + 1},${1 + Math.floor(i / 15)},${1 + (i % 15) * 16},16,${i < 15 ? 'FOH Truss' : 'Pipe 1'}`)
  .join('\n')}\n131,Blinder,1,200,4,Floor\n`;

const workerActive = async () => (await navigator.serviceWorker.ready).active?.state === 'activated';
// The rig shown in place of the calculator (the change over ended), listed.
const ready = () => !!document.querySelector('#RigTable tbody tr') && !document.getElementById('Rig').hidden
  && document.querySelector('main:not(#Rig)').hidden;

// The rig read (in German, so named), English chosen in the rig itself, and
// the page reloaded with the server stopped.
async function rigOffline(engine, options) {
  const site = await openSite(engine, options);
  await site.page.waitFor(workerActive);
  await openRig(site.page);
  await paste(site.page, RIG);
  await site.page.tap('#Rig .languages button[lang=en]');
  await site.page.waitFor(() => document.documentElement.lang === 'en');
  await site.server.close();
  await site.page.reload();
  await site.page.waitFor(ready);
  return site;
}

for (const engine of ENGINES) {
  const width = engine === 'webkit' ? 360 : 320;
  for (const dark of [false, true]) {
    describe(`${engine}, ${dark ? 'dark' : 'light'}, ${width} px, reloaded offline`, () => {
      let site;
      before(async () => {
        site = await rigOffline(engine, { width, height: 640, dark });
      });
      after(() => site?.stop());

      test('the first screen is the rig: its name, how far it is, the way on, its problems, and the list', async () => {
        const { page } = site;
        const shown = await page.evaluate(() => {
          const onScreen = (element) => {
            const box = element.getBoundingClientRect();
            return !element.hidden && box.height > 0 && box.top >= 0 && box.top < innerHeight;
          };
          const text = (id) => document.getElementById(id).textContent;
          return {
            lang: document.documentElement.lang,
            name: text('RigLabel'),
            progress: text('RigProgress'),
            walk: text('WalkOpen'),
            problems: text('ProblemCount'),
            folds: [text('NewPatch'), text('HandOn')],
            expanded: ['NewPatch', 'HandOn'].map((id) => document.getElementById(id).getAttribute('aria-expanded')),
            onScreen: ['RigLabel', 'RigProgress', 'WalkOpen', 'ProblemCount', 'NewPatch', 'HandOn'].every((id) => onScreen(document.getElementById(id)))
              && onScreen(document.querySelector('#RigTable tbody tr')),
            folded: ['PatchTools', 'HandOnTools'].map((id) => document.getElementById(id).hidden),
          };
        });
        // A pasted rig is named by when it was read, in the language it was read in.
        assert.match(shown.name, /^Patch vom \d/);
        assert.deepEqual({ ...shown, name: 'pasted' }, {
          lang: 'en', name: 'pasted', progress: '0 of 31 set', walk: 'At the fixture', problems: '1 problem',
          folds: ['New patch', 'Print and share'], expanded: ['false', 'false'], onScreen: true, folded: [true, true],
        });
        // The count leads to the problems.
        await page.tap('#ProblemCount');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'ProblemsTitle');
      });

      test('nothing scrolls sideways: the page, the list, the tools unfolded', async () => {
        const { page } = site;
        const widths = () => page.evaluate(() => ({
          page: document.documentElement.scrollWidth <= innerWidth,
          list: document.querySelector('#Rig .scroll').scrollWidth <= document.querySelector('#Rig .scroll').clientWidth,
        }));
        assert.deepEqual(await widths(), { page: true, list: true });
        await page.tap('#NewPatch');
        await page.tap('#HandOn');
        assert.deepEqual(await page.evaluate(() => ['PatchTools', 'HandOnTools'].map((id) => document.getElementById(id).hidden)), [false, false]);
        assert.deepEqual(await widths(), { page: true, list: true });
        // Unfolded, the tools keep their names.
        assert.deepEqual(await page.evaluate(() => ['PatchFile', 'PatchText', 'ReadPatch', 'RigPrint', 'RigCsv', 'RigShare']
          .map((id) => (document.getElementById(id).labels?.[0] ?? document.getElementById(id)).textContent)),
        ['Open patch file', 'Paste patch', 'Read', 'Print sheet', 'Download CSV', 'Share link']);
        await page.tap('#NewPatch');
        await page.tap('#HandOn');
      });

      test('each fixture\'s switches drawn as their text says, an image named by it', async () => {
        const rows = await site.page.evaluate(() => [...document.querySelectorAll('#RigTable tbody tr')].map((tr) => {
          const cell = tr.querySelector('td.drawn');
          const drawing = cell.querySelector('svg');
          return {
            address: Number(tr.cells[3].textContent),
            text: cell.textContent,
            name: drawing.getAttribute('aria-label'),
            role: drawing.getAttribute('role'),
            // Each filled half a square of the ON path, at its switch's place.
            drawn: [...(drawing.querySelector('.on').getAttribute('d') ?? '').matchAll(/M([\d.]+) /g)]
              .map(([, x]) => `S${(Number(x) - 1) / 5 + 1}`).join(' '),
          };
        }));
        assert.equal(rows.length, 31);
        for (const { address, text, name, role, drawn } of rows) {
          assert.deepEqual({ text, name, role, drawn }, { text: switches(address), name: switches(address), role: 'img', drawn: switches(address) }, `address ${address}`);
        }
      });
    });
  }

  describe(`${engine}: the rig's language, and the calculator's`, () => {
    test('the rig opens in the language chosen there; the calculator fresh in German', async () => {
      const site = await openSite(engine);
      const { page, server } = site;
      const language = () => page.evaluate(() => [document.documentElement.lang, document.getElementById('Label1').textContent]);
      try {
        assert.deepEqual(await language(), ['de', 'DMX-Adresse:']);
        await openRig(page);
        await paste(page, RIG);
        await page.tap('#Rig .languages button[lang=fr]');
        await page.waitFor(() => document.documentElement.lang === 'fr');
        assert.equal(await page.evaluate(() => document.querySelector('#Rig .languages [aria-pressed=true]').lang), 'fr');
        // Reloaded, or opened again at #rig: French.
        await page.reload();
        await page.waitFor(ready);
        assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.getElementById('RigBack').textContent]), ['fr', 'Calculateur']);
        // The calculator opened fresh: German, as it always starts.
        await page.goto(server.url);
        await page.waitFor(() => !document.getElementById('Edit2').readOnly);
        assert.deepEqual(await language(), ['de', 'DMX-Adresse:']);
        // English chosen at the calculator: the rig shown in English is so
        // again after a reload at #rig.
        await page.tap('#Button2');
        await openRig(page);
        await page.goto(`${server.url}#rig`);
        await page.reload();
        await page.waitFor(ready);
        assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.getElementById('RigBack').textContent]), ['en', 'Calculator']);
      } finally {
        await site.stop();
      }
    });
  });

  // WebKitGTK's driver cannot print to PDF.
  if (engine === 'webkit') continue;
  test(`${engine}: the browser's own print gives the sheet, reloaded, before any button is pressed`, async () => {
    const site = await openSite(engine);
    const folder = await mkdtemp(join(tmpdir(), 'dipswitch-print-'));
    try {
      await openRig(site.page);
      await paste(site.page, RIG);
      await site.page.reload();
      await site.page.waitFor(ready);
      await site.page.waitFor(rigShown);
      const pdf = join(folder, 'menu.pdf');
      await site.page.raw.pdf({ path: pdf, format: 'A4' });
      const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
      assert.match(text, /Seite 1 von 2/);
      assert.match(text, /^\s*101\s+Spot 1\s/m);
      assert.ok(!text.includes('Patch-Datei öffnen') && !text.includes('Am Gerät'), 'the sheet, not the screen');
    } finally {
      await site.stop();
      await rm(folder, { recursive: true, force: true });
    }
  });
}
