// One truth for the crew, in each engine: the load-ins where phones used to
// disagree, or showed set a fixture nobody set, as one table. Two or three
// phones, each a browser of its own, offline once they have the page; each
// case reads its patches, ticks, sends ticks and rig links between the
// phones, and ends with every phone reloaded and showing what it must.
// Then a store of the page before, upgraded: its ticks in the crew's log,
// and an older page holding it named.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage } from './engines.mjs';
import { SITE } from './site.mjs';
import { serve } from './serve.mjs';
import { openRig, readRig, rigShown, setBank, settled, sharedLink, takeMessage } from './rigpage.mjs';
import { FIXTURE } from '../../web/rig/merge.js';
import { packTicks } from '../../web/handon/ticks.js';
import { linkData } from '../../web/handon/link.js';

const csv = (rows, columns = 'ID,Name,Type,Universe,Address,Channels') => `${columns}\n${rows.map((row) => row.join(',')).join('\n')}\n`;
const spots = (moved = {}) => csv(Array.from({ length: 6 }, (_, k) => {
  const id = k + 1;
  const [universe, address] = moved[id] ?? [1, 1 + k * 16];
  return [id, `Spot ${id}`, 'Spot', universe, address, 16];
}));
const dimmers = (moved = {}) => csv(Array.from({ length: 40 }, (_, k) => {
  const [universe, address] = moved[k + 1] ?? [2, k + 1];
  return [k + 1, `Dimmer ${k + 1}`, 'Dimmer', universe, address, 1];
}));
const noIds = (moved = {}) => csv(['Front', 'Back', 'Side', 'Top'].map((name, k) => [name, moved[name] ?? 1 + k * 10, 8]), 'Name,Address,Channels');

