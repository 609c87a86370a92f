// The crew's codes read off a screen: every code the share box shows, for
// an MVR's rig, a show's, 366 and 1,000 fixtures, and 200 and 600 ticks,
// is read by zbarimg off a screenshot of a laptop at 100 % and 200 % and
// of a phone at 2x and 3x; each module a whole number of device pixels, 3
// CSS pixels at least, the code whole in view. The parts, opened as links in another browser in
// any order, with repeats, a cut one and one of another version, end in
// the same rig.
//   DIPSWITCH_WEB_SCREENSHOTS=DIR keeps the first code of each as PNG;
//   DIPSWITCH_CODES_FIGURES=1 prints each link's bytes and codes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINES, openPage } from './engines.mjs';
import { openSite } from './site.mjs';
import { openFile, openRig, paste, readRig, tapTool, takeMessage } from './rigpage.mjs';
import { gdtf, mvr } from './patchfiles.mjs';
import { joinParts, readCodes } from './codes.mjs';
import { readRigLink } from '../../web/handon/link.js';
import { splitLink } from '../../web/handon/parts.js';

const SCREENSHOTS = process.env.DIPSWITCH_WEB_SCREENSHOTS;
const SCREENS = [
  { name: 'laptop', width: 1280, height: 800, scale: 1 },
  { name: 'laptop at 200 %', width: 640, height: 400, scale: 2 }, // zoomed: half the CSS pixels, each two
  { name: 'phone 2x', width: 360, height: 740, scale: 2 },
  { name: 'phone 3x', width: 360, height: 740, scale: 3 },
];

// Rigs as a show's patch has them: types of their own, positions, units.
const TYPES = [['Robe Robin MMX WashBeam (Mode 1)', 27], ['Martin MAC Aura XB (Mode 14)', 14], ['GLP impression X4 Bar 20 (Mode 3)', 45],
  ['ETC Source Four LED Series 2 Lustr (Direct)', 8], ['Chauvet Strike Array 4 (5ch)', 5], ['Generic Dimmer', 1]];
function showCsv(count) {
  let universe = 1;
  let address = 1;
  const rows = Array.from({ length: count }, (_, i) => {
    const [type, channels] = TYPES[Math.floor(i / 61) % TYPES.length];
    if (address + channels - 1 > 512) { ++universe; address = 1; }
    const row = `${101 + i},${type.split(' (')[0].split(' ').slice(1).join(' ')} ${i + 1},${type},${universe},${address},${channels},Truss ${1 + Math.floor(i / 12)},${1 + (i % 12)}`;
    address += channels;
    return row;
  });
  return `ID,Name,Type,Universe,Address,Channels,Position,Unit Number\n${rows.join('\n')}\n`;
}
// An MVR's scene of 76 fixtures of 5 types, in a layer, a group and on a
// truss, with units and x, as a small show's planner hands it on.
function showMvr() {
  const types = {};
  const fixtures = [];
  for (let type = 0; type < 5; ++type) {
    const gdtfFile = `Testwerk@Type${type}.gdtf`;
    const channels = [8, 16, 24, 12, 40][type];
    types[gdtfFile] = gdtf(`Type${type}`, { Standard: Array.from({ length: channels }, (_, i) => String(i + 1)) });
    for (let k = 0; k < [20, 16, 16, 12, 12][type]; ++k) {
      fixtures.push({ name: `Type${type} ${k + 1}`, id: String(fixtures.length + 1), gdtfFile, mode: 'Standard',
        address: String(fixtures.length * 40 + 1), in: ['layer', 'group', 'truss'][k % 3], unit: k + 1, x: k * 0.5 - 4 });
    }
  }
  return mvr(fixtures, types);
}
const CASES = [
  { name: 'an MVR\'s 76 fixtures', file: ['show.mvr', showMvr()] },
  { name: 'a show of 76 fixtures', csv: showCsv(76) },
  { name: '366 fixtures', csv: showCsv(366) },
  { name: '1,000 fixtures', csv: showCsv(1000) },
  { name: '200 ticks', csv: showCsv(1000), ticks: 200 },
  { name: '600 ticks', csv: showCsv(1000), ticks: 600 },
];

