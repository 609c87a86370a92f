// What the page's tests share: the built site, served; a fresh page in an
// engine; and the page's state read the way a user sees it.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';
import { openPage } from './engines.mjs';

export const SITE = process.env.DIPSWITCH_WEB_SITE
  ?? fileURLToPath(new URL('../../build-web/site/', import.meta.url));

// The folder of the site's own version, where the page's files lie.
export const siteVersion = (site = SITE) =>
  readFileSync(join(site, 'sw.js'), 'utf8').match(/^const VERSION = '(.*)';$/m)[1];
export const siteFile = (name, site = SITE) => join(site, siteVersion(site), name);

export const ALL_SWITCHES = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];

// A served site and a page in the engine, opened at the site and ready for
// input; stop() ends both.
export async function openSite(engine, options) {
  const server = await serve(SITE);
  const page = await openPage(engine, options);
  const site = {
    server,
    page,
    async fresh() {
      await page.goto(server.url);
      await page.waitFor(() => !document.getElementById('Edit2').readOnly);
    },
    async stop() {
      await page.close();
      await server.close();
    },
  };
  await site.fresh();
  return site;
}

// The field's text, the switches that read ON (numbers), whether every
// column shows exactly one of ON and OFF, and the error label's text.
export function readState(page) {
  return page.evaluate(() => {
    const cells = (row) => [...document.querySelectorAll(`#StringGrid1 tr.${row} td`)].map((cell) => cell.textContent);
    const on = cells('on');
    const off = cells('off');
    return {
      text: document.getElementById('Edit2').value,
      on: on.flatMap((cell, index) => (cell === 'ON' ? [index + 1] : [])),
      oneStatePerSwitch: on.every((cell, index) => (cell === 'ON') !== (off[index] === 'OFF')
        && (cell === 'ON' || cell === '') && (off[index] === 'OFF' || off[index] === '')),
      error: document.getElementById('Label3').textContent,
    };
  });
}

// Replaces the field's text by typing, key by key, as a user does.
export async function typeAddress(page, text) {
  await page.evaluate(() => {
    const field = document.getElementById('Edit2');
    field.focus();
    field.select();
  });
  if (text === '') await page.press('Backspace');
  else await page.type(text);
}

export function messageBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById('MessageBox');
    return box.open ? document.getElementById('MessageText').textContent : null;
  });
}

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// What axe-core finds on the page, its best-practice rules with the rest:
// one main landmark and one level-one heading for the view that shows, each
// of them seen to pass.
export async function axeViolations(page) {
  if (page.engine === 'webkit') await page.run(`if (!window.axe) { ${axeSource} }`);
  else await page.evaluate((source) => { if (!window.axe) (0, eval)(source); }, axeSource);
  return page.evaluate(async () => {
    const { violations, passes } = await window.axe.run(document);
    const passed = passes.map((rule) => rule.id);
    return [...violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(' ')}`),
      ...['landmark-one-main', 'page-has-heading-one'].filter((rule) => !passed.includes(rule)).map((rule) => `${rule}: not passed`)];
  });
}
