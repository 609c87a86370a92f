// The rig's work measured against its baselines, side by side in one run,
// at a CPU four times slower (Chromium's own throttling):
// - reading an MVR file of 2.7 MB (76 fixtures of 5 types, each type's GDTF
//   file with 0.5 MB of models) against the browser alone inflating and
//   parsing the same archive's XML (DecompressionStream and DOMParser);
// - reading grandMA2's XML export of 10,240 fixtures against the browser's
//   DOMParser alone on the same text;
// - reading a USITT ASCII patch of 10,240 $Patch records against splitting
//   the same text into lines and words;
// - a rig of 10,240 fixtures (twenty full universes, on positions of 16)
//   against a rig of 10: a tick, the walk's next fixture by position,
//   changing the order, and opening the rig view, each from the action
//   until the frame after it is painted. Each starts on a view that has
//   settled: the rig shown whole (the calculator gone), the walk shown,
//   so that no measure takes on the one before it; and a switch set in
//   Find by setting until the fixtures found are shown;
// - updating that rig of 10,240 by a revised patch (a fixture moved, one
//   gone, one new) against reading the same patch in its place;
// - merging a ticks link of a change a fixture, at 10 fixtures and at
//   10,240, beside opening the same rig's own link over it.
// Medians of ROUNDS turns, the two sides in turn.
//   node tests/bench/web/rig.mjs      (after scripts/web --build)
import { openPage } from '../../web/engines.mjs';
import { serve } from '../../web/serve.mjs';
import { SITE } from '../../web/site.mjs';
import { gdtf, gdtfDescription, ma2, mvr, mvrScene } from '../../web/patchfiles.mjs';
import { deflateRawSync } from 'node:zlib';

const ROUNDS = 9;
const middle = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// 76 fixtures of 5 types, as a small show's rig.
const types = {};
const descriptions = [];
const fixtures = [];
for (let type = 0; type < 5; ++type) {
  const gdtfFile = `Testwerk@Type${type}.gdtf`;
  const channels = [8, 16, 24, 12, 40][type];
  const modes = { Standard: Array.from({ length: channels }, (_, i) => String(i + 1)) };
  types[gdtfFile] = gdtf(`Type${type}`, modes, 520 * 1024);
  descriptions.push(gdtfDescription(`Type${type}`, modes));
  for (let k = 0; k < [20, 16, 16, 12, 12][type]; ++k) {
    fixtures.push({ name: `Type${type} ${k + 1}`, id: String(fixtures.length + 1), gdtfFile, mode: 'Standard',
      address: String(fixtures.length * 40 + 1), in: ['layer', 'group', 'truss'][k % 3] });
  }
}
const archive = mvr(fixtures, types);

// From a click on what the selector finds until the element of the id shows
// another text and the frame after that is painted, in ms.
const timeChange = (tab, selector, id) => tab.evaluate(async (selector, id) => {
  const shown = document.getElementById(id);
  const before = shown.textContent;
  const start = performance.now();
  document.querySelector(selector).click();
  while (shown.textContent === before) await new Promise(requestAnimationFrame);
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
  return performance.now() - start;
}, selector, id);

const server = await serve(SITE);
const big = await serve(SITE); // another origin: a store of its own
const page = await openPage('chromium', { width: 360, height: 740 });
const tab = page.raw;
const cdp = await tab.createCDPSession();
const throttle = (rate) => cdp.send('Emulation.setCPUThrottlingRate', { rate });

