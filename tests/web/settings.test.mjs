// Every way a fixture takes its address, in each engine on a phone (320 px;
// WebKitGTK 360) and at a laptop's width: a rig that mixes switch banks,
// decimal and hexadecimal dials and displays, shown in the list, the walk,
// the sheet and the CSV as a model of each setting reads it (bankmodel.mjs);
// an address two hexadecimal dials cannot show named as a problem; found by
// setting; a type's setting chosen under Address settings. And in Chromium,
// the labels' PDF as its print makes it, read back with poppler: each
// label's text inside its cell of the sheet of labels, sheets counted, the
// first labels of a used sheet skipped.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINES } from './engines.mjs';
import { openSite } from './site.mjs';
import { settingShownByModel, shownByModel } from './bankmodel.mjs';
import { RIG_SIZES, catchDownloads, openRig, openRigSite, paste, readProblems, takeDownload, tapTool } from './rigpage.mjs';

// [ID, name, type, universe, address, setting as the CSV writes it]
const MIXED = [
  ['1', 'Par 1', 'Par', 1, 1, ''],
  ['2', 'Par 2', 'Par', 1, 3, ''],
  ['3', 'Dimmer 1', 'Dimmer', 1, 33, 'dials 3'],
  ['4', 'Scroller 1', 'Scroller', 1, 34, 'dials hex 2 address-1'],
  ['5', 'Scroller 2', 'Scroller', 1, 300, 'dials hex 2 address-1'],
  ['6', 'Spot 1', 'Spot', 2, 33, 'display A000'],
  ['7', 'Wash 1', 'Wash', 2, 101, 'display d.0000'],
  ['8', 'Blinder 1', 'Blinder', 2, 200, 'dials hex 3'],
];
const MIXED_CSV = `ID,Name,Type,Universe,Address,Channels,Setting\n${MIXED.map(([id, name, type, universe, address, setting]) =>
  [id, name, type, universe, address, 2, setting].join(',')).join('\n')}\n`;
const bankOf = (setting) => setting || 'S1-S10';
// What the list writes, and what a screen reader hears, of a fixture's setting.
const written = ([, , , , address, setting]) => settingShownByModel(bankOf(setting), address);
const spoken = ([, , , , address, setting]) => {
  const shown = shownByModel(setting, address);
  return setting.startsWith('dials') ? `dials ${[...shown].join(', ')}` : `display ${shown}`;
};

