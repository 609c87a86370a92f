// The README's pictures of the page are current: taken again, each shows
// what its picture in docs/ shows. Where the browser and the page's font are
// those the pictures were taken with (docs/pictures.txt), pixel for pixel:
// the sheet exactly, the screens but for a few at an edge (one in 2,000,
// where a busy machine once drew a button's border otherwise; one switch
// cell is ten times more). With another version, which draws the same page
// with glyphs a few pixels apart, at a quarter of the size, where glyphs
// blur to grey while every control, line, colour and switch still shows,
// again but for one in 2,000 (the sheet's text, in another Liberation Sans,
// moved 10 pixels of 31,000 there). Where the machine draws the
// page with other fonts altogether (another family: a root without DejaVu
// draws with Nimbus), the pictures are not this machine's to judge, and the
// test says so and skips. The sheet's QR code carries the test server's
// address, whose port differs each run: it is left out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PICTURES, picturesTakenWith, takePictures } from './pictures.mjs';

const DOCS = fileURLToPath(new URL('../../docs/', import.meta.url));
const run = (command, args) => execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

// The picture with the sheet's QR code (the top right of its first page) blanked.
function comparable(picture, name, folder) {
  const out = join(folder, `${name}-${picture.startsWith(DOCS) ? 'docs' : 'new'}.png`);
  const args = [picture];
  if (name === 'sheet.png') {
    const [width, height] = run('identify', ['-format', '%w %h', picture]).split(' ').map(Number);
    args.push('-fill', 'black', '-draw', `rectangle ${Math.round(width * 0.7)},0 ${width},${Math.round(height * 0.2)}`);
  }
  execFileSync('convert', [...args, out]);
  return out;
}

// How many pixels differ: all of them compared, or at a quarter of the size.
function differing(a, b, quarter, folder) {
  let args = [a, b];
  if (quarter) {
    args = [a, b].map((file, i) => {
      const small = join(folder, `quarter-${i}.png`);
      execFileSync('convert', [file, '-scale', '25%', small]);
      return small;
    });
  }
  try {
    execFileSync('compare', ['-metric', 'AE', ...(quarter ? ['-fuzz', '8%'] : []), ...args, 'null:'], { stdio: 'pipe' });
    return 0;
  } catch (error) {
    const count = Number(String(error.stderr).trim().split(' ')[0]);
    if (Number.isNaN(count)) throw error;
    return count;
  }
}

// The font families, without their versions.
const families = (takenWith) => takenWith.split('; ').slice(1).map((font) => font.replace(/ \d+$/, '')).join('; ');

test('the README\'s pictures of the page are current', async (t) => {
  const recorded = (await readFile(join(DOCS, 'pictures.txt'), 'utf8')).trim();
  const current = picturesTakenWith();
  if (families(recorded) !== families(current)) {
    t.skip(`the pictures were drawn with ${families(recorded)}; this machine draws the page with ${families(current)}`);
    return;
  }
  const folder = await mkdtemp(join(tmpdir(), 'dipswitch-pictures-'));
  try {
    await takePictures(folder);
    const quarter = recorded !== current;
    for (const name of PICTURES) {
      const picture = comparable(join(DOCS, name), name, folder);
      const count = differing(picture, comparable(join(folder, name), name, folder), quarter, folder);
      const [width, height] = run('identify', ['-format', '%w %h', picture]).split(' ').map(Number);
      const how = quarter ? ` at a quarter size; taken with ${recorded}, now ${current}` : '';
      const allowed = !quarter && name === 'sheet.png' ? 0 : (width * height) / (quarter ? 16 : 1) / 2000;
      assert.ok(count <= allowed, `${name} is not current (${count} pixels differ${how}): run scripts/screenshot`);
    }
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});
