// Offline after the first visit, and a new version taken whole: the service
// worker in every engine, with the server stopped or serving another site.
// And a site that lost its switch bank says so.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rename, rm, unlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINES, openPage } from './engines.mjs';
import { serve } from './serve.mjs';
import { SITE, messageBox, readState, siteVersion as builtVersion, typeAddress } from './site.mjs';

const ready = () => !document.getElementById('Edit2').readOnly;
const workerActive = async () => (await navigator.serviceWorker.ready).active?.state === 'activated';

// A copy of the site as version N: its files in a folder of that name, and
// the page and its style each say N.
async function siteVersion(folder, number) {
  const site = join(folder, `v${number}`);
  const version = `test-${number}`;
  await cp(SITE, site, { recursive: true });
  const built = builtVersion(site);
  await rename(join(site, built), join(site, version));
  const edit = async (file, change) => writeFile(join(site, file), change(await readFile(join(site, file), 'utf8')));
  await edit('index.html', (text) => text.replaceAll(`${built}/`, `${version}/`)
    .replace('<title>', `<meta name="version" content="${number}"><title>`));
  await edit(`${version}/calculator/dip.css`, (text) => `${text}\n:root { --version: "${number}"; }\n`);
  await edit('sw.js', (text) => text.replace(/^const VERSION = .*$/m, `const VERSION = '${version}';`));
  return site;
}

// The version of the page and of its style, as the browser has them.
const shownVersions = () => [document.querySelector('meta[name=version]')?.content,
  getComputedStyle(document.documentElement).getPropertyValue('--version').replaceAll('"', '').trim()];

for (const engine of ENGINES) {
  test(`${engine}: after the first visit the page opens and works with no network`, async () => {
    const server = await serve(SITE);
    const page = await openPage(engine);
    try {
      await page.goto(server.url);
      await page.waitFor(workerActive);
      await server.close();
      await page.reload();
      await page.waitFor(ready);
      await typeAddress(page, '517');
      assert.deepEqual(await readState(page), { text: '517', on: [1, 3, 10], oneStatePerSwitch: true, error: '' });
      await page.tap('#StringGrid1 tr.on td:nth-child(2)');
      assert.equal((await readState(page)).text, '519');
    } finally {
      await page.close();
      await server.close();
    }
  });

  test(`${engine}: a new version replaces the old whole, never a mix`, async () => {
    const folder = await mkdtemp(join(tmpdir(), 'dipswitch-versions-'));
    const server = await serve(await siteVersion(folder, 1));
    const page = await openPage(engine);
    try {
      await page.goto(server.url);
      await page.waitFor(workerActive);
      // Deployed as the site's folder says: the new version beside the
      // files of the one before.
      const second = await siteVersion(folder, 2);
      await cp(join(folder, 'v1', 'test-1'), join(second, 'test-1'), { recursive: true });
      server.setSite(second);
      // The open page keeps its version while the new one is fetched beside it.
      await page.reload();
      await page.waitFor(ready);
      assert.deepEqual(await page.evaluate(shownVersions), ['1', '1']);
      await page.waitFor(async () => (await navigator.serviceWorker.getRegistration())?.waiting !== null);
      // Later visits: each whole, until the new version has taken over
      // (in Chromium on one of its next visits: here after 1 to 17).
      let versions;
      for (let visit = 0; visit < 50; ++visit) {
        await page.revisit(server.url);
        await page.waitFor(ready);
        versions = await page.evaluate(shownVersions);
        assert.equal(versions[0], versions[1], `visit ${visit}: page and style of one version`);
        if (versions[0] === '2') break;
      }
      assert.deepEqual(versions, ['2', '2']);
    } finally {
      await page.close();
      await server.close();
      await rm(folder, { recursive: true, force: true });
    }
  });

  test(`${engine}: a site without its switch bank reports it and takes no input`, async () => {
    const folder = await mkdtemp(join(tmpdir(), 'dipswitch-damaged-'));
    const site = await siteVersion(folder, 1);
    await unlink(join(site, 'test-1', 'calculator', 'core.wasm'));
    const server = await serve(site);
    const page = await openPage(engine);
    try {
      await page.goto(server.url);
      await page.waitFor(() => document.getElementById('MessageBox').open);
      assert.ok((await messageBox(page))?.length > 0, 'a message');
      assert.equal(await page.evaluate(() => document.getElementById('Edit2').readOnly), true);
    } finally {
      await page.close();
      await server.close();
      await rm(folder, { recursive: true, force: true });
    }
  });
}