try {
  // Reading the MVR against the browser's own inflating and parsing.
  await page.goto(`${server.url}#rig`);
  await page.waitFor(() => document.getElementById('Rig') && !document.getElementById('Rig').hidden);
  console.log(`MVR: ${(archive.length / 1e6).toFixed(2)} MB, ${fixtures.length} fixtures of 5 types`);
  // The archive's XML deflated, as the browser alone would inflate and parse it.
  const xml = [mvrScene(fixtures), ...descriptions].map((text) => deflateRawSync(Buffer.from(text)).toString('base64'));
  await tab.evaluate((base64, parts) => {
    window.benchArchive = new File([Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0))], 'bench.mvr');
    window.benchXml = parts.map((part) => Uint8Array.from(atob(part), (ch) => ch.charCodeAt(0)));
  }, archive.toString('base64'), xml);
  const reader = [];
  const browser = [];
  await throttle(4);
  for (let round = 0; round < ROUNDS; ++round) {
    reader.push(await tab.evaluate(async () => {
      const { readPatchFile } = await import(new URL('../readers/patch.js', document.querySelector('script[type=module]').src));
      const start = performance.now();
      const { fixtures } = await readPatchFile(window.benchArchive);
      if (fixtures.length !== 76) throw new Error(`${fixtures.length} fixtures`);
      return performance.now() - start;
    }));
    browser.push(await tab.evaluate(async () => {
      const start = performance.now();
      for (const bytes of window.benchXml) {
        const text = await new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'))).text();
        new DOMParser().parseFromString(text, 'application/xml');
      }
      return performance.now() - start;
    }));
  }
  await throttle(1);
  console.log(`  the rig's reader: median ${middle(reader).toFixed(1)} ms; the browser inflating and parsing the same XML: `
    + `${middle(browser).toFixed(1)} ms; ratio ${(middle(reader) / middle(browser)).toFixed(2)} (at most 1.5)`);

  // Text read against the browser's own work on the same text.
  const ma2Text = ma2(Array.from({ length: 640 }, (_, layer) => ({
    name: `Truss ${layer + 1}`,
    fixtures: Array.from({ length: 16 }, (_, k) => ({ name: `Spot ${layer * 16 + k + 1}`, fixtureId: layer * 16 + k + 1, type: [3, 'Mac'],
      subs: [{ address: layer * 16 + k + 1, channels: 1, x: k }] })),
  })));
  const usittText = ['Ident 3:0', '$Personality 1', '$$Manuf Testwerk', '$$Model Par', '$$Footprint 1',
    ...Array.from({ length: 10240 }, (_, i) => `$Patch ${i + 1} 1 ${i + 1} 0 1\r\n  Text Par ${i + 1}`), 'EndData'].join('\r\n');
  for (const [title, text, baseline, limit] of [
    ['grandMA2 XML, 10,240 fixtures', ma2Text, 'DOMParser alone', 1.5],
    ['USITT ASCII, 10,240 $Patch records', usittText, 'splitting into lines and words', 3],
  ]) {
    const reading = [];
    const alone = [];
    await throttle(4);
    for (let round = 0; round < ROUNDS; ++round) {
      reading.push(await tab.evaluate(async (text) => {
        const { readPatchText } = await import(new URL('../readers/patch.js', document.querySelector('script[type=module]').src));
        await readPatchText(text); // the reader's module loaded, not counted
        const start = performance.now();
        const { fixtures } = await readPatchText(text);
        if (fixtures.length !== 10240) throw new Error(`${fixtures.length} fixtures`);
        return performance.now() - start;
      }, text));
      alone.push(await tab.evaluate((text, xml) => {
        const start = performance.now();
        if (xml) new DOMParser().parseFromString(text, 'application/xml');
        else text.split(/\r?\n/).map((line) => line.split(/[\s,/<>=@]+/));
        return performance.now() - start;
      }, text, text.startsWith('\ufeff<')));
    }
    await throttle(1);
    console.log(`${title}: the reader ${middle(reading).toFixed(1)} ms; ${baseline} ${middle(alone).toFixed(1)} ms; `
      + `ratio ${(middle(reading) / middle(alone)).toFixed(2)} (at most ${limit})`);
  }

  // A rig of 10 and one of 10,240, each in a store of its own, on positions
  // of 16 fixtures: it opens by position.
  const rigOf = (count) => `ID,Name,Address,Channels,Position,Unit Number\n${Array.from({ length: count },
    (_, i) => `${i + 1},Par ${i + 1},${i + 1},1,Pipe ${Math.floor(i / 16) + 1},${16 - (i % 16)}`).join('\n')}`;
  for (const [site, count] of [[server, 10], [big, 10240]]) {
    await page.goto(`${site.url}#rig`);
    await page.waitFor(() => document.getElementById('Rig') && !document.getElementById('Rig').hidden);
    await tab.evaluate((text) => { document.getElementById('PatchText').value = text; }, rigOf(count));
    await tab.click('#ReadPatch');
    await page.waitFor((count) => document.getElementById('RigSummary').textContent.startsWith(`${count} `), count);
  }
  const measured = { 10: { tick: [], next: [], order: [], open: [], find: [] }, 10240: { tick: [], next: [], order: [], open: [], find: [] } };
  for (let round = 0; round < ROUNDS; ++round) {
    for (const [site, count] of [[server, 10], [big, 10240]]) {
      await page.goto(site.url);
      await page.waitFor(() => !document.getElementById('Edit2').readOnly);
      await throttle(4);
      measured[count].open.push(await tab.evaluate(async (count) => {
        const start = performance.now();
        document.getElementById('RigButton').click();
        // Until the view is shown whole: its rig listed, the calculator gone.
        const shown = () => document.getElementById('RigSummary')?.textContent.startsWith(`${count} `)
          && !document.getElementById('Rig').hidden && document.querySelector('main:not(#Rig)').hidden;
        while (!shown()) await new Promise(requestAnimationFrame);
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
        return performance.now() - start;
      }, count));
      measured[count].tick.push(await timeChange(tab, '#RigTable tbody input', 'RigSummary'));
      // The walk opened and shown before its next fixture is asked for, as a
      // hand on the screen would find it.
      await tab.evaluate(async () => {
        document.getElementById('WalkOpen').click();
        for (let frame = 0; frame < 2; ++frame) await new Promise(requestAnimationFrame);
      });
      measured[count].next.push(await timeChange(tab, '#WalkNext', 'WalkFixture'));
      await tab.evaluate(() => document.getElementById('WalkClose').click());
      // The order changed, and back, until the list is built anew.
      for (const order of ['address', 'position']) {
        measured[count].order.push(await tab.evaluate(async (order) => {
          const select = document.getElementById('RigOrder');
          const start = performance.now();
          select.value = order;
          select.dispatchEvent(new Event('change'));
          while (document.getElementById('RigTable').dataset.order !== order) await new Promise(requestAnimationFrame);
          await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
          return performance.now() - start;
        }, order));
      }
      // Find by setting opened and shown, then a switch set.
      await tab.evaluate(async () => {
        document.getElementById('FindOpen').click();
        while (document.getElementById('Find')?.hidden !== false) await new Promise(requestAnimationFrame);
        for (let frame = 0; frame < 2; ++frame) await new Promise(requestAnimationFrame);
      });
      measured[count].find.push(await timeChange(tab, '#Find button[data-switch="1"]', 'FoundList'));
      await tab.evaluate(() => document.getElementById('FindClose').click());
      await throttle(1);
    }
  }
  for (const [action, limit] of [['tick', 1.25], ['next', 1.25], ['order', 10], ['open', 10], ['find', 1.25]]) {
    const small = middle(measured[10][action]);
    const large = middle(measured[10240][action]);
    console.log(`${action}: 10 fixtures ${small.toFixed(1)} ms, 10,240 fixtures ${large.toFixed(1)} ms; ratio ${(large / small).toFixed(2)} (at most ${limit})`);
  }

  // The rig of 10,240 updated by a revised patch against the same patch
  // read in its place, from the click that reads it to what the rig says.
  const revised = rigOf(10240).replace('\n1,Par 1,1,1,', '\n1,Par 1,2,1,').replace(/\n2,Par 2,[^\n]*/, '') + '\n10241,Par 10241,20,512,1,Pipe 1,1';
  const readOver = (how) => tab.evaluate(async (text, how) => {
    document.getElementById('RigAnnouncer').textContent = '';
    document.getElementById('PatchText').value = text;
    const start = performance.now();
    document.getElementById('ReadPatch').click();
    let asked = 0;
    while (document.getElementById('RigAnnouncer').textContent === '') {
      const box = document.querySelector('dialog.ask[open]');
      // The question is the technician's time, not the rig's: not counted.
      if (box) {
        const waited = performance.now();
        box.querySelector(`button[value=${how}]`).click();
        asked += performance.now() - waited;
      }
      await new Promise(requestAnimationFrame);
    }
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    return performance.now() - start - asked;
  }, revised, how);
  await page.goto(`${big.url}#rig`);
  await page.waitFor(() => document.getElementById('RigSummary')?.textContent.startsWith('10240 '));
  const updating = [];
  const reading = [];
  for (let round = 0; round < ROUNDS; ++round) {
    for (const how of ['update', 'yes']) {
      // The rig as it was, one fixture set.
      await tab.evaluate(async (text) => {
        document.getElementById('RigAnnouncer').textContent = '';
        document.getElementById('PatchText').value = text;
        document.getElementById('ReadPatch').click();
        for (;;) {
          document.querySelector('dialog.ask[open] button[value=yes]')?.click();
          if (document.getElementById('RigAnnouncer').textContent !== '') break;
          await new Promise(requestAnimationFrame);
        }
        document.querySelector('#RigTable tbody input').click();
        while (!document.querySelector('#RigTable tbody input').checked) await new Promise(requestAnimationFrame);
      }, rigOf(10240));
      await throttle(4);
      (how === 'update' ? updating : reading).push(await readOver(how));
      await throttle(1);
    }
  }
  console.log(`update: the rig of 10,240 updated ${middle(updating).toFixed(1)} ms; the same patch read in its place ${middle(reading).toFixed(1)} ms; `
    + `ratio ${(middle(updating) / middle(reading)).toFixed(2)} (at most 1.5)`);

  // A ticks link of a change a fixture merged, at 10 fixtures and at
  // 10,240, beside the same rig's own link opened over it (whose changes
  // merge too).
  const linksOf = () => tab.evaluate(async () => {
    const base = new URL('..', document.querySelector('script[type=module]').src);
    const merge = await import(new URL('rig/merge.js', base));
    const { packTicks } = await import(new URL('handon/ticks.js', base));
    const share = await import(new URL('handon/link.js', base));
    const db = await new Promise((resolve) => { const request = indexedDB.open('dipswitch-rig'); request.onsuccess = () => resolve(request.result); });
    const rig = await new Promise((resolve) => { const request = db.transaction('rig').objectStore('rig').get('current'); request.onsuccess = () => resolve(request.result); });
    db.close();
    const keys = merge.identities(rig.fixtures);
    const at = (f) => [f.universe, f.address, 0];
    const log = new Map(keys.map((key, i) => [key, { set: i % 2 === 0, time: 2000000000 + i, at: at(rig.fixtures[i]) }]));
    const id = Array.from(atob(rig.id.replaceAll('-', '+').replaceAll('_', '/')), (ch) => ch.charCodeAt(0));
    const ticks = await share.linkData(packTicks({ rig: id, log, clock: 2000000000 }));
    const crew = { changes: rig.fixtures.flatMap((f, i) => (i % 2 ? [[i, { set: true, time: 0, at: at(f) }]] : [])), typeChanges: [] };
    const own = (await share.rigLink(rig, crew, () => 0, 'en')).split('#rig=')[1];
    return { ticks, own };
  });
  const merged = { 10: { ticks: [], rig: [] }, 10240: { ticks: [], rig: [] } };
  for (const [site, count] of [[server, 10], [big, 10240]]) {
    await page.goto(`${site.url}#rig`);
    await page.waitFor((count) => document.getElementById('RigSummary')?.textContent.startsWith(`${count} `), count);
    const links = await linksOf();
    for (let round = 0; round < ROUNDS; ++round) {
      for (const mark of ['ticks', 'rig']) {
        await throttle(4);
        merged[count][mark].push(await tab.evaluate(async (mark, data) => {
          document.getElementById('RigAnnouncer').textContent = '';
          const start = performance.now();
          location.hash = `#${mark}=${data}`;
          while (document.getElementById('RigAnnouncer').textContent === '') await new Promise(requestAnimationFrame);
          await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
          const took = performance.now() - start;
          if (document.getElementById('MessageBox').open) document.querySelector('#MessageBox button').click();
          return took;
        }, mark, mark === 'ticks' ? links.ticks : links.own));
        await throttle(1);
      }
    }
  }
  const [small, large] = [middle(merged[10].ticks), middle(merged[10240].ticks)];
  console.log(`merge: a ticks link of 10 changes ${small.toFixed(1)} ms, of 10,240 changes ${large.toFixed(1)} ms (ratio ${(large / small).toFixed(2)}); `
    + `the same rig's own link ${middle(merged[10].rig).toFixed(1)} ms and ${middle(merged[10240].rig).toFixed(1)} ms`);
} finally {
  await page.close();
  await server.close();
  await big.close();
}