// Fixtures set from the list, count of them spread over the rig as a
// crew's are (every row built first: the list builds them as it is
// scrolled).
async function tick(page, count) {
  const rows = Number((await page.evaluate(() => document.getElementById('RigSummary').textContent)).match(/^[\d,]+/)[0].replace(',', ''));
  for (;;) {
    const built = await page.evaluate(() => {
      document.querySelector('#Rig .more')?.scrollIntoView();
      return document.querySelectorAll('#RigTable input[type=checkbox]').length;
    });
    if (built >= rows) break;
    await page.waitFor((n) => document.querySelectorAll('#RigTable input[type=checkbox]').length > n, built);
  }
  await page.evaluate((n, all) => {
    // Every row's turn by a step prime to the rig's size: the first n of them.
    const boxes = document.querySelectorAll('#RigTable input[type=checkbox]');
    for (let k = 0; k < n; ++k) {
      const box = boxes[(k * 7919) % all];
      if (!box.checked) box.click();
    }
  }, count, rows);
  await page.waitFor((n) => document.getElementById('RigSummary').textContent.endsWith(`, ${n} set`), count);
}

// The share box's codes, each read off a screenshot: paused, stepped
// through once. Returns the links read and the box's whole link.
async function readBox(page, folder, name) {
  await page.waitFor(() => document.getElementById('ShareBox')?.open && document.getElementById('ShareStatus').textContent);
  const link = await page.evaluate(() => document.getElementById('ShareLink').value);
  const count = await page.evaluate(() => Number(document.getElementById('ShareStep')?.textContent.match(/(\d+)$/)[1] ?? 1));
  if (count > 1) await page.tap('#SharePlay');
  const read = [];
  for (let n = 1; n <= count; ++n) {
    // The code itself drawn, not only its number.
    if (count > 1) await page.waitFor((at) => document.getElementById('ShareCode').getAttribute('aria-label').endsWith(`, Code ${at} of ${document.getElementById('ShareStep').textContent.split(' of ')[1]}`), n);
    const drawn = await page.evaluate(() => {
      const code = document.getElementById('ShareCode');
      const box = code.getBoundingClientRect();
      return { modules: Number(code.dataset.modules), side: parseFloat(code.getAttribute('width')), inView: box.top >= 0 && box.left >= 0 && box.bottom <= document.documentElement.clientHeight && box.right <= document.documentElement.clientWidth, scale: devicePixelRatio };
    });
    const px = drawn.side / drawn.modules;
    assert.ok(px >= 3, `${name}, code ${n}: ${px} CSS px a module`);
    assert.ok(Math.abs(px * drawn.scale - Math.round(px * drawn.scale)) < 1e-6, `${name}, code ${n}: ${px * drawn.scale} device px a module`);
    assert.ok(drawn.inView, `${name}, code ${n}: whole in view`);
    const screen = join(folder, `${n}.png`);
    await page.screenshot(screen);
    if (SCREENSHOTS && n === 1) await copyFile(screen, join(SCREENSHOTS, `${page.engine}-codes-${name.replace(/\W+/g, '-')}.png`));
    const codes = readCodes(screen);
    assert.equal(codes.length, 1, `${name}, code ${n} of ${count}: read off the screen: ${codes.map((code) => code.slice(0, 80)).join(' | ')}`);
    assert.ok(Buffer.byteLength(codes[0]) <= 666, `${name}, code ${n}: ${Buffer.byteLength(codes[0])} bytes, version 20 at most`);
    read.push(codes[0]);
    if (count > 1) await page.tap('#ShareNext');
  }
  await page.tap('#ShareBox button[value=close]');
  await page.waitFor(() => !document.getElementById('ShareBox'));
  return { read, link };
}

