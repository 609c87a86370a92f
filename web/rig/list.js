// The rig's list: one row a fixture in the rig's order, its setting drawn
// small (switches, dials or a display), a tick, its problems and where it moved from noted; a search by
// ID, name, type or position; the order chosen where the patch gives
// positions. Rows are built a hundred at a time as they come near.
//   makeList(rig) -> { view, render(), tickShown(i, set), clearSearch(), searched() }
// rig: what the view knows of the rig: current() (null for none),
// fixtures(), order(), ticks(), notes(), settingOf, label,
// positionOf, typeShown, lastChannel, texts(), tick(i, set), setOrder(by).
import { Dispatch } from '../calculator/forms.js';
import { labelled, make } from './dom.js';
import { drawShown } from './setting.js';

const ROWS_AT_ONCE = 100; // rows built at a time; more as the list is scrolled
const SWITCH_COUNT = 10;
const SVG = 'http://www.w3.org/2000/svg';

// A row's switches drawn small, as the walk draws them: ten slots, the ON
// half of each switch ON filled (the lower where ON is down), function
// switches dashed. Three paths, not a shape a switch: a long list is built
// and painted a hundred rows at a time.
function drawSwitches(on, bank) {
  const drawing = document.createElementNS(SVG, 'svg');
  drawing.setAttribute('viewBox', '0 0 50 6.6');
  drawing.setAttribute('class', 'switches');
  const paths = { slot: '', fn: '', on: '' };
  for (let col = 0; col < SWITCH_COUNT; ++col) {
    const x = col * 5 + 1;
    const fn = col + 1 < bank.first || col + 1 > bank.last;
    paths[fn ? 'fn' : 'slot'] += `M${x} 0.3h3v6h-3z`;
    if (!fn && on.includes(col + 1)) paths.on += `M${x} ${bank.onDown ? 3.3 : 0.3}h3v3h-3z`;
  }
  for (const [kind, d] of Object.entries(paths)) {
    const path = document.createElementNS(SVG, 'path');
    path.setAttribute('class', kind === 'fn' ? 'slot fn' : kind);
    path.setAttribute('d', d);
    drawing.append(path);
  }
  return drawing;
}

