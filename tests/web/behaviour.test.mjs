// The page does what the window does: typing, Enter, taps on the switches,
// the grid's keys, the languages, the credits, the exit; in every engine,
// on a phone-sized page with touch.
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { ENGINES } from './engines.mjs';
import { ALL_SWITCHES, messageBox, openSite, readState, typeAddress } from './site.mjs';

// Text typed into the emptied field, and what the page shows afterwards.
const TYPING = [
  { typed: '5', text: '5', on: [1, 3] },
  { typed: '51', text: '51', on: [1, 2, 5, 6] },
  { typed: '512', text: '512', on: [10] },
  { typed: '5120', text: '1023', on: ALL_SWITCHES }, // above 1023 becomes 1023
  { typed: '0x3FF', text: '0x3FF', on: ALL_SWITCHES }, // 1023 is kept as typed
  { typed: ' 12', text: ' 12', on: [3, 4] },
  { typed: '$C', text: '$C', on: [3, 4] },
  { typed: '+512', text: '+512', on: [10] },
  { typed: '0512', text: '0512', on: [10] },
  { typed: 'x200', text: 'x200', on: [10] },
  { typed: '-7', text: '-7', on: [] },
  // Not an address: ERROR!, and the switches keep the last address read.
  { typed: '12 ', text: '12 ', on: [3, 4], error: true },
  { typed: '5 12', text: '5 12', on: [1, 3], error: true },
  { typed: '-$200', text: '-$200', on: [], error: true },
  // Each key is read at once: past 1023 the field becomes 1023, and stays so.
  { typed: '2147483648', text: '1023', on: ALL_SWITCHES },
  { typed: 'abc', text: 'abc', on: [], error: true },
];

// Text pasted whole into the field holding 0.
const PASTED = [
  { pasted: '$3FF', on: ALL_SWITCHES },
  { pasted: '$FFFFFFFF', on: [] }, // a 32-bit pattern: -1
  { pasted: '-2147483648', on: [] },
  { pasted: '2147483648', on: [], error: true }, // too large for 32 bits
  { pasted: '0x', on: [], error: true },
];

// Enter in the field: with text that is not an address, the message box,
// then "1".
const ENTER = [
  { typed: '7', message: null, text: '7', on: [1, 2, 3] },
  { typed: '', message: 'Only integer values from 1 to 1023 !', text: '1', on: [1] },
  { typed: '12 ', message: 'Only integer values from 1 to 1023 !', text: '1', on: [1] },
];

// The grid's keys from the switch S3 the keyboard is on, as on the desktop:
// the column it is on afterwards, and what the key does to that switch.
const GRID_KEYS = [
  { key: 'ArrowLeft', column: 2, effect: null },
  { key: 'ArrowRight', column: 4, effect: null },
  { key: 'Home', column: 1, effect: null },
  { key: 'End', column: 10, effect: null },
  { key: 'ArrowUp', column: 3, effect: 'OFF' }, // to the OFF row
  { key: 'PageUp', column: 3, effect: 'ON' }, // to the ON row
  { key: 'Control+Home', column: 1, effect: 'ON' }, // to S1's ON row
  { key: 'Control+End', column: 10, effect: null },
  { key: 'ArrowDown', column: 3, effect: null }, // already lowest
  { key: 'PageDown', column: 3, effect: null },
];

const LANGUAGES = [
  { button: '#Button2', lang: 'en', address: 'DMX Address:', settings: 'DIP Switch Settings', exit: 'End' },
  { button: '#Button4', lang: 'fr', address: 'Adresse DMX:', settings: 'Réglage Interrupteurs DIP', exit: 'Quitter' },
  { button: '#Button3', lang: 'de', address: 'DMX-Adresse:', settings: 'DIP-Schalter-Einstellungen:', exit: 'Ende' },
];

const cell = (row, number) => `#StringGrid1 tr.${row} td:nth-child(${number})`;

