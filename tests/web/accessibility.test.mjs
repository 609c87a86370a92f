// What assistive technology is given: axe-core finds nothing in any engine;
// in Chromium's accessibility tree the field is named by its label in the
// current language, the grid has its column headers S1 to S10 and cells
// named ON, OFF or nothing, and the switch the keyboard is on is current.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES } from './engines.mjs';
import { axeViolations, openSite, typeAddress } from './site.mjs';

for (const engine of ENGINES) {
  describe(engine, () => {
    let site;
    before(async () => {
      site = await openSite(engine);
    });
    after(() => site?.stop());

    test('axe-core finds nothing: at start, with ERROR!, in English, with the message box', async () => {
      const { page } = site;
      assert.deepEqual(await axeViolations(page), [], 'at start');
      await typeAddress(page, '12 ');
      assert.deepEqual(await axeViolations(page), [], 'ERROR!');
      await page.tap('#Button2');
      await page.tap('#StringGrid1 tr.on td:nth-child(4)');
      assert.deepEqual(await axeViolations(page), [], 'English');
      await page.tap('#Label4');
      assert.deepEqual(await axeViolations(page), [], 'message box');
      await page.press('Escape');
    });
  });
}

const CHROMIUM = ENGINES.includes('chromium');
describe('chromium\'s accessibility tree', { skip: !CHROMIUM && 'chromium not among the engines' }, () => {
  let site;
  before(async () => {
    site = await openSite('chromium');
  });
  after(() => site?.stop());

  const tree = async () => site.page.raw.accessibility.snapshot({ interestingOnly: false });
  const find = (node, match, found = []) => {
    if (match(node)) found.push(node);
    for (const child of node.children ?? []) find(child, match, found);
    return found;
  };

  test('the field is named by its label, in each language', async () => {
    for (const [button, name] of [['#Button2', 'DMX Address:'], ['#Button4', 'Adresse DMX:'], ['#Button3', 'DMX-Adresse:']]) {
      await site.page.tap(button);
      const fields = find(await tree(), (node) => node.role === 'textbox');
      assert.deepEqual(fields.map((field) => field.name), [name], button);
    }
  });

  test('the grid: column headers S1 to S10, cells ON, OFF or empty, ERROR! describes the field', async () => {
    await typeAddress(site.page, '5');
    const root = await tree();
    const [grid] = find(root, (node) => node.role === 'grid');
    assert.equal(grid.name, 'DIP-Schalter');
    assert.deepEqual(find(grid, (node) => node.role === 'columnheader').map((header) => header.name),
      ['S1', 'S2', 'S3', 'S4', 'S5', 'S6', 'S7', 'S8', 'S9', 'S10']);
    const cells = find(grid, (node) => node.role === 'gridcell').map((cell) => cell.name ?? '');
    assert.deepEqual(cells.slice(0, 10), ['ON', '', 'ON', '', '', '', '', '', '', '']);
    assert.deepEqual(cells.slice(10), ['', 'OFF', '', 'OFF', 'OFF', 'OFF', 'OFF', 'OFF', 'OFF', 'OFF']);
    await typeAddress(site.page, '5 ');
    const [field] = find(await tree(), (node) => node.role === 'textbox');
    assert.equal(field.description, 'ERROR!');
  });

  test('the switch the keyboard is on is the grid\'s current cell, with its state', async () => {
    await typeAddress(site.page, '1');
    await site.page.press('Tab');
    await site.page.press('ArrowRight'); // S2, which is OFF
    const current = () => site.page.evaluate(() => {
      const grid = document.getElementById('StringGrid1');
      const cell = document.getElementById(grid.getAttribute('aria-activedescendant'));
      return `${grid.rows[0].cells[cell.cellIndex].textContent} ${cell.textContent}`;
    });
    assert.equal(await current(), 'S2 OFF');
    await site.page.press('PageUp');
    assert.equal(await current(), 'S2 ON');
    assert.equal(await site.page.evaluate(() => document.getElementById('announcer').textContent), 'S2 ON, DMX-Adresse: 3');
  });
});
