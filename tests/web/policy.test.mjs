// What comes from other people's files stays text: names that a spreadsheet
// would run as formulas, or that are markup, go through the rig's whole
// path under the page's Content-Security-Policy, which hears of nothing it
// had to stop; the CSV opens in LibreOffice Calc with no formula in it and
// reads back into the rig as the same names; and an inline handler put
// into the document does not run.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { ENGINES } from './engines.mjs';
import { openSite } from './site.mjs';
import { gdtf, mvr } from './patchfiles.mjs';
import { catchDownloads, openFile, openRig, paste, readRig, rigShown, setBank, settled, takeDownload, tapTool } from './rigpage.mjs';

// Names as a stranger's patch may carry them: formulas in each form a
// spreadsheet runs (OWASP's list: =, +, -, @, a tab), and markup.
const HOSTILE = [
  '=HYPERLINK("http://example.invalid/x","click")', '=1+1', '+1+2', '@SUM(1+1)', '-2+3',
  '<img src=nowhere.png onerror="window.ran=true">',
];
const HOSTILE_CSV = `ID,Name,Type,Universe,Address,Channels,Position\n${HOSTILE.map((name, i) =>
  `${i + 1},"${name.replaceAll('"', '""')}",Spot,1,${1 + i * 4},4,${i === 0 ? '=2+2' : 'Truss'}`).join('\n')}\n`;
const MVR_FILE = mvr([{ name: '=3+3', id: '1', gdtfFile: 'Testwerk@Wash', mode: '8ch', address: '1', in: 'truss' }],
  { 'Testwerk@Wash.gdtf': gdtf('Wash', { '8ch': ['1', '2', '3', '4', '5', '6', '7', '8'] }) });

// Every violation of the page's policy, from the start of each document
// where the driver can add a script before the page's own (Chromium and
// Firefox), else from when this is called; kept in the tab's session
// storage across reloads.
function LISTEN() {
  addEventListener('securitypolicyviolation', (event) => {
    const heard = JSON.parse(sessionStorage.getItem('violations') ?? '[]');
    heard.push(`${event.violatedDirective} ${event.blockedURI}`);
    sessionStorage.setItem('violations', JSON.stringify(heard));
  });
}
async function listen(page) {
  if (page.engine !== 'webkit') await page.raw.evaluateOnNewDocument(LISTEN);
  await page.evaluate(LISTEN);
}
const violations = (page) => page.evaluate(() => JSON.parse(sessionStorage.getItem('violations') ?? '[]'));
const clearViolations = (page) => page.evaluate(() => sessionStorage.removeItem('violations'));

// The cells of a spreadsheet file LibreOffice wrote as flat ODF: for each
// row, each cell's formula (null for none) and text.
const CELLS = `
import json, sys, xml.etree.ElementTree as ET
T = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
rows = []
for row in ET.parse(sys.argv[1]).iter('{%s}table-row' % T):
    cells = [[cell.get('{%s}formula' % T), '\\n'.join(''.join(p.itertext()) for p in cell.iter('{urn:oasis:names:tc:opendocument:xmlns:text:1.0}p'))]
             for cell in row.iter('{%s}table-cell' % T)
             for _ in range(min(int(cell.get('{%s}number-columns-repeated' % T, '1')), 64))]
    if any(text for _, text in cells): rows.append(cells)
print(json.dumps(rows))
`;

// The CSV opened in LibreOffice Calc as a spreadsheet user opens it, with
// formulas evaluated (its default), then saved as flat ODF to be read.
async function openInCalc(csv, folder) {
  const file = join(folder, 'rig.csv');
  await writeFile(file, csv);
  execFileSync('soffice', [`-env:UserInstallation=${pathToFileURL(join(folder, 'office'))}`, '--headless',
    '--infilter=CSV:44,34,76,1,,1033,false,true,false,false,false,-1,true', '--convert-to', 'fods', '--outdir', folder, file],
  { stdio: 'ignore', timeout: 120000 });
  return JSON.parse(execFileSync('python3', ['-c', CELLS, join(folder, 'rig.fods')], { encoding: 'utf8' }));
}

