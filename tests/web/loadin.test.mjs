// The rig through a load-in, in each engine: a revised patch read over a rig
// with ticks updates it (kept, moved, removed, added), kept on the device
// and so after a reload with no network; and a fixture already hung found
// by its switches, each type's own bank counting, and opened at the fixture.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES } from './engines.mjs';
import { openSite } from './site.mjs';
import { openRig, paste, readRig, rigShown, setBank, settled, switches } from './rigpage.mjs';

const PATCH = 'ID,Name,Universe,Address,Channels\n1,Spot 1,1,1,16\n2,Spot 2,1,17,16\n3,Spot 3,1,33,16\n4,Spot 4,1,49,16\n5,Spot 5,1,65,16\n6,Spot 6,1,81,16\n';
// The programmer's next version: 3 moved, 5 gone, 7 new, 1 renamed.
const REVISED = 'ID,Name,Universe,Address,Channels\n1,Spot SL,1,1,16\n2,Spot 2,1,17,16\n3,Spot 3,2,1,16\n4,Spot 4,1,49,16\n6,Spot 6,1,81,16\n7,Spot 7,1,97,16\n';

const rigState = (page) => page.evaluate(() => ({
  rows: [...document.querySelectorAll('#RigTable tbody tr')].map((tr) => [tr.cells[0].textContent,
    tr.querySelector('input[type=checkbox]').checked, tr.querySelector('.moved')?.textContent ?? '']),
  removed: document.getElementById('Removed').hidden ? null
    : [document.getElementById('RemovedTitle').textContent, ...[...document.querySelectorAll('#Removed li')].map((item) => item.textContent)],
}));

