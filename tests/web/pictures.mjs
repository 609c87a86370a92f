// The README's pictures of the page, taken in Chromium on a phone-sized
// screen: the calculator, the rig's list, the walk at a fixture, and the
// first page of the printed sheet. The same rig and the same day every time,
// so an unchanged page gives the same pictures.
//   node tests/web/pictures.mjs [FOLDER]   (docs/ unless told; scripts/screenshot does this)
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openSite, typeAddress } from './site.mjs';
import { openRig, paste, tapTool } from './rigpage.mjs';

export const PICTURES = ['page.png', 'rig.png', 'walk.png', 'sheet.png'];

// The browser and the fonts that draw the pictures (the page's sans-serif,
// the sheet's Arial): what besides the page itself changes them.
export function picturesTakenWith() {
  const run = (command, args) => execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const fonts = ['sans-serif', 'Arial'].map((name) =>
    run('fc-query', ['-f', '%{family[0]} %{fontversion}\n', run('fc-match', ['-f', '%{file}', name])]).split('\n')[0]);
  return [run('/usr/bin/chromium', ['--version']).trim(), ...fonts].join('; ');
}

const PATCH = `ID,Name,Type,Universe,Address,Channels
101,Spot SL,Spot,1,1,16
102,Spot SR,Spot,1,17,16
201,Wash 1,Wash,1,33,12
202,Wash 2,Wash,1,45,12
203,Wash 3,Wash,1,57,12
301,Blinder,Blinder,2,1,4
302,Blinder,Blinder,2,4,4`;

// A fixed day for the sheet's date.
const fixDate = () => {
  const day = new Date('2027-01-04T10:00:00Z').getTime();
  globalThis.Date = class extends Date {
    constructor(...args) { super(...(args.length ? args : [day])); }
  };
};

export async function takePictures(folder) {
  const site = await openSite('chromium', { width: 360, height: 740 });
  const { page } = site;
  const scratch = await mkdtemp(join(tmpdir(), 'dipswitch-pictures-'));
  try {
    await page.tap('#Button2');
    await typeAddress(page, '517');
    await page.evaluate(() => document.activeElement.blur());
    await page.screenshot(join(folder, 'page.png'));

    await openRig(page);
    await paste(page, PATCH);
    await page.evaluate(() => {
      document.getElementById('PatchText').value = '';
      document.getElementById('RigName').value = 'Studio 3';
      document.getElementById('RigName').dispatchEvent(new Event('change'));
    });
    for (const row of [0, 1]) {
      await page.evaluate((row) => document.querySelectorAll('#RigTable tbody input')[row].click(), row);
      await page.waitFor((row) => document.querySelectorAll('#RigTable tbody input')[row].checked, row);
    }
    await page.evaluate(() => {
      document.activeElement.blur();
      for (const fold of ['NewPatch', 'HandOn']) if (document.getElementById(fold).getAttribute('aria-expanded') === 'true') document.getElementById(fold).click();
      scrollTo(0, 0);
    });
    await page.screenshot(join(folder, 'rig.png'));

    await page.tap('#WalkOpen');
    await page.waitFor(() => !document.getElementById('Walk').hidden);
    await page.evaluate(() => { document.activeElement.blur(); scrollTo(0, 0); });
    await page.screenshot(join(folder, 'walk.png'));
    await page.tap('#WalkClose');
    await page.waitFor(() => document.getElementById('Walk').hidden);

    // The sheet as the print dialog gets it; window.print stands in for the dialog.
    await page.evaluate(fixDate);
    await page.evaluate(() => { window.printed = false; window.print = () => { window.printed = true; }; });
    await tapTool(page, '#RigPrint');
    await page.waitFor(() => window.printed);
    const pdf = join(scratch, 'sheet.pdf');
    await page.raw.pdf({ path: pdf, format: 'A4', printBackground: true });
    execFileSync('pdftoppm', ['-png', '-r', '72', '-f', '1', '-l', '1', '-singlefile', pdf, join(folder, 'sheet')]);
  } finally {
    await site.stop();
    await rm(scratch, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] ?? fileURLToPath(new URL('../../docs/', import.meta.url));
  await takePictures(folder);
  await writeFile(join(folder, 'pictures.txt'), `${picturesTakenWith()}\n`);
}
