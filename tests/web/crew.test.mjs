// A crew of phones on one rig, with no server between them, in each engine,
// each phone a browser of its own: the rig handed on by its link, a tick
// sent as a ticks link read off the first phone's screen by its QR code and
// merged, a tick taken off later winning the other way, an older link
// changing nothing, a rig link of the same rig merging without a question,
// ticks for another rig refused, all of it offline, and a merge kept
// through a killed browser.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINES, openPage } from './engines.mjs';
import { SITE, openSite } from './site.mjs';
import { serve } from './serve.mjs';
import { paste, openRig, rigShown, sharedLink, takeMessage, tapTool } from './rigpage.mjs';

const RIG = 'ID,Name,Universe,Address,Channels\n1,Spot 1,1,1,16\n2,Spot 2,1,17,16\n3,Spot 3,1,33,16\n4,Spot 4,1,49,16\n';

const ticked = (page) => page.evaluate(() => [...document.querySelectorAll('#RigTable tbody input[type=checkbox]')].map((box) => box.checked));
async function tick(page, fixture, set) {
  await page.evaluate((fixture) => document.querySelector(`#RigTable input[data-fixture="${fixture}"]`).click(), fixture);
  await page.waitFor((fixture, set) => document.querySelector(`#RigTable input[data-fixture="${fixture}"]`).checked === set, fixture, set);
}
// A link opened on a phone, at that phone's own copy of the page: what
// the page then says.
async function open(page, url, link) {
  await page.evaluate(() => {
    const announcer = document.getElementById('RigAnnouncer'); // none before the rig's first opening
    if (announcer) announcer.textContent = '';
  });
  await page.goto(`${url}${link.slice(link.indexOf('#'))}`);
  await page.waitFor(rigShown);
  await page.waitFor(() => document.getElementById('MessageBox').open || document.getElementById('RigAnnouncer').textContent !== ''
    || !!document.querySelector('dialog.ask[open]'));
  return (await takeMessage(page)) ?? page.evaluate(() => document.getElementById('RigAnnouncer').textContent);
}

for (const engine of ENGINES) {
  describe(engine, () => {
    let first;
    let server;
    let profile;
    let second;
    let folder;
    before(async () => {
      folder = await mkdtemp(join(tmpdir(), 'dipswitch-crew-'));
      profile = engine === 'webkit' ? undefined : await mkdtemp(join(tmpdir(), `dipswitch-${engine}-crew-`));
      // Each phone visited once before, so that its page works offline.
      const visited = async (page) => {
        await page.waitFor(async () => (await navigator.serviceWorker.ready).active?.state === 'activated');
        await page.reload();
        await page.waitFor(() => !!navigator.serviceWorker.controller && !document.getElementById('Edit2').readOnly);
        await page.evaluate(() => document.getElementById('Button2').click());
      };
      first = await openSite(engine);
      await visited(first.page);
      await openRig(first.page);
      server = await serve(SITE);
      second = await openPage(engine, { profile });
      await second.goto(server.url);
      await visited(second);
    });
    after(async () => {
      await first?.stop();
      await second?.close();
      await server?.close();
      for (const each of [folder, profile]) if (each) await rm(each, { recursive: true, force: true });
    });

    test('a tick read off one phone\'s QR code merges on another; a later tick taken off wins back; an older link changes nothing', async () => {
      const { page } = first;
      await paste(page, RIG);
      const rigLink = await sharedLink(page, '#RigShare');
      assert.match(await open(second, server.url, rigLink), /^4 fixtures read/);
      // Both phones offline from here on.
      await first.server.close();
      await server.close();
      await tick(page, 0, true);
      await tapTool(page, '#RigShareTicks');
      await page.waitFor(() => document.getElementById('ShareBox')?.open && document.getElementById('ShareStatus').textContent);
      const link = await page.evaluate(() => document.getElementById('ShareLink').value);
      assert.equal(await page.evaluate(() => document.getElementById('ShareTitle').textContent), 'Ticks for the crew');
      assert.ok(link.length <= 300, `a tick in ${link.length} bytes`);
      const picture = join(folder, `${engine}-ticks.png`);
      await page.screenshot(picture);
      const read = execFileSync('zbarimg', ['--quiet', '--raw', picture], { encoding: 'utf8' }).trim();
      assert.equal(read, link, 'the QR code on the screen');
      await page.evaluate(() => document.querySelector('#ShareBox button[value=close]').click());
      await page.waitFor(() => !document.getElementById('ShareBox'));
      assert.equal(await open(second, server.url, read), '1 change came, 1 fixture changed. Changed: 1 Spot 1.');
      assert.deepEqual(await ticked(second), [true, false, false, false]);
      // The second phone takes it off later, and ticks another: it wins on the first.
      await tick(second, 0, false);
      await tick(second, 1, true);
      const back = await sharedLink(second, '#RigShareTicks');
      assert.equal(await open(page, first.server.url, back), '2 changes came, 2 fixtures changed. Changed: 1 Spot 1, 2 Spot 2.');
      assert.deepEqual(await ticked(page), [false, true, false, false]);
      // The first link again, on either phone: older, it changes nothing.
      assert.equal(await open(second, server.url, link), '1 change came, 0 fixtures changed.');
      assert.equal(await open(page, first.server.url, link), '1 change came, 0 fixtures changed.');
      assert.deepEqual(await ticked(second), [false, true, false, false]);
      // The rig's own link of the same rig: its ticks merge, nothing asked.
      await tick(page, 3, true);
      const again = await sharedLink(page, '#RigShare');
      assert.equal(await open(second, server.url, again), '3 changes came, 1 fixture changed. Changed: 4 Spot 4.');
      assert.deepEqual(await ticked(second), [false, true, false, true]);
      // Kept through a browser killed right after the merge.
      if (engine !== 'webkit') {
        await second.kill();
        second = await openPage(engine, { profile });
        await second.goto(`${server.url}#rig`);
        await second.waitFor(() => document.querySelectorAll('#RigTable tbody tr').length === 4);
        assert.deepEqual(await ticked(second), [false, true, false, true]);
        assert.equal(await second.evaluate(() => document.documentElement.lang), 'en');
      }
    });

    test('ticks for a rig this phone does not have, or a damaged ticks link, change nothing, and the page says so', async () => {
      const { page } = first;
      const link = await sharedLink(page, '#RigShareTicks');
      await paste(second, 'ID,Name,Address\n9,Other,1\n');
      assert.equal(await open(second, server.url, link), 'These ticks are for another rig: open that rig\'s link first. Nothing was changed.');
      assert.equal(await open(second, server.url, `${link.slice(0, -6)}AAAAAA`),
        'These ticks cannot be read: the link is cut short or altered. Nothing was changed.');
      assert.deepEqual(await ticked(second), [false]);
    });
  });
}