for (const engine of ENGINES) {
  describe(engine, () => {
    let site;
    let page;
    let folder;
    before(async () => {
      folder = await mkdtemp(join(tmpdir(), 'dipswitch-policy-'));
      site = await openSite(engine);
      ({ page } = site);
      await listen(page);
    });
    after(async () => {
      await site?.stop();
      if (folder) await rm(folder, { recursive: true, force: true });
    });

    test('the rig\'s whole path under the policy: nothing stopped, every name shown as text', async () => {
      await openRig(page);
      await paste(page, HOSTILE_CSV);
      assert.deepEqual((await readRig(page)).map(([, name]) => name), HOSTILE);
      // The walk, a tick, a switch bank.
      await page.tap('#WalkOpen');
      await page.waitFor(() => !document.getElementById('Walk').hidden);
      await page.tap('#WalkNext');
      await page.waitFor((name) => document.getElementById('WalkFixture').textContent === `2 ${name}`, HOSTILE[1]);
      await page.tap('#WalkSet');
      await page.waitFor(() => document.getElementById('RigProgress').textContent.startsWith('1 '));
      await page.tap('#WalkClose');
      await setBank(page, 'Spot', { lessOne: true });
      // The sheet, as the print button makes it; window.print stands in for the dialog.
      await page.evaluate(() => { window.printed = false; window.print = () => { window.printed = true; }; });
      await tapTool(page, '#RigPrint');
      await page.waitFor(() => window.printed && document.getElementById('Sheet'));
      // The CSV, and the link with its QR code.
      await catchDownloads(page);
      await tapTool(page, '#RigCsv');
      await takeDownload(page);
      await tapTool(page, '#RigShare');
      await page.waitFor(() => document.querySelector('#ShareCode path') && document.getElementById('ShareStatus').textContent);
      const link = await page.evaluate(() => document.getElementById('ShareLink').value);
      await page.tap('#ShareBox button[value=close]');
      await page.waitFor(() => !document.getElementById('ShareBox'));
      // An MVR file read over it, and the link opened again on the device.
      await openFile(page, 'Show.mvr', MVR_FILE);
      await page.tap('dialog.ask button[value=yes]');
      await settled(page);
      assert.equal((await readRig(page))[0][1], '=3+3');
      await page.goto(link);
      await page.waitFor(rigShown);
      await page.waitFor(() => document.querySelector('dialog.ask[open]'));
      await page.tap('dialog.ask button[value=yes]');
      await page.waitFor((count) => document.querySelectorAll('#RigTable tbody tr').length === count, HOSTILE.length);
      assert.deepEqual((await readRig(page)).map(([, name]) => name), HOSTILE);
      assert.equal(await page.evaluate(() => window.ran ?? null), null);
      assert.deepEqual(await violations(page), []);
    });

    test('the CSV opens in a spreadsheet as text, every name in full, and reads back into the rig as the same names', async () => {
      await catchDownloads(page);
      await tapTool(page, '#RigCsv');
      const { text } = await takeDownload(page);
      const [header, ...rows] = await openInCalc(text, folder);
      const column = (name) => header.findIndex(([, cell]) => cell === name);
      assert.deepEqual(rows.flatMap((cells) => cells.filter(([formula]) => formula !== null)), [], 'no cell is a formula');
      // Shown as the name after the apostrophe that makes it text.
      const names = rows.map((cells) => cells[column('Name')][1].replace(/^'(?=[=+\-@])/, ''));
      assert.deepEqual(names.sort(), [...HOSTILE].sort());
      assert.equal(rows.find((cells) => cells[column('ID')][1] === '1')[column('Position')][1], "'=2+2", 'the position too');
      await openFile(page, 'rig.csv', text);
      await page.tap('dialog.ask button[value=yes]');
      await settled(page);
      assert.deepEqual((await readRig(page)).map(([, name]) => name).sort(), [...HOSTILE].sort());
      assert.deepEqual(await violations(page), []);
    });

    test('an inline handler put into the document does not run: the policy stops it and says so', async () => {
      await clearViolations(page);
      await page.evaluate(() => {
        document.body.insertAdjacentHTML('beforeend', '<img id="Planted" src="nowhere.png" onerror="window.planted = true">');
      });
      await page.waitFor(() => JSON.parse(sessionStorage.getItem('violations') ?? '[]').length > 0);
      assert.equal(await page.evaluate(() => window.planted ?? null), null);
      assert.match((await violations(page))[0], /^script-src/);
    });
  });
}