export function makeList(rig) {
  // Universe, address and set read upright only where there is room.
  const headRow = make('tr', {}, ...['id', 'name', 'universe', 'address', 'channels', 'setting', 'set', 'position']
    .map((key) => make('th', { scope: 'col', className: { channels: 'wide', position: 'wide', universe: 'narrow', address: 'narrow', set: 'narrow' }[key] ?? '' },
      make('span', { dataset: { text: key } }))));
  const sortSelect = make('select', { id: 'RigOrder' },
    make('option', { value: 'address', dataset: { text: 'byAddress' } }), make('option', { value: 'position', dataset: { text: 'byPosition' } }));
  const search = make('input', { id: 'RigSearch', type: 'search', autocomplete: 'off', enterKeyHint: 'search' });
  const searchResult = make('p', { id: 'RigSearchResult', role: 'status' });
  const tableBody = make('tbody');
  const table = make('table', { id: 'RigTable' }, make('thead', {}, headRow), tableBody);
  const moreRows = make('p', { className: 'more' });
  const view = make('div', { id: 'RigRows' },
    make('div', { className: 'list-tools' }, labelled('search', search), labelled('order', sortSelect)), searchResult,
    make('div', { className: 'scroll' }, table), moreRows);

  let listed = []; // the rows of the order the search finds: all of them without one
  let shownRows = 0;

  // The list's rows anew, of the fixtures the search finds by ID, name,
  // type or position: a fixture far down a long list is found without
  // scrolling to it.
  function rows() {
    const words = search.value.trim().toLocaleLowerCase().split(/\s+/).filter(Boolean);
    const fixtures = rig.fixtures();
    const matches = (fixture) => {
      const text = [fixture.id, fixture.name, fixture.type, fixture.position ?? '', fixture.unit ?? ''].join(' ').toLocaleLowerCase();
      return words.every((word) => text.includes(word));
    };
    listed = words.length ? rig.order().filter((i) => matches(fixtures[i])) : rig.order();
    searchResult.textContent = words.length ? rig.texts().found(listed.length) : '';
    tableBody.replaceChildren();
    shownRows = 0;
    more();
  }

  // Rows are built as they come near the screen; a screen reader is told the
  // whole table's size all the same.
  function more() {
    const texts = rig.texts();
    const fixtures = rig.fixtures();
    const ticks = rig.ticks();
    const notes = rig.notes();
    const until = Math.min(listed.length, shownRows + ROWS_AT_ONCE);
    const built = [];
    for (; shownRows < until; ++shownRows) {
      const i = listed[shownRows];
      const fixture = fixtures[i];
      const setting = rig.settingOf(fixture);
      const tick = make('input', { type: 'checkbox', checked: ticks.has(i), dataset: { fixture: i } });
      tick.setAttribute('aria-label', `${texts.set}: ${rig.label(i)}`);
      const last = rig.lastChannel(fixture);
      const channels = fixture.channels ? `${fixture.channels} (${fixture.address}–${last})` : '?';
      const name = make('td', {}, make('span', {}, fixture.name));
      if (rig.typeShown(fixture)) name.append(make('span', { className: 'type' }, fixture.type));
      // On a phone the channels and the position come beneath the name, their
      // columns folded away.
      name.append(make('span', { className: 'beneath' },
        [fixture.channels ? `${fixture.address}–${last}` : '?', rig.positionOf(fixture)].filter(Boolean).join(' · ')));
      const moved = rig.movedFrom(i);
      if (moved) name.append(make('span', { className: 'moved' }, texts.movedFrom(moved)));
      for (const kind of notes.get(i) ?? []) name.append(make('span', { className: 'problem' }, texts.note[kind]));
      // The setting drawn as the walk draws it, an image named by its text
      // ("S1 S3 S10", "dials 0, 3, 3"), which the cell also holds out of
      // sight ("dials 0 · 3 · 3").
      const switches = make('td', { className: 'drawn' });
      if (setting) {
        const { on, bank } = setting;
        const text = on ? on.map((s) => `S${s}`).join(' ') : texts.shownSaid(setting);
        const drawing = on ? drawSwitches(on, bank) : drawShown(setting);
        drawing.setAttribute('role', 'img');
        drawing.setAttribute('aria-label', on ? text || texts.switchesSaid([]) : texts.shownSaid(setting, true));
        const hidden = make('span', { className: 'unseen' }, text);
        hidden.setAttribute('aria-hidden', 'true');
        switches.append(drawing, hidden);
      } else switches.append(texts.cannotSet);
      const row = make('tr', { className: notes.has(i) ? 'has-problem' : '', dataset: { fixture: i } },
        make('td', {}, fixture.id), name,
        make('td', {}, String(fixture.universe)), make('td', {}, String(fixture.address)),
        make('td', { className: 'wide' }, channels), switches,
        make('td', {}, tick), make('td', { className: 'wide', hidden: headRow.lastChild.hidden }, rig.positionOf(fixture)));
      row.setAttribute('aria-rowindex', shownRows + 2);
      built.push(row);
    }
    tableBody.append(...built);
    table.setAttribute('aria-rowcount', listed.length + 1);
    moreRows.hidden = shownRows >= listed.length;
    // Observed anew, the marker is measured again at the next frame: a list
    // scrolled on before any frame saw the marker leave would otherwise never
    // hear that it is near again, and stop growing.
    nearEnd.unobserve(moreRows);
    nearEnd.observe(moreRows);
  }
  const nearEnd = new IntersectionObserver((entries) => {
    if (entries.some((entry) => entry.isIntersecting) && rig.current() && shownRows < listed.length) more();
  }, { rootMargin: '400px' });
  nearEnd.observe(moreRows);

  search.addEventListener('input', () => rows());
  sortSelect.addEventListener('change', Dispatch(() => rig.setOrder(sortSelect.value)));
  tableBody.addEventListener('change', Dispatch((event) => rig.tick(Number(event.target.dataset.fixture), event.target.checked)));

  return {
    view,
    render() {
      table.setAttribute('aria-label', rig.texts().rig);
      // Where the patch says nothing of positions, no column and no order by them.
      const positioned = rig.fixtures().some((fixture) => fixture.position);
      headRow.lastChild.hidden = !positioned;
      sortSelect.parentElement.hidden = !positioned;
      sortSelect.value = table.dataset.order = rig.current()?.sortBy ?? 'address';
      rows();
    },
    tickShown(i, set) {
      const box = tableBody.querySelector(`input[data-fixture="${i}"]`);
      if (box) box.checked = set;
    },
    // A search was for the rig before.
    clearSearch() {
      search.value = '';
    },
    // The fixtures the search finds, null where there is none.
    searched() {
      return search.value.trim() ? listed : null;
    },
  };
}