for (const engine of ENGINES) {
  for (const [width, height] of RIG_SIZES(engine)) {
    describe(`${engine}, ${width} px`, () => {
      let site;
      let page;
      before(async () => {
        site = await openRigSite(engine, width, height);
        ({ page } = site);
        await paste(page, MIXED_CSV);
      });
      after(async () => site?.stop());

      test('the list draws each fixture\'s switches, dials or display, named as it is said, within its cell and the screen', async () => {
        const rows = await page.evaluate(() => [...document.querySelectorAll('#RigTable tbody tr')].map((tr) => {
          const cell = tr.cells[5];
          const drawing = cell.querySelector('svg');
          const [box, inner] = [cell.getBoundingClientRect(), drawing?.getBoundingClientRect()];
          return {
            id: tr.cells[0].textContent, text: drawing ? cell.querySelector('.unseen').textContent : cell.textContent,
            said: drawing?.getAttribute('aria-label') ?? null, problems: [...tr.querySelectorAll('.problem')].map((note) => note.textContent),
            inside: !inner || (inner.width > 0 && inner.left >= box.left - 0.5 && inner.right <= box.right + 0.5
              && inner.top >= box.top - 0.5 && inner.bottom <= box.bottom + 0.5),
          };
        }));
        assert.deepEqual(rows.map(({ id }) => id), MIXED.map(([id]) => id), 'by address');
        for (const fixture of MIXED) {
          const row = rows.find(({ id }) => id === fixture[0]);
          const model = written(fixture);
          assert.equal(row.text, model ?? '—', fixture[1]);
          if (fixture[5] && model) assert.equal(row.said, spoken(fixture), fixture[1]);
          assert.ok(row.inside, `${fixture[1]}'s drawing is inside its cell`);
        }
        assert.deepEqual(rows.find(({ id }) => id === '5').problems, ['cannot be set']);
        assert.ok((await readProblems(page)).includes('The dials of 5 Scroller 2 cannot set address 300'));
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), 'no sideways scroll');
      });

      test('the walk shows dials and displays large, in the screen, says them, and names what sets dials apart', async () => {
        await page.tap('#WalkOpen');
        await page.waitFor(() => !document.getElementById('Walk').hidden);
        const seen = [];
        for (const fixture of MIXED) {
          await page.waitFor((label) => document.getElementById('WalkFixture').textContent === label
            && document.getElementById('RigAnnouncer').textContent.includes(label), `${fixture[0]} ${fixture[1]}`);
          seen.push(await page.evaluate(() => {
            const shown = document.getElementById('WalkShown');
            const drawing = shown.querySelector('svg');
            const box = drawing?.getBoundingClientRect();
            return {
              grid: !document.querySelector('#Walk table.switches').hidden, shown: !shown.hidden,
              said: drawing?.getAttribute('aria-label') ?? null, text: shown.textContent, bank: document.getElementById('WalkBank').textContent,
              announced: document.getElementById('RigAnnouncer').textContent, disabled: document.getElementById('WalkSet').disabled,
              inScreen: !box || (box.width > 100 && box.left >= 0 && box.right <= document.documentElement.clientWidth),
            };
          }));
          await page.tap('#WalkNext');
        }
        MIXED.forEach((fixture, k) => {
          const walk = seen[k];
          const model = written(fixture);
          assert.equal(walk.grid, !fixture[5], `${fixture[1]}: the switches' grid only for switches`);
          assert.equal(walk.disabled, model === null, `${fixture[1]}: set only where it can be`);
          assert.ok(walk.inScreen, `${fixture[1]} drawn large within the screen`);
          if (!fixture[5] || !model) return;
          assert.equal(walk.said, spoken(fixture));
          assert.ok(walk.text.endsWith(model), `${fixture[1]}: ${walk.text}`);
          assert.ok(walk.announced.includes(`address ${fixture[4]}: ${spoken(fixture)}`), walk.announced);
        });
        assert.equal(seen[3].bank, 'Dials: hexadecimal, address − 1');
        assert.equal(seen[2].bank, '', 'three decimal dials are the plain ones');
        assert.match(seen[4].text, /The dials of 5 Scroller 2 cannot set address 300/);
        await page.tap('#WalkClose');
        await page.waitFor(() => document.getElementById('Walk').hidden);
      });

      test('the sheet draws each setting: the switches ON, the dials\' digits, the display\'s text', async () => {
        await page.evaluate(() => { window.printed = false; window.print = () => { window.printed = true; }; });
        await tapTool(page, '#RigPrint');
        await page.waitFor(() => window.printed && document.getElementById('Sheet'));
        const rows = await page.evaluate(() => [...document.querySelectorAll('#Sheet tbody tr')].map((tr) => {
          const drawing = tr.cells[6].querySelector('svg');
          return {
            id: tr.cells[0].textContent, bank: tr.cells[5].textContent, kind: drawing?.getAttribute('class') ?? null,
            on: [...tr.cells[6].querySelectorAll('rect.on')].length,
            text: drawing && drawing.getAttribute('class') !== 'switches' ? [...drawing.querySelectorAll('text')].map((t) => t.textContent).join('') : tr.cells[6].textContent,
          };
        }));
        for (const fixture of MIXED) {
          const row = rows.find(({ id }) => id === fixture[0]);
          const [, , , , address, setting] = fixture;
          if (!setting) {
            assert.deepEqual([row.kind, row.on], ['switches', written(fixture).split(' ').length], fixture[1]);
            continue;
          }
          assert.equal(row.text, shownByModel(setting, address) ?? '—', fixture[1]);
          if (shownByModel(setting, address)) assert.equal(row.kind, setting.startsWith('dials') ? 'dials' : 'display');
        }
        assert.deepEqual(['3', '4', '6'].map((id) => rows.find((row) => row.id === id).bank), ['3 dials', '2 dials · hex · −1', 'display']);
        await page.evaluate(() => document.getElementById('Sheet').remove());
      });

      test('the CSV writes each type\'s setting and what each fixture is set to', async () => {
        await catchDownloads(page);
        await tapTool(page, '#RigCsv');
        const { text } = await takeDownload(page);
        const [head, ...lines] = text.replace(/^\ufeff/, '').trim().split('\r\n').map((line) => line.split(','));
        const column = (name) => head.indexOf(name);
        const byId = new Map(lines.map((fields) => [fields[0], fields]));
        for (const fixture of MIXED) {
          const fields = byId.get(fixture[0]);
          const shown = fixture[5] ? shownByModel(fixture[5], fixture[4]) : null;
          const setTo = !fixture[5] ? written(fixture) : shown === null ? 'cannot be set' : fixture[5].startsWith('dials') ? [...shown].join(' ') : shown;
          assert.deepEqual([fields[column('Setting')], fields[column('Set to')]], [bankOf(fixture[5]), setTo], fixture[1]);
        }
      });

      test('find by setting takes switches, dials\' digits and a display\'s text, with or without its prefix', async () => {
        await page.tap('#FindOpen');
        await page.waitFor(() => document.getElementById('Find')?.hidden === false);
        const found = async (kind, typed) => {
          await page.evaluate((kind, typed) => {
            const radio = document.querySelector(`#FindKind input[value=${kind}]`);
            radio.checked = true;
            radio.dispatchEvent(new Event('change'));
            const field = document.getElementById('FindTyped');
            field.value = typed;
            field.dispatchEvent(new Event('input'));
          }, kind, typed);
          return page.evaluate(() => [...document.querySelectorAll('#FoundList li .label')].map((label) => label.textContent));
        };
        for (const [kind, typed, labels] of [
          ['dials', '033', ['3 Dimmer 1']], ['dials', '0 3 3', ['3 Dimmer 1']], ['dials', '21', ['4 Scroller 1']],
          ['dials', '0c8', ['8 Blinder 1']], ['dials', '8', []], ['display', 'A033', ['6 Spot 1']], ['display', 'a033', ['6 Spot 1']],
          ['display', '033', ['6 Spot 1']], ['display', 'D.0101', ['7 Wash 1']], ['display', '0101', ['7 Wash 1']], ['display', 'd0101', []],
        ]) assert.deepEqual(await found(kind, typed), labels, `${kind} ${typed}`);
        // The switches as before: S1 alone ON is Par 1, whatever the others' settings.
        await found('switches', '');
        await page.tap('#Find button[data-switch="1"]');
        await page.waitFor(() => document.querySelector('#FoundList li .label')?.textContent === '1 Par 1');
        assert.equal(await page.evaluate(() => document.getElementById('FindTyped').closest('.typed').hidden), true);
        await page.tap('#FindClose');
        await page.waitFor(() => document.getElementById('Find').hidden);
      });

      test('a type\'s setting is chosen under Address settings: a display for Par shows its address as the display does', async () => {
        const choose = (type, label) => page.evaluate((type, label) => {
          document.getElementById('Banks').open = true;
          const set = [...document.querySelectorAll('#BankList fieldset')].find((field) => field.querySelector('legend').textContent === type);
          const select = set.querySelector('select');
          select.value = [...select.options].find((option) => option.textContent === label).value;
          select.dispatchEvent(new Event('change'));
        }, type, label);
        const parShown = () => page.evaluate(() => document.querySelector('#RigTable tbody tr[data-fixture="1"] td.drawn .unseen')?.textContent);
        assert.equal(await page.evaluate(() => document.querySelector('#Banks summary').textContent), 'Address settings');
        // A fixture set on its switches is no longer set once its type shows its address otherwise.
        await page.tap('#RigTable tbody tr[data-fixture="1"] input[type=checkbox]');
        await page.waitFor(() => document.getElementById('RigProgress').textContent.startsWith('1 of'));
        await choose('Par', 'Display A001');
        await page.waitFor(() => document.querySelector('#RigTable tbody tr[data-fixture="1"] td.drawn .unseen')?.textContent === 'A003');
        await page.waitFor(() => document.getElementById('RigProgress').textContent.startsWith('0 of'));
        assert.equal(await page.evaluate(() => document.getElementById('RigUpdate').textContent),
          'The address setting of Par changes how 1 fixture is set: it is no longer set.');
        assert.equal(await page.evaluate(() => [...document.querySelectorAll('#BankList fieldset')]
          .find((field) => field.querySelector('legend').textContent === 'Par').querySelector('.own').hidden), true, 'no switch settings for a display');
        await choose('Par', '3 dials (0–9), address − 1');
        await page.waitFor(() => document.querySelector('#RigTable tbody tr[data-fixture="1"] td.drawn .unseen')?.textContent === 'dials 0 · 0 · 2');
        await choose('Par', '10 switches');
        await page.waitFor(() => document.querySelector('#RigTable tbody tr[data-fixture="1"] td.drawn .unseen')?.textContent === 'S1 S2');
        assert.equal(await parShown(), 'S1 S2');
      });
    });
  }
}