for (const engine of ENGINES) {
  describe(engine, () => {
    let site;
    let page;
    before(async () => {
      site = await openSite(engine);
      ({ page } = site);
      await page.waitFor(async () => (await navigator.serviceWorker.ready).active?.state === 'activated');
      await page.tap('#Button2');
      await openRig(page);
    });
    after(async () => site?.stop());

    test('a revised patch updates the rig: what stands is kept, a move is said with where from, what is gone is listed', async () => {
      await paste(page, PATCH);
      for (const fixture of [0, 1, 2, 4]) {
        await page.tap(`#RigTable input[data-fixture="${fixture}"]`);
        await page.waitFor((fixture) => document.querySelector(`#RigTable input[data-fixture="${fixture}"]`).checked, fixture);
      }
      await page.waitFor(() => document.getElementById('RigSummary').textContent === '6 fixtures, 4 set');
      await page.evaluate((text) => {
        document.getElementById('RigAnnouncer').textContent = '';
        document.getElementById('PatchText').value = text;
        document.getElementById('ReadPatch').click();
      }, REVISED);
      await page.waitFor(() => document.querySelector('dialog.ask[open]'));
      assert.deepEqual(await page.evaluate(() => [document.querySelector('dialog.ask p').textContent,
        [...document.querySelectorAll('dialog.ask button')].map((button) => button.textContent), document.activeElement.value]),
      ['The rig on this device has 4 fixtures set. Update it with this patch, keeping the ticks of what still stands, or replace it and its ticks?',
        ['Update', 'Replace', 'Keep'], 'update']);
      await page.tap('dialog.ask button[value=update]');
      await settled(page);
      const updated = {
        rows: [['1', true, ''], ['2', true, ''], ['4', false, ''], ['6', false, ''], ['7', false, ''], ['3', false, 'moved from 1.033']],
        removed: ['Removed since the last patch', '5 Spot 5: was at 1.065, set'],
      };
      assert.deepEqual(await rigState(page), updated);
      assert.equal(await page.evaluate(() => document.getElementById('RigUpdate').textContent),
        'Updated: 4 unchanged, 1 moved, 1 removed, 1 added.');
      assert.deepEqual((await readRig(page))[0].slice(0, 2), ['1', 'Spot SL'], 'the new name');
      // The walk says it moved.
      await page.evaluate(() => { document.getElementById('RigAnnouncer').textContent = ''; });
      await page.evaluate(() => document.getElementById('WalkOpen').click());
      await page.waitFor(() => !document.getElementById('Walk').hidden);
      await page.evaluate(() => { document.getElementById('WalkJump').value = '3'; document.getElementById('WalkJump').focus(); });
      await page.press('Enter');
      await page.waitFor(() => document.getElementById('WalkFixture').textContent === '3 Spot 3');
      assert.equal(await page.evaluate(() => document.getElementById('WalkMoved').textContent), 'moved from 1.033');
      await page.tap('#WalkClose');
      // Kept on the device at once: so after a reload with no network.
      await site.server.close();
      await page.reload();
      // Tapped once the calculator has gone: until then, the change over
      // still focuses and scrolls to the top, and a tap aimed below misses.
      await page.waitFor(rigShown);
      assert.deepEqual(await rigState(page), updated);
      // Cleared, the list of the removed is gone, and stays gone.
      await page.tap('#ClearRemoved');
      await page.waitFor(() => document.getElementById('Removed').hidden);
    });

    test('found by its switches: every fixture these switches set by its own bank, in every universe, and opened at the fixture', async () => {
      // Address 5 three ways: ten switches (S1 S3), reversed (S8 S10), a
      // dimmer's blocks of four on S4-S10 reversed, address − 1 (S10).
      await paste(page, 'ID,Name,Type,Universe,Address,Channels,Position\n1,Spot 1,Spot,1,5,4,Truss\n2,Rev 1,Rev,2,5,4,Floor\n'
        + '3,Dim 1,Dim,3,5,4,\n4,Rev 2,Rev,3,1,4,\n5,Spot 2,Spot,2,261,4,\n');
      await setBank(page, 'Rev', { reversed: true });
      await setBank(page, 'Dim', { first: 4, reversed: true, lessOne: true, step: 4 });
      await page.tap('#FindOpen');
      await page.waitFor(() => document.getElementById('Find')?.hidden === false);
      const toggle = async (...numbers) => {
        for (const number of numbers) await page.tap(`#Find button[data-switch="${number}"]`);
      };
      const found = () => page.evaluate(() => ({
        title: document.getElementById('FoundTitle').textContent,
        pressed: [...document.querySelectorAll('#Find .toggle')].map((button) => `${button.getAttribute('aria-label')} ${button.getAttribute('aria-pressed')}`)
          .filter((state) => state.endsWith('true')).map((state) => state.split(' ')[0]),
        found: [...document.querySelectorAll('#Found li')].map((item) => [...item.children].filter((child) => child.tagName === 'SPAN')
          .map((child) => child.textContent).join(' | ') || item.textContent),
      }));
      await toggle(8, 10);
      assert.deepEqual(await found(), { title: 'Found', pressed: ['S8', 'S10'], found: ['2 Rev 1 | Universe 2 · Address 5 — Floor'] });
      await toggle(8);
      assert.deepEqual((await found()).found, ['4 Rev 2 | Universe 3 · Address 1', '3 Dim 1 | Universe 3 · Address 5']);
      await toggle(10, 1, 3);
      assert.deepEqual((await found()).found, ['1 Spot 1 | Universe 1 · Address 5 — Truss']);
      // S1 S3 S9: 261 on ten switches.
      await toggle(9);
      assert.deepEqual((await found()).found, ['5 Spot 2 | Universe 2 · Address 261']);
      await toggle(2);
      assert.deepEqual((await found()).found, ['No fixture of the rig is set to these switches.']);
      await toggle(2, 9);
      // Opened at the fixture.
      await page.tap('#Found button.open-at');
      await page.waitFor(() => !document.getElementById('Walk').hidden);
      assert.deepEqual(await page.evaluate(() => [document.getElementById('WalkFixture').textContent, document.getElementById('Find').hidden]),
        ['1 Spot 1', true]);
      assert.equal(await page.evaluate(() => [...document.querySelectorAll('#Walk .switches tr.on td')].map((cell) => cell.textContent).join(',')),
        switches(5).split(' ').reduce((cells, s) => { cells[Number(s.slice(1)) - 1] = 'ON'; return cells; }, Array(10).fill('')).join(','));
      await page.tap('#WalkClose');
      await page.waitFor(rigShown);
    });
  });
}
