// The switch sheet: what printing gives from the rig. Page by page, each
// with the rig's name, the date and "page n of m", one row per fixture with
// its switches drawn as the calculator's grid reads (ON filled; the ON row
// below where the bank's ON is down), a box to tick by pen, and the rig's
// problems at the end. The pages are made here, not by the browser, so
// every page knows their number and no fixture is cut in two.
import { HAND_ON_TEXTS } from './share.js';

await new Promise((resolve, reject) => {
  const style = Object.assign(document.createElement('link'), { rel: 'stylesheet', href: new URL('sheet.css', import.meta.url) });
  style.onload = resolve;
  style.onerror = () => reject(new Error('sheet.css'));
  document.head.append(style);
});

// Heights in mm, as sheet.css sets them. A page holds what fits in the
// height of a Letter page (279.4 mm) less its margins and 2 mm to spare, so
// A4 (taller) holds as much.
const PAGE = 253;
const HEADER = 16;
const QR_HEADER = 44;
const QR_SIZE = '40mm';
const HEAD = 7;
const ROW = 9;
const HEADING = 9;
const LINE = 5;
// A name and position wraps, never cut short: its row grows by a line of
// 3.8 mm for each line past two. Lines are counted by laying the texts out
// in the sheet's font at their column's width on A4 (the narrower paper),
// with the fonts this browser prints with; a line of the problems likewise.
const NAME_LINE = 3.8;
const NAME_WIDTH = 37; // 186 mm of A4 less the other columns and padding
const LINE_WIDTH = 181;
function linesOf(texts, width, className) {
  const ruler = make('div', { className: `sheet-ruler ${className}` });
  ruler.style.width = `${width}mm`;
  const lines = ['x', ...texts].map((text) => make('div', {}, text));
  ruler.append(...lines);
  document.body.append(ruler);
  const [one, ...heights] = lines.map((line) => line.getBoundingClientRect().height);
  ruler.remove();
  return heights.map((height) => Math.max(1, Math.round(height / one)));
}
const SWITCH_COUNT = 10;
const SVG = 'http://www.w3.org/2000/svg';

function make(tag, properties = {}, ...children) {
  const element = Object.assign(document.createElement(tag), properties);
  element.append(...children);
  return element;
}
function svg(tag, attributes, text) {
  const element = document.createElementNS(SVG, tag);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

// Ten switches in a row, each a slot with its ON half filled where it is ON;
// numbered below. A switch outside the bank's run of address switches is a
// function switch, drawn dashed and marked F.
function drawSwitches(on, bank) {
  const drawing = svg('svg', { viewBox: '0 0 50 10', class: 'switches' });
  for (let col = 0; col < SWITCH_COUNT; ++col) {
    const fn = col + 1 < bank.first || col + 1 > bank.last;
    const x = col * 5 + 1;
    drawing.append(svg('rect', { x, y: 0.3, width: 3, height: 6, class: fn ? 'slot fn' : 'slot' }));
    if (!fn && on.includes(col + 1)) drawing.append(svg('rect', { x, y: bank.onDown ? 3.3 : 0.3, width: 3, height: 3, class: 'on' }));
    drawing.append(svg('text', { x: x + 1.5, y: 9.4 }, fn ? 'F' : String(col + 1)));
  }
  return drawing;
}

// rig: the view's rig as it prints it: { name, fixtures, order (patched
// fixtures' indexes as listed), set (how many), isSet (by index), bankOf,
// switchesOf, positionOf, problems (texts), notPatched (labels), texts (the
// rig's own) }; qr: the
// rig's link as a QR code's modules, or null; qrSvg: draws them.
export function buildSheet(rig, qr, qrSvg) {
  const lang = document.documentElement.lang;
  const texts = rig.texts;
  const own = HAND_ON_TEXTS[lang] ?? HAND_ON_TEXTS.en;
  const pages = [];
  let page = null;
  let room = 0;
  let body = null;
  const newPage = () => {
    const header = make('header', {}, make('div', {}, make('h1', {}, rig.name),
      make('p', {}, `${new Date().toLocaleDateString(lang, { dateStyle: 'long' })} · ${texts.summary(rig.order.length, rig.set)}`)),
    make('p', { className: 'page-number' }));
    const first = pages.length === 0 && qr;
    if (first) header.append(qrSvg(qr, QR_SIZE));
    page = make('section', { className: 'page' }, header);
    pages.push(page);
    room = PAGE - (first ? QR_HEADER : HEADER);
    body = null;
  };
  const names = rig.order.map((i) => [rig.fixtures[i].name, rig.positionOf(rig.fixtures[i])].filter(Boolean).join(' · '));
  const nameLines = linesOf(names, NAME_WIDTH, 'name');
  rig.order.forEach((i, at) => {
    const fixture = rig.fixtures[i];
    const named = names[at];
    const height = Math.max(ROW, nameLines[at] * NAME_LINE + 1.5);
    if (!page || room < height + (body ? 0 : HEAD)) newPage();
    if (!body) {
      room -= HEAD;
      body = make('tbody');
      page.append(make('table', {}, make('thead', {}, make('tr', {},
        ...[texts.id, texts.name, texts.universe, texts.address, texts.channels, own.bank, own.switches, texts.set]
          .map((text) => make('th', {}, text)))), body));
    }
    room -= height;
    const bank = rig.bankOf(fixture);
    const on = rig.switchesOf(fixture);
    body.append(make('tr', {},
      make('td', {}, fixture.id), make('td', { className: 'name' }, named),
      make('td', {}, String(fixture.universe)), make('td', {}, String(fixture.address)),
      make('td', {}, fixture.channels ? `${fixture.address}–${fixture.address + fixture.channels - 1}` : '?'),
      make('td', { className: 'bank' }, own.bankOf(bank)),
      make('td', {}, on ? drawSwitches(on, bank) : texts.cannotSet),
      // Ticked already where it is set: the sheet shows the rig as it stands.
      make('td', {}, make('span', { className: 'box' }, rig.isSet(i) ? '✓' : ''))));
  });
  // The problems and the fixtures not patched, line by line across pages.
  for (const [title, lines] of [[texts.problems, rig.problems.length ? rig.problems : [texts.noProblems]],
    [texts.notPatched, rig.notPatched]]) {
    if (lines.length === 0) continue;
    if (!page || room < HEADING + LINE) newPage();
    room -= HEADING;
    page.append(make('h2', {}, title));
    let list = null;
    const counted = linesOf(lines, LINE_WIDTH, 'line');
    for (const [at, line] of lines.entries()) {
      const height = counted[at] * LINE;
      if (room < height) newPage();
      if (!list || list.parentNode !== page) page.append(list = make('ul'));
      room -= height;
      list.append(make('li', {}, line));
    }
  }
  pages.forEach((each, n) => { each.querySelector('.page-number').textContent = own.pageOf(n + 1, pages.length); });
  const sheet = make('div', { id: 'Sheet', lang }, ...pages);
  document.getElementById('Sheet')?.remove();
  document.body.append(sheet);
  return sheet;
}