for (const engine of ENGINES) {
  // WebKitGTK's driver has one scale, the screen's own, and takes minutes
  // over the 1,000-fixture rigs: the codes it would show are the same
  // page's, read here in Chromium and Firefox. Its parts are read below.
  for (const screen of engine === 'webkit' ? [] : SCREENS) {
    describe(`${engine}, ${screen.name}`, () => {
      let site;
      let folder;
      before(async () => {
        folder = await mkdtemp(join(tmpdir(), 'dipswitch-codes-'));
        site = await openSite(engine, screen);
        await site.page.tap('#Button2');
        await openRig(site.page);
      });
      after(async () => {
        await site?.stop();
        await rm(folder, { recursive: true, force: true });
      });

      test('every code the share box shows reads off the screen, and its codes together are the link', async () => {
        const { page } = site;
        for (const { name, csv, file, ticks } of CASES) {
          if (file) await openFile(page, ...file);
          else await paste(page, csv);
          if (ticks) await tick(page, ticks);
          await tapTool(page, ticks ? '#RigShareTicks' : '#RigShare');
          const { read, link } = await readBox(page, folder, name);
          assert.equal(joinParts(read), link, name);
          if (process.env.DIPSWITCH_CODES_FIGURES) console.log(`${name}: ${link.length} bytes, ${read.length} codes`);
        }
      });
    });
  }

  describe(`${engine}, the parts as links`, () => {
    let site;
    let other;
    before(async () => {
      site = await openSite(engine);
      await site.page.tap('#Button2');
      await openRig(site.page);
    });
    after(async () => {
      await other?.close();
      await site?.stop();
    });

    test('opened in any order, some twice, a cut one and one of another version among them, the parts open the rig', async () => {
      const { page } = site;
      await paste(page, showCsv(1000));
      await tick(page, 3);
      const shown = await readRig(page);
      const parts = async () => {
        await tapTool(page, '#RigShare');
        await page.waitFor(() => document.getElementById('ShareBox')?.open && document.getElementById('ShareStatus').textContent);
        const link = await page.evaluate(() => document.getElementById('ShareLink').value);
        const { rig } = await readRigLink(link.slice(link.indexOf('#rig=') + 5));
        await page.tap('#ShareBox button[value=close]');
        await page.waitFor(() => !document.getElementById('ShareBox'));
        return splitLink(link, rig.id, 'en');
      };
      const codes = await parts();
      const count = codes.length;
      assert.ok(count >= 5, `${count} codes`);
      await tick(page, 4); // another version of the same rig
      const newer = await parts();
      other = await openPage(engine);
      const open = async (link) => {
        await other.evaluate((to) => { location.href = to; }, link);
        await other.waitFor(() => document.getElementById('MessageBox')?.open || document.querySelector('dialog.ask[open]')
          || document.querySelectorAll('#RigTable tbody tr').length > 0);
        return other.evaluate(() => !!document.querySelector('dialog.ask[open]'));
      };
      await other.goto(codes[2]);
      await other.waitFor(() => document.getElementById('MessageBox')?.open);
      assert.equal(await takeMessage(other), `1 of ${count} codes read. Still missing: 1–2, 4–${count}.`);
      await open(codes[2]);
      assert.equal(await takeMessage(other), `Code 3 was read already. 1 of ${count} codes read. Still missing: 1–2, 4–${count}.`);
      await open(codes[0].slice(0, -20));
      assert.match(await takeMessage(other), /cut short/);
      // Of another version: asked, and kept reading the first.
      assert.equal(await open(newer[1]), true);
      assert.match(await other.evaluate(() => document.querySelector('dialog.ask p').textContent), /another version of this rig.*\(1 of/);
      await other.tap('dialog.ask button[value=keep]');
      await other.waitFor(() => !document.querySelector('dialog.ask'));
      for (const n of [...Array(count).keys()].reverse().filter((i) => i !== 2 && i !== 0)) {
        await open(codes[n]);
        assert.match(await takeMessage(other), /codes read/);
      }
      await open(codes[0]);
      await other.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length > 0);
      // The list builds its rows as it is scrolled: the first ones, and the count.
      const got = await readRig(other);
      assert.deepEqual(got, shown.slice(0, got.length));
      assert.equal(await other.evaluate(() => document.getElementById('RigSummary').textContent), '1000 fixtures, 3 set');
      assert.equal(await other.evaluate(() => location.hash), '#rig');
    });
  });
}