// Each step: [what, phone, ...]. 'read' answers the question, where there is
// one, as told ('yes' replaces); 'send' opens one phone's Share ticks link
// on another; 'link' its rig link, answered as told where asked; 'says'
// what the phone's update line says; 'set' what is set on each phone (by
// ID, or name where none), all others not; 'skewed' a ticks link of a phone
// whose clock is that many seconds off, with one change of a fixture 3 s
// after the clocks' true now.
const CASES = [
  {
    name: 'a phone that reads a revision itself stays in the crew; its ticks land only where they were made',
    phones: 2,
    steps: [['read', 0, dimmers()], ['read', 1, dimmers()], ['tick', 0, '31'], ['tick', 0, '40'],
      ['read', 0, dimmers({ 31: [1, 101] }), 'update'], ['send', 0, 1],
      ['set', [['40'], ['31', '40']]], ['says', 1, /^2 changes came, 2 fixtures changed\. Changed: 31 Dimmer 31, 40 Dimmer 40\.$/]],
  },
  {
    name: 'a tick taken off stays off through the crew\'s newer rig link, and the phones agree once they merge',
    phones: 2,
    steps: [['read', 0, spots()], ['read', 1, spots()], ['tick', 1, '2'], ['send', 1, 0], ['set', [['2'], ['2']]],
      ['untick', 0, '2'], ['read', 1, spots({ 5: [2, 1] }), 'update'], ['link', 1, 0, 'update'], ['set', [[], ['2']]],
      ['send', 0, 1], ['send', 1, 0], ['set', [[], []]]],
  },
  {
    name: 'three phones, one of them given the rig by link, are one crew; a change reaches the third through the second',
    phones: 3,
    steps: [['read', 0, spots()], ['link', 0, 1, 'yes'], ['read', 2, spots()], ['tick', 1, '3'], ['send', 1, 2],
      ['tick', 2, '4'], ['send', 2, 0], ['set', [['3', '4'], ['3'], ['3', '4']]]],
  },
  {
    name: 'updated without IDs: matched by name, only the one moved is no longer set',
    phones: 1,
    steps: [['read', 0, noIds()], ['tick', 0, 'Front'], ['tick', 0, 'Back'], ['tick', 0, 'Side'],
      ['read', 0, noIds({ Side: 100 }), 'update'], ['says', 0, 'Updated: 3 unchanged, 1 moved, 0 removed, 0 added.'],
      ['set', [['Front', 'Back']]]],
  },
  {
    name: 'a bank changed after a tick takes the ticks off its fixtures and says so; the other phone takes the bank with the ticks',
    phones: 2,
    steps: [['read', 0, spots()], ['read', 1, spots()], ['tick', 0, '1'], ['tick', 0, '2'], ['bank', 0, 'Spot', { reversed: true }],
      ['says', 0, 'The address setting of Spot changes how 2 fixtures are set: they are no longer set.'], ['set', [[], []]],
      ['tick', 0, '1'], ['send', 0, 1], ['says', 1, /Spot has another phone's address setting now/], ['set', [['1'], ['1']]],
      ['switches', [0, 1], '1']],
  },
  {
    name: 'rotary dials set for a type on one phone are the crew\'s: a tick made on its switches no longer stands on the other',
    phones: 2,
    steps: [['read', 0, spots()], ['read', 1, spots()], ['tick', 1, '2'], ['setting', 0, 'Spot', '3 dials (0–9)'], ['tick', 0, '1'],
      ['send', 0, 1], ['says', 1, /Spot has another phone's address setting now/], ['set', [['1'], ['1']]], ['switches', [0, 1], '2']],
  },
  {
    name: 'a channel count given by hand stands through an update, on this phone and the crew\'s',
    phones: 2,
    steps: [['read', 0, spots()], ['read', 1, spots()], ['channels', 0, 'Spot', 20], ['tick', 0, '6'], ['send', 0, 1],
      ['read', 0, spots({ 6: [3, 1] }), 'update'], ['count', [0, 1], '1', '20']],
  },
  {
    name: 'a type renamed by a revision keeps its bank, so its ticks stand; a type split in two says its bank went back',
    phones: 1,
    steps: [['read', 0, csv([[1, 'Mac 1', 'Mac 250 Mode 1', 1, 1, 16], [2, 'Mac 2', 'Mac 250 Mode 1', 1, 17, 16]])],
      ['bank', 0, 'Mac 250 Mode 1', { reversed: true }], ['tick', 0, '1'], ['tick', 0, '2'],
      ['read', 0, csv([[1, 'Mac 1', 'Mac 250 Mode 2', 1, 1, 16], [2, 'Mac 2', 'Mac 250 Mode 2', 1, 17, 16]]), 'update'],
      ['says', 0, 'Updated: 2 unchanged, 0 moved, 0 removed, 0 added.'], ['set', [['1', '2']]],
      ['read', 0, csv([[1, 'Mac 1', 'Mac A', 1, 1, 16], [2, 'Mac 2', 'Mac B', 1, 17, 16]]), 'update'],
      ['says', 0, 'Updated: 0 unchanged, 2 moved, 0 removed, 0 added. The switch bank of Mac 250 Mode 2 could not be carried to Mac A: '
        + 'Mac A has the plain bank; set it under Address settings. The switch bank of Mac 250 Mode 2 could not be carried to Mac B: '
        + 'Mac B has the plain bank; set it under Address settings.'], ['set', [[]]]],
  },
  {
    name: 'ticks from a phone whose clock is hours off: the clock is named, and the changes it may have put the wrong way round',
    phones: 1,
    steps: [['read', 0, spots()], ['tick', 0, '1'], ['skewed', 0, -7200, '1', false],
      ['says', 0, '1 change came, 0 fixtures changed. The other phone\'s clock is 2 h behind this one\'s: these may be in the wrong order: 1 Spot 1.'],
      ['set', [['1']]]],
  },
];

for (const engine of ENGINES) {
  describe(engine, () => {
    const phones = [];
    before(async () => {
      for (let k = 0; k < 3; ++k) {
        const server = await serve(SITE);
        const page = await openPage(engine);
        await page.goto(server.url);
        // Visited once, so that the page works offline from here on.
        await page.waitFor(async () => (await navigator.serviceWorker.ready).active?.state === 'activated');
        await page.reload();
        await page.waitFor(() => !!navigator.serviceWorker.controller && !document.getElementById('Edit2').readOnly);
        await page.evaluate(() => document.getElementById('Button2').click());
        await openRig(page);
        phones.push({ page, server, url: server.url });
      }
      for (const { server } of phones) await server.close();
    });
    after(async () => {
      for (const { page } of phones) await page.close();
    });

    const ticks = async (page) => (await readRig(page)).filter((row) => row[6]).map((row) => row[0] || row[1]);
    const box = (page, label) => page.evaluate((label) => [...document.querySelectorAll('#RigTable tbody tr')]
      .find((tr) => (tr.cells[0].textContent || tr.cells[1].querySelector('span').textContent) === label).dataset.fixture, label);
    async function tick(page, label, set) {
      const fixture = await box(page, label);
      await page.evaluate((fixture) => document.querySelector(`#RigTable input[data-fixture="${fixture}"]`).click(), fixture);
      await page.waitFor((fixture, set) => document.querySelector(`#RigTable input[data-fixture="${fixture}"]`).checked === set, fixture, set);
    }
    async function read(page, text, answer = 'yes') {
      await page.evaluate((text) => {
        document.getElementById('RigAnnouncer').textContent = '';
        document.getElementById('PatchText').value = text;
        document.getElementById('ReadPatch').click();
      }, text);
      await settled(page);
      if (await page.evaluate(() => !!document.querySelector('dialog.ask[open]'))) {
        await page.tap(`dialog.ask button[value=${answer}]`);
        await page.waitFor(() => !document.querySelector('dialog.ask'));
        await settled(page);
      }
    }
    // A link opened on a phone at its own copy of the page, the question
    // answered where there is one, the message closed.
    async function open(phone, link, answer) {
      await phone.page.evaluate(() => { document.getElementById('RigAnnouncer').textContent = ''; });
      await phone.page.goto(`${phone.url}${link.slice(link.indexOf('#'))}`);
      await phone.page.waitFor(rigShown);
      await settled(phone.page);
      if (await phone.page.evaluate(() => !!document.querySelector('dialog.ask[open]'))) {
        await phone.page.tap(`dialog.ask button[value=${answer}]`);
        await phone.page.waitFor(() => !document.querySelector('dialog.ask') && document.getElementById('RigAnnouncer').textContent !== '');
      }
      await takeMessage(phone.page);
    }

    for (const { name, phones: count, steps } of CASES) {
      test(name, async () => {
        for (const [what, ...args] of steps) {
          const [k] = args;
          const phone = phones[k];
          if (what === 'read') await read(phone.page, args[1], args[2]);
          else if (what === 'tick' || what === 'untick') await tick(phone.page, args[1], what === 'tick');
          else if (what === 'send') await open(phones[args[1]], await sharedLink(phone.page, '#RigShareTicks'));
          else if (what === 'link') await open(phones[args[1]], await sharedLink(phone.page, '#RigShare'), args[2]);
          else if (what === 'bank') await setBank(phone.page, args[1], args[2]);
          else if (what === 'setting') {
            // A setting chosen by its name in the type's list of settings.
            await phone.page.evaluate((type, label) => {
              const select = [...document.querySelectorAll('#BankList fieldset')].find((set) => set.querySelector('legend').textContent === type).querySelector('select');
              select.value = [...select.options].find((option) => option.textContent === label).value;
              select.dispatchEvent(new Event('change'));
            }, args[1], args[2]);
            await phone.page.waitFor((type, label) => [...document.querySelectorAll('#BankList fieldset')]
              .find((set) => set.querySelector('legend').textContent === type).querySelector('select').selectedOptions[0]?.textContent === label, args[1], args[2]);
          }
          else if (what === 'skewed') {
            const id = await phone.page.evaluate(() => new Promise((resolve, reject) => {
              const request = indexedDB.open('dipswitch-rig');
              request.onerror = () => reject(request.error);
              request.onsuccess = () => {
                const get = request.result.transaction('rig').objectStore('rig').get('current');
                get.onsuccess = () => { resolve(get.result.id); request.result.close(); };
              };
            }));
            const clock = Math.floor(Date.now() / 1000) + args[1];
            const log = new Map([[`${FIXTURE}#${args[2]}`, { set: args[3], time: clock + 3, at: [1, 1, 0] }]]);
            await open(phone, `#ticks=${await linkData(packTicks({ rig: [...Buffer.from(id, 'base64url')], log, clock }))}`);
          }
          else if (what === 'channels') {
            await phone.page.evaluate((type, value) => {
              const field = [...document.querySelectorAll('#BankList fieldset')].find((set) => set.querySelector('legend').textContent === type);
              const input = field.querySelector('input.channels');
              input.value = value;
              input.dispatchEvent(new Event('change'));
            }, args[1], args[2]);
            await phone.page.waitFor((value) => document.querySelector('#RigTable tbody tr').cells[4].textContent.startsWith(`${value} `), args[2]);
          } else if (what === 'says') {
            const said = await phone.page.evaluate(() => document.getElementById('RigUpdate').textContent);
            if (args[1] instanceof RegExp) assert.match(said, args[1]);
            else assert.equal(said, args[1]);
          } else if (what === 'set') {
            assert.deepEqual(await Promise.all(phones.slice(0, count).map(({ page }) => ticks(page))), args[0]);
          } else if (what === 'switches') {
            const drawn = await Promise.all(args[0].map((p) => readRig(phones[p].page).then((rows) => rows.find((row) => row[0] === args[1])[5])));
            assert.equal(new Set(drawn).size, 1, `the same switches on every phone: ${drawn}`);
          } else if (what === 'count') {
            for (const p of args[0]) {
              assert.equal((await readRig(phones[p].page)).find((row) => row[0] === args[1])[4].split(' ')[0], args[2]);
            }
          }
        }
        // What each phone shows is kept: the same after a reload, offline.
        const shown = await Promise.all(phones.slice(0, count).map(({ page }) => readRig(page)));
        for (const [k, { page }] of phones.slice(0, count).entries()) {
          await page.reload();
          await page.waitFor(rigShown);
          await page.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length > 0);
          assert.deepEqual(await readRig(page), shown[k], `phone ${k + 1} reloaded`);
        }
      });
    }

    test('a store of the page before keeps its ticks in the crew\'s log and joins its crew; an older page holding it is named, then gives way', async () => {
      const server = await serve(SITE);
      const [phone, other] = phones;
      const FIXTURES = Array.from({ length: 4 }, (_, k) => ({ id: String(k + 1), name: `Spot ${k + 1}`, type: 'Spot', universe: 1, address: 1 + k * 16, channels: 16 }));
      try {
        // The page before, its store in its layout: a rig with no ID, its ticks by the fixtures' places.
        await phone.page.goto(`${server.url}sw.js`);
        await phone.page.evaluate((fixtures) => new Promise((resolve, reject) => {
          const request = indexedDB.open('dipswitch-rig', 2);
          request.onupgradeneeded = () => { for (const name of ['rig', 'ticks', 'banks', 'log']) request.result.createObjectStore(name); };
          request.onsuccess = () => {
            const db = request.result;
            const transaction = db.transaction(['rig', 'ticks'], 'readwrite');
            transaction.objectStore('rig').put({ serial: 'before', name: 'Old rig', sortBy: 'address', fixtures }, 'current');
            for (const index of [0, 2]) transaction.objectStore('ticks').put(true, ['before', index]);
            transaction.oncomplete = () => { window.held = db; resolve(); };
          };
          request.onerror = () => reject(request.error);
        }), FIXTURES);
        let page = phone.page;
        let tab = null;
        if (engine !== 'webkit') {
          // Held open by that page in another tab: the new page says what to close
          // (in German, the page's first language at an origin new to it).
          tab = await phone.page.newTab(`${server.url}#rig`);
          await tab.waitForFunction(() => document.getElementById('MessageBox')?.open, { timeout: 10000, polling: 50 });
          assert.match(await tab.evaluate(() => document.getElementById('MessageText').textContent), /^Eine frühere Version dieser Seite ist in einem anderen Tab/);
          await phone.page.evaluate(() => window.held.close());
          await tab.evaluate(() => document.querySelector('#MessageBox button').click());
          page = {
            evaluate: (fn, ...args) => tab.evaluate(fn, ...args),
            waitFor: (fn, ...args) => tab.waitForFunction(fn, { timeout: 10000, polling: 50 }, ...args),
            tap: (selector) => tab.tap(selector),
          };
        } else {
          await phone.page.evaluate(() => window.held.close());
          await phone.page.goto(`${server.url}#rig`);
        }
        await page.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 4);
        assert.deepEqual(await ticks(page), ['1', '3']);
        // Known by what it holds: a phone that reads the same patch is of its crew.
        await read(other.page, csv(FIXTURES.map((f) => [f.id, f.name, f.type, f.universe, f.address, f.channels])));
        await open(other, await sharedLink(page, '#RigShareTicks'));
        assert.match(await other.page.evaluate(() => document.getElementById('RigUpdate').textContent), /^2 changes came, 2 fixtures changed\./);
        assert.deepEqual(await ticks(other.page), ['1', '3']);
        await tab?.close();
      } finally {
        await server.close();
      }
    });
  });
}
