// "Scan a code" with a camera: the sending page's own screenshots become a
// video that Chromium's fake camera feeds to the receiving page's scanner,
// which ends with the same rig and the same ticks: a 1,000-fixture rig's
// sequence shuffled,
// repeated, one code missing and one of another version among them; a
// laptop gathering three phones' ticks one after another. The decoder reads
// still frames in every engine under the page's Content-Security-Policy,
// reaching no other origin, and is kept offline once used; no camera, a
// denied one and a page that is not a secure context are said with the
// ways that still work. (tests/bench/web/scan.mjs measures it.)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINES, openPage } from './engines.mjs';
import { openSite } from './site.mjs';
import { openRig, paste, readRig, rigShown, tapTool } from './rigpage.mjs';
import { LAPTOP, camera, shots } from './camera.mjs';


function showCsv(count) {
  const rows = Array.from({ length: count }, (_, i) => `${101 + i},Aura ${i + 1},Martin MAC Aura XB (Mode 14),${1 + Math.floor(i / 36)},${1 + (i % 36) * 14},14,Truss ${1 + Math.floor(i / 12)},${1 + (i % 12)}`);
  return `ID,Name,Type,Universe,Address,Channels,Position,Unit Number\n${rows.join('\n')}\n`;
}

// Every camera stream the page is given, and the state of each one's track.
function keepStreams() {
  window.streams = [];
  const given = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
  navigator.mediaDevices.getUserMedia = async (asked) => {
    const stream = await given(asked);
    window.streams.push(stream);
    return stream;
  };
}
const streamStates = () => window.streams.map((stream) => stream.getVideoTracks()[0].readyState);
const scanStatus = (page) => page.evaluate(() => document.getElementById('ScanStatus')?.textContent ?? '');

