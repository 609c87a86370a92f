// The printed page: one page with the address, ERROR! when it shows, every
// switch's state and the captions of the current language; printed to PDF by
// the browser as its print dialog would, read back with poppler.
//   DIPSWITCH_WEB_SCREENSHOTS=DIR keeps the page as PNG too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ENGINES } from './engines.mjs';
import { openSite, typeAddress } from './site.mjs';

const SCREENSHOTS = process.env.DIPSWITCH_WEB_SCREENSHOTS;

// WebKitGTK's driver cannot print to PDF.
for (const engine of ENGINES.filter((name) => name !== 'webkit')) {
  test(`${engine}: one readable page in the current language`, async () => {
    const folder = await mkdtemp(join(tmpdir(), 'dipswitch-print-'));
    const site = await openSite(engine);
    try {
      const { page } = site;
      await page.tap('#Button4');
      await typeAddress(page, '517');
      await page.tap('#StringGrid1 tr.on td:nth-child(2)'); // 519
      await typeAddress(page, '519 ');
      const pdf = join(folder, 'page.pdf');
      await page.pdf(pdf);
      assert.match(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }), /^Pages:\s+1$/m);
      const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
      for (const shown of ['Adresse DMX:', '519', 'ERROR!', 'Réglage Interrupteurs DIP', 'Quitter']) {
        assert.ok(text.includes(shown), `"${shown}" is not on the page:\n${text}`);
      }
      // The grid's rows as printed, switch by switch: S1 to S3 and S10 ON.
      const lines = text.split('\n').map((line) => line.trim().split(/\s+/).join(' '));
      assert.ok(lines.includes('S1 S2 S3 S4 S5 S6 S7 S8 S9 S10'), text);
      assert.ok(lines.includes('ON ON ON ON'), text);
      assert.ok(lines.includes('OFF OFF OFF OFF OFF OFF'), text);
      if (SCREENSHOTS) execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', pdf, join(SCREENSHOTS, `${engine}-print`)]);
    } finally {
      await site.stop();
      await rm(folder, { recursive: true, force: true });
    }
  });
}
