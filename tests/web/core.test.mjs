// The page reads address texts with the desktop's own rules: the fuzz
// corpus, and texts made up from the characters the rules care about, read
// by the page's WebAssembly core and by the native build, line for line.
// Then the switch table operations on a plain grid.
//   DIPSWITCH_TEXT_READER=path/to/read_texts node --test core.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { siteFile } from './site.mjs';
import { LoadSwitchBank } from '../../web/calculator/switchbank.js';

const CORPUS = fileURLToPath(new URL('../fuzz/corpus/', import.meta.url));
const READER = process.env.DIPSWITCH_TEXT_READER;

// A grid as the page's, in plain arrays: 4 rows of 10 cells.
function plainGrid() {
  const cells = Array.from({ length: 4 }, () => Array(10).fill(''));
  return { cells, Cells: (col, row) => cells[row][col], SetCells: (col, row, text) => { cells[row][col] = text; } };
}

const loadBank = async (grid) => LoadSwitchBank(await readFile(siteFile('calculator/core.wasm')), grid);

// Texts from a seeded generator, so a failing run repeats.
function madeUpTexts(count) {
  const alphabet = ' +-$xX0123456789abcdefABCDEFg\t';
  let seed = 20261216;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  return Array.from({ length: count }, () =>
    Array.from({ length: next() % 14 }, () => alphabet[next() % alphabet.length]).join(''));
}

test('every text reads the same in the page as on the desktop', { skip: !READER && 'DIPSWITCH_TEXT_READER not set' }, async () => {
  const folder = await mkdtemp(join(tmpdir(), 'dipswitch-texts-'));
  try {
    const files = (await readdir(CORPUS)).map((name) => join(CORPUS, name));
    const made = madeUpTexts(3000);
    for (const [index, text] of made.entries()) {
      const file = join(folder, String(index));
      await writeFile(file, text);
      files.push(file);
    }
    const desktop = execFileSync(READER, files, { encoding: 'utf8', maxBuffer: 1 << 24 }).trimEnd().split('\n');
    const bank = await loadBank(plainGrid());
    let readable = 0;
    for (const [index, file] of files.entries()) {
      const value = bank.ParseIntegerText(await readFile(file));
      if (value !== null) ++readable;
      assert.equal(value === null ? '-' : String(value), desktop[index], file);
    }
    // The made-up texts reach both sides of the rules.
    assert.ok(readable > 100 && readable < files.length - 100, `${readable} of ${files.length} readable`);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test('the switch table: headers, addresses shown and read back, single switches', async () => {
  const grid = plainGrid();
  const bank = await loadBank(grid);
  bank.LabelHeader();
  assert.deepEqual(grid.cells[0], ['S1', 'S2', 'S3', 'S4', 'S5', 'S6', 'S7', 'S8', 'S9', 'S10']);
  for (const [address, on] of [[0, ''], [-5, ''], [1, 'S1'], [517, 'S1 S3 S10'], [1023, 'S1 S2 S3 S4 S5 S6 S7 S8 S9 S10']]) {
    bank.Clear();
    bank.ShowAddress(address);
    assert.equal(grid.cells[1].flatMap((cell, col) => (cell === 'ON' ? [`S${col + 1}`] : [])).join(' '), on, `${address}`);
    assert.ok(grid.cells[1].every((cell, col) => (cell === 'ON') !== (grid.cells[2][col] === 'OFF')), `${address}`);
    assert.equal(bank.ReadAddress(), Math.max(address, 0));
    assert.equal(bank.FormatAddress(bank.ReadAddress()), String(Math.max(address, 0)));
  }
  // Only "ON" exactly counts; the header and parking rows set nothing.
  bank.Clear();
  grid.cells[1][0] = 'on';
  grid.cells[1][1] = 'ON ';
  bank.SetSwitch(2, 0);
  bank.SetSwitch(3, 3);
  assert.equal(bank.ReadAddress(), 0);
  bank.SetSwitch(9, 1);
  assert.equal(bank.ReadAddress(), 512);
  assert.equal(bank.MaxAddress, 1023);
});

test('a long text crosses the core\'s memory and back', async () => {
  const bank = await loadBank(plainGrid());
  // Blanks before the digits are allowed, however many.
  assert.equal(bank.ParseIntegerText(`${' '.repeat(3 << 20)}512`), 512);
  assert.equal(bank.ParseIntegerText('0x3ff'), 1023);
  assert.equal(bank.ParseIntegerText('\u{FF15}'), null); // a full-width 5
});