describe('chromium, the camera', { skip: !ENGINES.includes('chromium') }, () => {
  let site;
  let folder;
  const others = [];
  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'dipswitch-scan-'));
    site = await openSite('chromium', LAPTOP);
    await site.page.tap('#Button2');
    await openRig(site.page);
  });
  after(async () => {
    for (const other of others) await other.close();
    await site?.stop();
    await rm(folder, { recursive: true, force: true });
  });
  const receiver = async (pictures, name) => {
    const page = await camera(folder, pictures, name);
    others.push(page);
    await page.goto(site.server.url);
    await page.waitFor(() => !document.getElementById('Edit2').readOnly);
    await page.tap('#Button2');
    return page;
  };

  test('a sequence read off the camera: shuffled, repeated, one missing, one of another version and one of another rig; then whole, the same rig', async () => {
    const { page } = site;
    await paste(page, showCsv(1000));
    await page.tap('#RigTable input[data-fixture="0"]');
    await page.waitFor(() => document.getElementById('RigSummary').textContent === '1000 fixtures, 1 set');
    const shown = await readRig(page);
    const codes = await shots(page, folder);
    const count = codes.length;
    assert.ok(count >= 5, `${count} codes`);
    await page.tap('#RigTable input[data-fixture="1"]');
    await page.waitFor(() => document.getElementById('RigSummary').textContent === '1000 fixtures, 2 set');
    const [newer] = await shots(page, folder);
    await paste(page, showCsv(900).replaceAll('Aura', 'Wash'));
    const [foreign] = await shots(page, folder);
    // Code 4 never comes; code 3 comes twice; another version's and another
    // rig's come between.
    const order = [2, 0, 2, count - 1, ...Array.from({ length: count }, (_, i) => i).filter((i) => ![0, 2, 3, count - 1].includes(i)).reverse()];
    const first = await receiver([...order.slice(0, 2).map((i) => codes[i]), newer, ...order.slice(2, 4).map((i) => codes[i]), foreign,
      ...order.slice(4).map((i) => codes[i])], 'missing');
    await openRig(first);
    await first.tap('#PatchScan');
    // Asked about each (kept reading), and all but code 4 read.
    const asked = new Set();
    const missing = new RegExp(`${count - 1} of ${count} codes read\\. Still missing: 4\\.$`);
    while (!(asked.size === 2 && missing.test(await scanStatus(first)))) {
      await first.waitFor((pattern) => document.querySelector('dialog.ask[open]') || new RegExp(pattern).test(document.getElementById('ScanStatus')?.textContent), missing.source);
      if (await first.evaluate(() => !!document.querySelector('dialog.ask[open]'))) {
        asked.add((await first.evaluate(() => document.querySelector('dialog.ask p').textContent)).match(/belongs to (another rig|another version of this rig)/)[1]);
        await first.tap('dialog.ask button[value=keep]');
        await first.waitFor(() => !document.querySelector('dialog.ask'));
      } else if (asked.size < 2) await first.waitFor(() => document.querySelector('dialog.ask[open]'));
    }
    assert.deepEqual([...asked].sort(), ['another rig', 'another version of this rig']);

    const whole = await receiver([codes[1], codes[1], ...codes.slice(2).reverse(), codes[0]], 'whole');
    await openRig(whole);
    await whole.evaluate(keepStreams);
    await whole.tap('#PatchScan');
    await whole.waitFor(() => !document.getElementById('ScanBox') && document.querySelectorAll('#RigTable tbody tr').length > 0);
    assert.deepEqual(await whole.evaluate(streamStates), ['ended'], 'the camera stopped with the scanner');
    const got = await readRig(whole);
    assert.deepEqual(got, shown.slice(0, got.length));
    assert.equal(await whole.evaluate(() => document.getElementById('RigSummary').textContent), '1000 fixtures, 1 set');
  });

  test('the laptop reads three phones\' ticks one after another, merging each and saying how many changes came from each', async () => {
    const { page } = site;
    await paste(page, showCsv(24));
    await tapTool(page, '#RigShare');
    await page.waitFor(() => document.getElementById('ShareBox')?.open && document.getElementById('ShareStatus').textContent);
    const link = await page.evaluate(() => document.getElementById('ShareLink').value);
    await page.tap('#ShareBox button[value=close]');
    const pictures = [];
    for (const fixtures of [[0, 1], [5], [10, 11, 12]]) {
      const phone = await openPage('chromium');
      others.push(phone);
      await phone.goto(link);
      await phone.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length > 0);
      for (const i of fixtures) await phone.tap(`#RigTable input[data-fixture="${i}"]`);
      await phone.waitFor((n) => document.getElementById('RigSummary').textContent.endsWith(`, ${n} set`), fixtures.length);
      await phone.raw.setViewport({ ...LAPTOP, hasTouch: true, isMobile: true }); // the laptop's camera sees the same frame size
      pictures.push(...await shots(phone, folder, '#RigShareTicks'));
    }
    const laptop = await receiver(pictures, 'ticks');
    await laptop.goto(link);
    await laptop.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length > 0);
    await laptop.evaluate(keepStreams);
    await tapTool(laptop, '#RigScan');
    await laptop.waitFor(() => document.querySelectorAll('#ScanLog li').length >= 3);
    const said = await laptop.evaluate(() => [...document.querySelectorAll('#ScanLog li')].map((item) => item.textContent));
    assert.deepEqual(said.slice(0, 3).map((text) => text.match(/^\d+ changes? came/)?.[0]), ['2 changes came', '1 change came', '3 changes came']);
    // Hidden, the page lets the camera go; shown again, it takes it anew.
    await laptop.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await laptop.waitFor(() => window.streams.every((stream) => stream.getTracks().every((track) => track.readyState === 'ended')));
    await laptop.evaluate(() => {
      delete document.hidden;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await laptop.waitFor(() => window.streams.length === 2);
    assert.deepEqual(await laptop.evaluate(streamStates), ['ended', 'live']);
    await laptop.tap('#ScanBox button[value=close]');
    await laptop.waitFor(() => !document.getElementById('ScanBox'));
    assert.deepEqual(await laptop.evaluate(streamStates), ['ended', 'ended'], 'the camera stopped with the scanner');
    assert.equal(await laptop.evaluate(() => document.getElementById('RigSummary').textContent), '24 fixtures, 6 set');
  });
});