for (const engine of ENGINES) {
  describe(engine, () => {
    let site;
    let page;
    // WebKitGTK (2.50, 2.52) aborts its web process (SIGABRT, from a
    // JavaScriptCore timer) in almost every run of this file in one window,
    // mostly after the last check, now and then before one: there each test
    // has a browser of its own. DIPSWITCH_WEBKIT_ONE_WINDOW=1 (with
    // DIPSWITCH_WEBKIT_LOG) shows the abort again.
    const own = engine === 'webkit' && process.env.DIPSWITCH_WEBKIT_ONE_WINDOW !== '1';
    const start = async () => {
      site = await openSite(engine);
      page = site.page;
    };
    const stop = () => site?.stop();
    if (own) {
      beforeEach(start);
      afterEach(stop);
    } else {
      before(start);
      after(stop);
    }

    test('opens at address 0 with every switch OFF, in German', async () => {
      assert.deepEqual(await readState(page), { text: '0', on: [], oneStatePerSwitch: true, error: '' });
      assert.deepEqual(await page.evaluate(() => ({
        headers: [...document.querySelectorAll('#StringGrid1 th')].map((header) => header.textContent),
        label: document.getElementById('Label1').textContent,
        title: document.title,
        lang: document.documentElement.lang,
      })), {
        headers: ['S1', 'S2', 'S3', 'S4', 'S5', 'S6', 'S7', 'S8', 'S9', 'S10'],
        label: 'DMX-Adresse:',
        title: 'Velkaro',
        lang: 'de',
      });
    });

    test('typing 5, 1, 2 shows each address as it is typed', async () => {
      await site.fresh();
      await typeAddress(page, '');
      for (const { typed, text, on } of TYPING.slice(0, 3)) {
        await page.type(typed.at(-1));
        assert.deepEqual(await readState(page), { text, on, oneStatePerSwitch: true, error: '' }, typed);
      }
    });

    test('every form of address text, and text that is none', async () => {
      for (const { typed, text, on, error } of TYPING) {
        await site.fresh();
        await typeAddress(page, typed);
        assert.deepEqual(await readState(page),
          { text, on, oneStatePerSwitch: true, error: error ? 'ERROR!' : '' }, JSON.stringify(typed));
      }
    });

    test('pasted text is read whole', async () => {
      for (const { pasted, on, error } of PASTED) {
        await site.fresh();
        await page.evaluate((text) => {
          const field = document.getElementById('Edit2');
          field.focus();
          field.select();
          // What a paste does to the field: one change with all of the text.
          document.execCommand('insertText', false, text);
        }, pasted);
        assert.deepEqual(await readState(page),
          { text: pasted, on, oneStatePerSwitch: true, error: error ? 'ERROR!' : '' }, pasted);
      }
    });

    test('Enter on text that is not an address shows the message, then 1', async () => {
      for (const { typed, message, text, on } of ENTER) {
        await site.fresh();
        await typeAddress(page, typed);
        await page.press('Enter');
        assert.equal(await messageBox(page), message, JSON.stringify(typed));
        if (message) {
          // Modal: the field takes nothing while the box is open.
          await page.type('9');
          assert.equal(await page.evaluate(() => document.getElementById('Edit2').value), typed);
          await page.press('Enter'); // on its OK button
          // Closed, the box lets the handler go on: the field then reads 1.
          await page.waitFor((after) => !document.getElementById('MessageBox').open
            && document.getElementById('Edit2').value === after, text);
        }
        assert.deepEqual(await readState(page), { text, on, oneStatePerSwitch: true, error: '' }, JSON.stringify(typed));
      }
    });

    test('a tap on an ON or OFF cell sets its switch and writes the address', async () => {
      await site.fresh();
      await page.tap(cell('on', 3));
      assert.deepEqual(await readState(page), { text: '4', on: [3], oneStatePerSwitch: true, error: '' });
      assert.equal(await page.evaluate(() => document.getElementById('announcer').textContent), 'S3 ON, DMX-Adresse: 4');
      await page.tap(cell('on', 10));
      assert.equal((await readState(page)).text, '516');
      await page.tap(cell('off', 3));
      assert.deepEqual(await readState(page), { text: '512', on: [10], oneStatePerSwitch: true, error: '' });
      assert.equal(await page.evaluate(() => document.getElementById('announcer').textContent), 'S3 OFF, DMX-Adresse: 512');
      // The header is no switch.
      await page.tap('#StringGrid1 th:nth-child(5)');
      assert.deepEqual(await readState(page), { text: '512', on: [10], oneStatePerSwitch: true, error: '' });
    });

    test('a tap on a switch with ERROR! showing writes the switches\' address', async () => {
      await site.fresh();
      await typeAddress(page, '12 ');
      await page.tap(cell('off', 1));
      assert.deepEqual(await readState(page), { text: '12', on: [3, 4], oneStatePerSwitch: true, error: '' });
    });

    test('the grid\'s keys move the framed switch and set it as on the desktop', async () => {
      for (const { key, column, effect } of GRID_KEYS) {
        await site.fresh();
        const start = effect === 'OFF' ? '1023' : '0';
        await typeAddress(page, start);
        await page.press('Tab'); // into the grid, on S1
        await page.press('ArrowRight');
        await page.press('ArrowRight');
        await page.press(key);
        const framed = await page.evaluate(() => [...document.querySelectorAll('#StringGrid1 tr.on td')]
          .findIndex((switchCell) => switchCell.classList.contains('framed')) + 1);
        assert.equal(framed, column, key);
        const expected = Number(start) + (effect === 'ON' ? 1 << (column - 1) : 0) - (effect === 'OFF' ? 1 << (column - 1) : 0);
        assert.equal((await readState(page)).text, String(expected), key);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'StringGrid1', key);
      }
    });

    test('the language buttons change the captions and nothing else', async () => {
      await site.fresh();
      await typeAddress(page, '12 ');
      for (const { button, lang, address, settings, exit } of LANGUAGES) {
        await page.tap(button);
        assert.deepEqual(await page.evaluate(() => ({
          lang: document.documentElement.lang,
          address: document.getElementById('Label1').textContent,
          settings: document.getElementById('Label2').textContent,
          exit: document.getElementById('Button1').textContent,
          fieldName: document.getElementById('Edit2').labels[0].textContent,
        })), { lang, address, settings, exit, fieldName: address }, button);
        assert.deepEqual(await readState(page), { text: '12 ', on: [3, 4], oneStatePerSwitch: true, error: 'ERROR!' });
      }
    });

    test('the notice shows the credits in a modal box', async () => {
      await site.fresh();
      await page.tap('#Label4');
      assert.equal(await messageBox(page), 'Programmiert 2026 vom dipswitch-Team für Velkaro.');
      await page.click('#MessageBox button');
      await page.waitFor(() => !document.getElementById('MessageBox').open);
    });

    test('the exit button ends the tool, or starts it over where a tab may not close', async () => {
      await site.fresh();
      await page.tap('#Button2');
      await typeAddress(page, '12 ');
      await page.tap('#Button1').catch(() => {}); // the tab may be gone as the tap ends
      // German, address 0, every switch OFF, ready for input; read while
      // the page may still be going.
      const startedOver = async () => {
        const ready = await page.evaluate(() => document.documentElement.lang === 'de'
          && !document.getElementById('Edit2').readOnly);
        // Compared as values: WebKit's driver hands back an object's keys in
        // an order of its own.
        return ready && isDeepStrictEqual(await readState(page), { text: '0', on: [], oneStatePerSwitch: true, error: '' });
      };
      const deadline = Date.now() + 30000;
      while (!(await page.closed()) && !(await startedOver().catch(() => false))) {
        assert.ok(Date.now() < deadline, 'neither closed nor started over within 30 s');
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    });
  });
}
