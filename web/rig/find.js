// Find by setting: a fixture already hung, its setting read off it, found
// in the rig. Ten switches set ON or OFF with a tap, drawn and named as the
// walk's; every fixture of the rig, in every universe, whose own switch
// bank those switches set is found. Switches outside a bank's run are its
// function switches and count for nothing. Or the digits of its dials, or
// the text of its display, typed: every fixture that shows them is found
// (a display's text without its prefix finds it too).
//   makeFind(rig) -> { view, open(), focus(), close(), changed(), back }
// rig: what the view knows of the rig: fixtures(), order(), settingOf(fixture),
// label(i), positionOf(fixture), openAt(i), texts(), announce(text).
import { make } from './dom.js';

const SWITCH_COUNT = 10;
const SHOWN_AT_MOST = 50;
const SAID_AT_MOST = 5;

export function makeFind(rig) {
  let on = 0; // the switches set ON, bit 0 being S1
  let kind = 'switches'; // what is read off the fixture: switches, dials or display
  let known = null; // per patched fixture on switches: [index, its switches ON as bits, its run as bits]
  let shown = null; // per patched fixture on dials or a display: [index, its kind, what it shows]
  const toggles = Array.from({ length: SWITCH_COUNT }, (_, col) => {
    const button = make('button', { type: 'button', className: 'toggle', dataset: { switch: col + 1 } });
    button.setAttribute('aria-label', `S${col + 1}`);
    button.addEventListener('click', () => {
      on ^= 1 << col;
      show(true);
    });
    return button;
  });
  const grid = make('table', { className: 'switches' },
    make('thead', {}, make('tr', {}, ...toggles.map((_, col) => make('th', { scope: 'col' }, `S${col + 1}`)))),
    make('tbody', {}, make('tr', {}, ...toggles.map((button) => make('td', {}, button)))));
  const said = make('p', { id: 'FindSwitches' });
  // The kind of setting, then what it shows, typed.
  const kinds = ['switches', 'dials', 'display'].map((value) => {
    const input = make('input', { type: 'radio', name: 'FindKind', value, checked: value === kind });
    input.addEventListener('change', () => {
      kind = value;
      show(true);
    });
    return input;
  });
  const kindNames = kinds.map(() => make('span'));
  const kindLegend = make('legend');
  const kindChoice = make('fieldset', { id: 'FindKind' }, kindLegend,
    ...kinds.map((input, k) => make('label', { className: 'tick' }, input, kindNames[k])));
  const typed = make('input', { id: 'FindTyped', type: 'search', autocomplete: 'off', autocapitalize: 'characters', spellcheck: false, enterKeyHint: 'search' });
  const typedName = make('label', { htmlFor: 'FindTyped' });
  const typedField = make('div', { className: 'typed' }, typedName, typed);
  typed.addEventListener('input', () => show(true));
  const foundList = make('ul', { id: 'FoundList' });
  const foundTitle = make('h3', { id: 'FoundTitle' });
  const found = make('section', { id: 'Found' }, foundTitle, foundList);
  found.setAttribute('aria-labelledby', 'FoundTitle');
  const title = make('h2', { id: 'FindTitle' });
  const back = make('button', { type: 'button', id: 'FindClose' });
  const view = make('section', { id: 'Find', hidden: true }, title, kindChoice, grid, said, typedField, found, back);
  view.setAttribute('aria-labelledby', 'FindTitle');

  // Every patched fixture's setting, worked out once a rig or its settings change.
  function learn() {
    const fixtures = rig.fixtures();
    known = [];
    shown = [];
    for (const i of rig.order()) {
      const setting = rig.settingOf(fixtures[i]);
      if (setting === null) continue;
      const { bank, on } = setting;
      if (!on) {
        shown.push([i, bank.kind, folded(setting.shown)]);
        continue;
      }
      const run = ((1 << (bank.last - bank.first + 1)) - 1) << (bank.first - 1);
      known.push([i, on.reduce((bits, s) => bits | (1 << (s - 1)), 0), run]);
    }
  }
  // As typed or shown, compared: upper case, without blanks or dots between dials' digits.
  const folded = (text) => text.toUpperCase().replace(/[\s·,]+/g, '');
  // What the fixtures found are: a display's prefix may go untyped.
  function matching() {
    if (kind === 'switches') return known.filter(([, bits, run]) => (on & run) === bits);
    const wanted = folded(typed.value);
    if (!wanted) return [];
    return shown.filter(([, of, text]) => of === kind && (text === wanted || kind === 'display' && text.replace(/^[A-Z.]+/, '') === wanted));
  }

  // announce: what is found said too, as the rig says the walk's fixture:
  // a list whose items change is read out by some screen readers, not by
  // all (Orca 48).
  function show(announce = false) {
    const texts = rig.texts();
    title.textContent = texts.findBySetting;
    back.textContent = texts.backToList;
    kindLegend.textContent = texts.setting;
    [texts.kindSwitches, texts.findDials, texts.findDisplay].forEach((text, k) => { kindNames[k].textContent = text; });
    grid.hidden = said.hidden = kind !== 'switches';
    typedField.hidden = kind === 'switches';
    typedName.textContent = kind === 'dials' ? texts.dialsTyped : texts.displayTyped;
    foundTitle.textContent = texts.foundTitle;
    toggles.forEach((button, col) => {
      const pressed = (on & (1 << col)) !== 0;
      button.setAttribute('aria-pressed', String(pressed));
      button.textContent = pressed ? 'ON' : 'OFF';
    });
    const onList = toggles.flatMap((_, col) => (on & (1 << col) ? [col + 1] : []));
    said.textContent = texts.switchesSaid(onList);
    if (!known) learn();
    const fixtures = rig.fixtures();
    const matches = matching();
    const none = kind === 'switches' ? texts.noneFound : texts.noneShown;
    const whereOf = (fixture) => [`${texts.universe} ${fixture.universe} · ${texts.address} ${fixture.address}`, rig.positionOf(fixture)]
      .filter(Boolean).join(' — ');
    if (announce) {
      rig.announce(matches.length ? [...matches.slice(0, SAID_AT_MOST).map(([i]) => `${rig.label(i)} ${whereOf(fixtures[i])}`),
        ...(matches.length > SAID_AT_MOST ? [texts.moreFound(matches.length - SAID_AT_MOST)] : [])].join('; ') : none);
    }
    foundList.replaceChildren(...(matches.length ? matches.slice(0, SHOWN_AT_MOST).map(([i]) => {
      const fixture = fixtures[i];
      const where = whereOf(fixture);
      const open = make('button', { type: 'button', className: 'open-at', onclick: () => rig.openAt(i) }, texts.walk);
      open.setAttribute('aria-label', `${texts.walk}: ${rig.label(i)}`);
      return make('li', { dataset: { fixture: i } }, make('span', { className: 'label' }, rig.label(i)), make('span', { className: 'where' }, where), open);
    }) : [make('li', {}, none)]));
    if (matches.length > SHOWN_AT_MOST) foundList.append(make('li', {}, texts.moreFound(matches.length - SHOWN_AT_MOST)));
  }

  return {
    view,
    // Shown, then (focus()) the first switch focused, once a screen reader
    // has been told of the view: the view is new to it the first time.
    open() {
      view.hidden = false;
      show();
    },
    focus() {
      (kind === 'switches' ? toggles[0] : typed).focus();
    },
    close() {
      view.hidden = true;
    },
    // The rig, its banks or the language changed.
    changed() {
      known = null;
      if (!view.hidden) show();
    },
    back,
  };
}