for (const engine of ENGINES) {
  describe(`${engine}, the decoder`, () => {
    let site;
    let folder;
    before(async () => {
      folder = await mkdtemp(join(tmpdir(), 'dipswitch-decode-'));
      site = await openSite(engine, LAPTOP);
      await site.page.tap('#Button2');
      await openRig(site.page);
    });
    after(async () => {
      await site?.stop();
      await rm(folder, { recursive: true, force: true });
    });

    test('reads a still frame of the page\'s code under its policy, reaches no other origin, and is kept offline once used', async () => {
      const { page } = site;
      await paste(page, showCsv(12));
      // Kept by the service worker only once it serves the page: from its second visit.
      await page.waitFor(async () => (await navigator.serviceWorker.ready).active?.state === 'activated');
      await page.reload();
      await page.waitFor(() => !!navigator.serviceWorker.controller);
      await page.waitFor(rigShown); // the rig, where the page was
      await page.evaluate(() => {
        window.violations = [];
        addEventListener('securitypolicyviolation', (event) => window.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
      });
      const shot = await shots(page, folder);
      const [picture] = shot;
      const { link } = shot;
      const scanner = () => performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('/rig/view.js')).name.replace('rig/view.js', 'handon/');
      const kept = () => caches.keys().then((names) => Promise.all(names.map((name) => caches.open(name).then((cache) => cache.keys()))))
        .then((lists) => lists.flat().some((request) => request.url.endsWith('/zxing_reader.wasm')));
      assert.equal(await page.evaluate(kept), false, 'the decoder is not kept before it is used');
      const read = await page.evaluate(async (base, png) => {
        const bytes = Uint8Array.from(atob(png), (ch) => ch.charCodeAt(0));
        const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height });
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const { readCode } = await import(`${base}scanner.js`);
        return readCode(context.getImageData(0, 0, image.width, image.height));
      }, await page.evaluate(scanner), picture.toString('base64'));
      assert.equal(read, link);
      assert.deepEqual(await page.evaluate(() => window.violations), []);
      const origins = await page.evaluate(() => [...new Set(performance.getEntriesByType('resource').map((entry) => new URL(entry.name).origin))]);
      assert.deepEqual(origins, [new URL(site.server.url).origin]);
      await page.waitFor(kept);
    });

    if (engine === 'webkit') return; // its driver grants no camera, nor denies one
    test('no camera, one denied, or a page not secure: said with the ways that still work', async () => {
      const said = async (page, expected) => {
        await tapTool(page, '#RigScan');
        await page.waitFor(() => /read the patch file\.$/.test(document.getElementById('ScanStatus')?.textContent));
        assert.match(await scanStatus(page), expected);
        await page.tap('#ScanBox button[value=close]');
        await page.waitFor(() => !document.getElementById('ScanBox'));
      };
      // This machine has no camera.
      await said(site.page, /^This device has no camera the page can use: open the link instead, or read the patch file\.$/);
      if (engine !== 'chromium') return;
      // A page that is not a secure context: the same site under a name of
      // its own, which no browser trusts as it trusts localhost.
      const insecure = await openPage(engine, { ...LAPTOP, args: ['--host-resolver-rules=MAP dipswitch.test 127.0.0.1'] });
      try {
        await insecure.goto(site.server.url.replace('127.0.0.1', 'dipswitch.test'));
        await insecure.waitFor(() => !document.getElementById('Edit2').readOnly);
        assert.equal(await insecure.evaluate(() => isSecureContext), false);
        await insecure.tap('#Button2');
        await openRig(insecure);
        await said(insecure, /^The camera works only on a page opened over HTTPS: open the link instead, or read the patch file\.$/);
      } finally {
        await insecure.close();
      }
      // Chromium's fake one, denied to the page.
      const denied = await openPage(engine, { ...LAPTOP, args: ['--use-fake-device-for-media-stream'] });
      try {
        await denied.raw.browserContext().overridePermissions(site.server.url, []);
        await denied.goto(site.server.url);
        await denied.waitFor(() => !document.getElementById('Edit2').readOnly);
        await denied.tap('#Button2');
        await openRig(denied);
        await said(denied, /^The camera is not allowed for this page: allow it in the browser’s settings for this site, or open the link instead, or read the patch file\.$/);
      } finally {
        await denied.close();
      }
    });
  });
}