// The two sheets of labels as their makers lay them out, in mm.
const SHEETS = {
  a4: { page: [210, 297], columns: 3, rows: 8, width: 63.5, height: 33.9, side: 7.25, top: 12.9, gap: 2.5 },
  letter: { page: [215.9, 279.4], columns: 3, rows: 10, width: 2.625 * 25.4, height: 25.4, side: (3 / 16) * 25.4, top: 12.7, gap: 25.4 / 8 },
};
const MM = 25.4 / 72; // a PDF point
const TOLERANCE = 0.5;

// The words of a PDF by page as poppler finds them, in mm: { width, height, words: [{ text, left, top, right, bottom }] }.
function wordsOf(pdf) {
  const xml = execFileSync('pdftotext', ['-bbox-layout', pdf, '-'], { encoding: 'utf8' });
  return [...xml.matchAll(/<page width="([\d.]+)" height="([\d.]+)">([\s\S]*?)<\/page>/g)].map(([, width, height, body]) => ({
    width: Number(width) * MM, height: Number(height) * MM,
    words: [...body.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
      .map(([, left, top, right, bottom, text]) => ({ text, left: left * MM, top: top * MM, right: right * MM, bottom: bottom * MM })),
  }));
}
// The cell of a sheet a word's middle falls in: its number, and its edges.
function cellOf(sheet, word) {
  const [x, y] = [(word.left + word.right) / 2, (word.top + word.bottom) / 2];
  const column = Math.floor((x - sheet.side + sheet.gap / 2) / (sheet.width + sheet.gap));
  const row = Math.floor((y - sheet.top) / sheet.height);
  const left = sheet.side + column * (sheet.width + sheet.gap);
  const top = sheet.top + row * sheet.height;
  return { number: row * sheet.columns + column, left, top, right: left + sheet.width, bottom: top + sheet.height };
}

if (ENGINES.includes('chromium')) {
  describe('chromium, labels', () => {
    let site;
    let page;
    let folder;
    const SETTINGS = ['', 'dials 3', 'dials hex 2 address-1', 'display A000', 'display d.0000', 'S4-S10 reversed address-1 step 4'];
    // 76 fixtures, names and positions longer than a label, by position.
    const RIG = `ID,Name,Type,Universe,Address,Channels,Position,Setting\n${Array.from({ length: 76 }, (_, i) =>
      [`F${i + 1}`, `Moving head with a name longer than any label ${i + 1}`, `Type ${i % SETTINGS.length}`, 1 + Math.floor(i / 32), 1 + (i % 32) * 16, 16,
        `Truss ${['Alpha', 'Bravo', 'Charlie', 'Delta'][Math.floor(i / 20)]} upstage left of centre`, SETTINGS[i % SETTINGS.length]].join(',')).join('\n')}\n`;
    before(async () => {
      folder = mkdtempSync(join(tmpdir(), 'labels-'));
      site = await openSite('chromium', { width: 1280, height: 800 });
      ({ page } = site);
      await page.tap('#Button2');
      await openRig(page);
      await paste(page, RIG);
      await page.evaluate(() => { window.print = () => { window.printed = true; }; });
    });
    after(async () => {
      await site?.stop();
      rmSync(folder, { recursive: true, force: true });
    });

    // Labels printed from the box, as Chromium's print makes the PDF, and
    // the IDs in the order the labels were laid.
    async function printLabels({ sheet = 'a4', skip = 0, which = 'all' } = {}) {
      await page.evaluate(() => { window.printed = false; });
      await tapTool(page, '#RigLabels');
      await page.waitFor(() => document.getElementById('LabelsBox')?.open);
      const count = await page.evaluate((sheet, skip, which) => {
        document.querySelector(`#LabelsBox input[value=${which}]`).checked = true;
        document.getElementById('LabelsSheet').value = sheet;
        document.getElementById('LabelsSkip').value = skip;
        document.getElementById('LabelsSkip').dispatchEvent(new Event('input', { bubbles: true }));
        return document.getElementById('LabelsCount').textContent;
      }, sheet, skip, which);
      await page.tap('#LabelsPrint');
      await page.waitFor(() => window.printed && document.getElementById('Labels'));
      const path = join(folder, `${sheet}-${skip}-${which}.pdf`);
      const ids = await page.evaluate(() => [...document.querySelectorAll('#Labels .head b')].map((id) => id.textContent));
      await page.raw.pdf({ path, preferCSSPageSize: true, printBackground: true });
      // Printed (Chromium's print says so as a print dialog would): the
      // labels go, and the browser's own print gives the sheet again.
      await page.waitFor(() => !document.getElementById('Labels'));
      return { pages: wordsOf(path), ids, count };
    }

    for (const [sheet, skip, sheets] of [['a4', 0, 4], ['letter', 0, 3], ['a4', 5, 4], ['letter', 5, 3]]) {
      test(`76 labels on ${sheet === 'a4' ? 'A4, 24' : 'Letter, 30'} a sheet${skip ? `, the first ${skip} skipped` : ''}: every word inside its label's cell`, async (t) => {
        const layout = SHEETS[sheet];
        const { pages, ids, count } = await printLabels({ sheet, skip });
        assert.equal(ids.length, 76);
        assert.equal(count, `76 labels on ${sheets} sheets.`);
        assert.equal(pages.length, sheets);
        const distances = { left: Infinity, right: Infinity, top: Infinity, bottom: Infinity };
        pages.forEach((each, n) => {
          assert.ok(Math.abs(each.width - layout.page[0]) < TOLERANCE && Math.abs(each.height - layout.page[1]) < TOLERANCE,
            `page ${n + 1} is ${each.width} × ${each.height} mm`);
          for (const word of each.words) {
            const cell = cellOf(layout, word);
            assert.ok(cell.number >= 0 && cell.number < layout.columns * layout.rows, `“${word.text}” on page ${n + 1} lies in no cell`);
            for (const side of ['left', 'top']) distances[side] = Math.min(distances[side], word[side] - cell[side]);
            for (const side of ['right', 'bottom']) distances[side] = Math.min(distances[side], cell[side] - word[side]);
          }
        });
        for (const [side, distance] of Object.entries(distances)) assert.ok(distance >= -TOLERANCE, `text ${-distance} mm past its cell's ${side} edge`);
        // Each label's ID where its place on the sheets says, the first in the cell after those skipped.
        ids.forEach((id, k) => {
          const at = skip + k;
          const word = pages[Math.floor(at / (layout.columns * layout.rows))].words.find((w) => w.text === id);
          assert.ok(word, `${id} printed`);
          assert.equal(cellOf(layout, word).number, at % (layout.columns * layout.rows), `${id} in cell ${at % (layout.columns * layout.rows) + 1}`);
        });
        t.diagnostic(`${sheet}: the text's least distance from its cell's edges, mm: ${Object.entries(distances).map(([side, d]) => `${side} ${d.toFixed(2)}`).join(', ')}`);
      });
    }

    test('labels for those not set or those the list\'s search finds; the browser\'s own print gives the sheet', async () => {
      await page.evaluate(() => {
        for (const box of [...document.querySelectorAll('#RigTable tbody input[type=checkbox]')].slice(0, 3)) box.click();
      });
      await page.waitFor(() => document.getElementById('RigProgress').textContent.startsWith('3 of'));
      assert.equal((await printLabels({ which: 'unset' })).ids.length, 73);
      await page.evaluate(() => {
        const search = document.getElementById('RigSearch');
        search.value = 'Bravo';
        search.dispatchEvent(new Event('input'));
      });
      const { ids } = await printLabels({ which: 'searched', sheet: 'letter' });
      assert.deepEqual(ids.map((id) => Number(id.slice(1))).sort((a, b) => a - b), Array.from({ length: 20 }, (_, i) => 21 + i));
      await page.evaluate(() => dispatchEvent(new Event('beforeprint')));
      assert.ok(await page.evaluate(() => !!document.getElementById('Sheet') && !document.getElementById('Labels')));
    });
  });
}
