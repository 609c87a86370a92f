// The switch sheet: what printing gives from the rig. Page by page, each
// with the rig's name, the date and "page n of m", one row per fixture with
// its switches drawn as the calculator's grid reads (ON filled; the ON row
// below where the bank's ON is down), or its dials or display as they show, a box to tick by pen, and the rig's
// problems at the end. The pages are made here, not by the browser, so
// every page knows their number and no fixture is cut in two.
import { HAND_ON_TEXTS } from './texts.js';
import { drawShown } from '../rig/setting.js';
import { loadStyle } from '../rig/dom.js';

await loadStyle(new URL('sheet.css', import.meta.url));

// Heights in mm, as sheet.css sets them. A page holds what fits in the
// height of a Letter page (279.4 mm) less its margins and 1.5 mm to spare,
// so A4 (taller) holds as much.
const PAGE = 254;
const HEADER = 16;
// The link's code: modules of half a millimetre at least, which a scan at
// 150 dpi still reads, and 40 mm at least; its header 2 mm taller.
const QR_MODULE = 0.5;
const QR_LEAST = 40;
const HEAD = 7;
// A row of a sequence's codes: each code's caption below it, the gap
// between codes, and the width a row fills (A4's less its margins).
const CAPTION = 6;
const GAP = 4;
const WIDTH = 186;
const HEADING = 9;
const PX_PER_MM = 96 / 25.4;

// The heights of rows and list items as they print, in mm: laid out once,
// out of sight, in the sheet's own style at A4's width (the narrower
// paper), with the fonts this browser prints with, so that a name or a
// problem that wraps takes its own lines and a page is filled.
function heightsOf(head, rows, items) {
  const ruler = make('div', { id: 'Sheet', className: 'measuring' }, make('section', { className: 'page' },
    make('table', {}, head, make('tbody', {}, ...rows)), make('ul', {}, ...items)));
  document.body.append(ruler);
  const heights = [...rows, ...items].map((element) => element.getBoundingClientRect().height / PX_PER_MM);
  ruler.remove();
  return [heights.slice(0, rows.length), heights.slice(rows.length)];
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
export function drawSwitches(on, bank) {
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
// settingOf (as view.js gives it), positionOf, problems (texts), notPatched (labels), texts (the
// rig's own) }; qr: the rig's link as QR codes ({ codes: their modules,
// and for a sequence, numbered after the problems, title and captionOf(n)
// }), or null; qrSvg draws them.
export function buildSheet(rig, link, qrSvg) {
  const codes = link?.codes ?? [];
  const qr = codes.length === 1 ? codes[0] : null;
  // The sheet made before goes first: the rows are measured under its id.
  document.getElementById('Sheet')?.remove();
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
    const side = first ? Math.max(QR_LEAST, qr.length * QR_MODULE) : 0;
    if (first) {
      header.append(qrSvg(qr, `${side}mm`));
      header.style.height = `${side + 2}mm`;
    }
    page = make('section', { className: 'page' }, header);
    pages.push(page);
    room = PAGE - (first ? side + 4 : HEADER);
    body = null;
  };
  const headRow = () => make('thead', {}, make('tr', {},
    ...[texts.id, texts.name, texts.universe, texts.address, texts.channels, own.bank, own.switches, texts.set]
      .map((text) => make('th', {}, text))));
  const rows = rig.order.map((i) => {
    const fixture = rig.fixtures[i];
    const named = [fixture.name, rig.positionOf(fixture)].filter(Boolean).join(' · ');
    const bank = rig.bankOf(fixture);
    const setting = rig.settingOf(fixture);
    return make('tr', {},
      make('td', {}, fixture.id), make('td', { className: 'name' }, named),
      make('td', {}, String(fixture.universe)), make('td', {}, String(fixture.address)),
      make('td', {}, fixture.channels ? `${fixture.address}–${fixture.address + fixture.channels - 1}` : '?'),
      make('td', { className: 'bank' }, own.bankOf(bank)),
      make('td', {}, !setting ? texts.cannotSet : setting.on ? drawSwitches(setting.on, bank) : drawShown(setting)),
      // Ticked already where it is set: the sheet shows the rig as it stands.
      make('td', {}, make('span', { className: 'box' }, rig.isSet(i) ? '✓' : '')));
  });
  // The problems and the fixtures not patched, line by line after them.
  const lists = [[texts.problems, rig.problems.length ? rig.problems : [texts.noProblems]], [texts.notPatched, rig.notPatched]]
    .filter(([, lines]) => lines.length).map(([title, lines]) => [title, lines.map((line) => make('li', {}, line))]);
  const [rowHeights, itemHeights] = heightsOf(headRow(), rows, lists.flatMap(([, items]) => items));
  rows.forEach((row, at) => {
    if (!page || room < rowHeights[at] + (body ? 0 : HEAD)) newPage();
    if (!body) {
      room -= HEAD;
      body = make('tbody');
      page.append(make('table', {}, headRow(), body));
    }
    room -= rowHeights[at];
    body.append(row);
  });
  let item = 0;
  for (const [title, items] of lists) {
    if (!page || room < HEADING + itemHeights[item]) newPage();
    room -= HEADING;
    page.append(make('h2', {}, title));
    let list = null;
    for (const line of items) {
      const height = itemHeights[item++];
      if (room < height) newPage();
      if (!list || list.parentNode !== page) page.append(list = make('ul'));
      room -= height;
      list.append(line);
    }
  }
  // A sequence of codes in rows, each numbered, as many rows a page as fit.
  if (codes.length > 1) {
    const cell = Math.max(QR_LEAST, ...codes.map((modules) => modules.length * QR_MODULE));
    let row = null;
    let left = 0;
    for (const [n, modules] of codes.entries()) {
      if (left === 0) {
        if (!page || room < HEADING + cell + CAPTION) newPage();
        if (!row || row.parentNode !== page) {
          room -= HEADING;
          page.append(make('h2', {}, link.title));
        }
        page.append(row = make('div', { className: 'codes' }));
        room -= cell + CAPTION;
        left = Math.floor((WIDTH + GAP) / (cell + GAP));
      }
      row.append(make('figure', { style: `width: ${cell}mm` }, qrSvg(modules, `${cell}mm`), make('figcaption', {}, link.captionOf(n))));
      --left;
    }
  }
  pages.forEach((each, n) => { each.querySelector('.page-number').textContent = own.pageOf(n + 1, pages.length); });
  const sheet = make('div', { id: 'Sheet', lang }, ...pages);
  document.body.append(sheet);
  return sheet;
}
