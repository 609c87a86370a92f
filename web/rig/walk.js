// The walk: one fixture at a time, large, for the phone held at the
// fixture: its switches drawn as the calculator's grid (its dials or its
// display as the fixture shows them), a tick, the next
// and previous (or a swipe), a jump by ID, only those not set if wanted;
// the screen kept on while it shows.
//   makeWalk(rig) -> { view, openAt(i), openFirstUnset(), close(), render(), tickShown(i, set), count(text) }
// rig: what the view knows of the rig: fixtures(), order(), ticks(), core,
// flagsOf, settingOf, label, positionOf, typeShown, problemText, texts(),
// tick(i, set) (kept on the device), announce(text), showList(shown),
// viewShown(), closed() (the focus back where the walk was opened).
import { Dispatch } from '../calculator/forms.js';
import { labelled, make } from './dom.js';
import { drawShown } from './setting.js';

const SWITCH_COUNT = 10;

// An ID as typed: leading zeros are no part of a number ("0148" is 148).
const sameId = (typed) => {
  const number = /^0*(\d+)$/.exec(typed);
  return number ? (id) => id === typed || /^0*(\d+)$/.exec(id)?.[1] === number[1] : (id) => id === typed;
};

export function makeWalk(rig) {
  const count = make('p', { id: 'WalkCount' });
  const index = make('p', { id: 'WalkIndex' });
  const type = make('p', { id: 'WalkType' });
  const moved = make('p', { id: 'WalkMoved', className: 'moved' });
  const status = make('p', { id: 'WalkStatus', role: 'status' });
  const fixtureLine = make('p', { id: 'WalkFixture' });
  const place = make('p', { id: 'WalkPlace' });
  const bankLine = make('p', { id: 'WalkBank' });
  const grid = make('table', { className: 'switches' });
  const shownBox = make('div', { id: 'WalkShown' });
  const tick = make('input', { type: 'checkbox', id: 'WalkSet' });
  const previous = make('button', { type: 'button', id: 'WalkPrevious', dataset: { text: 'previous' } });
  const next = make('button', { type: 'button', id: 'WalkNext', dataset: { text: 'next' } });
  const jump = make('input', { id: 'WalkJump', type: 'search', enterKeyHint: 'go', autocomplete: 'off' });
  const onlyUnset = make('input', { type: 'checkbox', id: 'WalkOnlyUnset' });
  const back = make('button', { type: 'button', id: 'WalkClose', dataset: { text: 'backToList' } });
  const view = make('section', { id: 'Walk', hidden: true },
    make('h2', { id: 'WalkTitle', dataset: { text: 'walk' } }), count,
    make('div', { className: 'card' }, index, fixtureLine, type, place, moved, bankLine, grid, shownBox,
      make('label', { className: 'tick' }, tick, make('span', { dataset: { text: 'set' } }))),
    make('div', { className: 'steps' }, previous, next), status,
    labelled('jump', jump),
    make('label', { className: 'tick' }, onlyUnset, make('span', { dataset: { text: 'onlyUnset' } })),
    back);
  view.setAttribute('aria-labelledby', 'WalkTitle');
  tick.setAttribute('aria-describedby', 'WalkFixture');

  let at = 0; // position in the rig's order
  let wakeLock = null;

  // The fixture the walk is on, drawn as the calculator's grid: ON and OFF
  // rows (ON below where the bank's ON is down), the function switch marked.
  function show(announce) {
    const texts = rig.texts();
    const order = rig.order();
    if (order.length === 0) return close();
    at = Math.min(at, order.length - 1);
    const i = order[at];
    const fixture = rig.fixtures()[i];
    const setting = rig.settingOf(fixture);
    const bank = setting?.bank ?? rig.core.readBank(rig.flagsOf(fixture)) ?? rig.core.readBank(0);
    const on = setting?.on ?? null;
    const fault = setting ? null : rig.problemText({ kind: rig.core.bankFault(fixture.address, rig.flagsOf(fixture)), fixture: i });
    index.textContent = texts.walkIndex(at + 1, order.length);
    fixtureLine.textContent = rig.label(i);
    type.textContent = rig.typeShown(fixture) ? `${texts.type}: ${fixture.type}` : '';
    const movedFrom = rig.movedFrom(i);
    moved.textContent = movedFrom ? texts.movedFrom(movedFrom) : '';
    place.textContent = [rig.positionOf(fixture), `${texts.universe} ${fixture.universe} · ${texts.address} ${fixture.address}`]
      .filter(Boolean).join(' — ');
    // Named where it is not the plain one: a reversed bank's switches read
    // as another address's on a plain one.
    bankLine.textContent = texts.walkBank(bank);
    const state = (row) => make('tr', { className: row }, ...Array.from({ length: SWITCH_COUNT }, (_, col) => {
      const fn = col + 1 < bank.first || col + 1 > bank.last;
      const isOn = on?.includes(col + 1);
      const shown = fn ? texts.function : row === 'on' ? (isOn ? 'ON' : '') : (on && !isOn ? 'OFF' : '');
      return make('td', { className: fn ? 'fn' : '' }, shown);
    }));
    grid.hidden = bank.kind !== 'switches';
    shownBox.hidden = !grid.hidden;
    if (bank.kind === 'switches') {
      const rows = [state('on'), state('off')];
      if (bank.onDown) rows.reverse();
      grid.replaceChildren(
        make('thead', {}, make('tr', {}, ...Array.from({ length: SWITCH_COUNT }, (_, col) => make('th', { scope: 'col' }, `S${col + 1}`)))),
        make('tbody', {}, ...rows));
    } else if (setting) {
      // Drawn large, named as it is said: the text beneath it for the eye.
      const drawing = drawShown(setting);
      drawing.setAttribute('role', 'img');
      drawing.setAttribute('aria-label', texts.shownSaid(setting, true));
      const text = make('p', {}, texts.shownSaid(setting));
      text.setAttribute('aria-hidden', 'true');
      shownBox.replaceChildren(drawing, text);
    } else shownBox.replaceChildren(make('p', {}, fault));
    tick.checked = rig.ticks().has(i);
    tick.disabled = setting === null;
    if (announce) {
      status.textContent = '';
      const said = on ? texts.switchesSaid(on, bank) : setting ? texts.shownSaid(setting, true) : fault;
      rig.announce([texts.fixtureOf(at + 1, order.length, rig.label(i), fixture.universe, fixture.address, said),
        texts.walkBank(bank, true), moved.textContent].filter(Boolean).join('. '));
    }
  }

  const say = (text) => {
    status.textContent = text;
    rig.announce(text);
  };

  // The next or previous fixture. Past the end (or the start) the walk stays
  // and says so; where only those not set are wanted, it goes round to the
  // first not set, wherever it is, and says when none is left.
  function step(direction) {
    const texts = rig.texts();
    const order = rig.order();
    const ticks = rig.ticks();
    if (!onlyUnset.checked) {
      if (at + direction < 0 || at + direction >= order.length) return say(direction > 0 ? texts.walkEnd : texts.walkStart);
      at += direction;
      return show(true);
    }
    const n = order.length;
    for (let k = 1; k < n; ++k) {
      const candidate = (((at + direction * k) % n) + n) % n;
      if (ticks.has(order[candidate])) continue;
      at = candidate;
      return show(true);
    }
    return say(ticks.has(order[at]) ? texts.noneUnset : texts.onlyThisUnset);
  }

  function jumpTo() {
    const typed = jump.value.trim();
    if (!typed) return;
    const matches = sameId(typed);
    const fixtures = rig.fixtures();
    const found = rig.order().findIndex((i) => matches(fixtures[i].id));
    if (found < 0) return say(rig.texts().noSuchId(typed));
    at = found;
    return show(true);
  }

  async function keepScreenOn() {
    if (view.hidden || !rig.viewShown() || wakeLock || !navigator.wakeLock) return;
    try {
      wakeLock = await navigator.wakeLock.request('screen');
      wakeLock.addEventListener('release', () => { wakeLock = null; });
    } catch {
      // No wake lock (battery saver, no permission): the walk works without.
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') keepScreenOn();
  });

  // The focus moves into the part that appears before the other goes, as
  // between the calculator and the rig.
  function open() {
    view.hidden = false;
    show(true);
    tick.focus();
    rig.showList(false);
    scrollTo(0, 0);
    keepScreenOn();
  }

  function close() {
    rig.showList(true);
    if (!view.hidden && rig.viewShown()) rig.closed();
    view.hidden = true;
    wakeLock?.release().catch(() => {});
    wakeLock = null;
  }

  // A swipe sideways is the next or previous fixture.
  let swipeFrom = null;
  view.addEventListener('pointerdown', (event) => { swipeFrom = event; });
  view.addEventListener('pointerup', (event) => {
    if (!swipeFrom) return;
    const dx = event.clientX - swipeFrom.clientX;
    const dy = event.clientY - swipeFrom.clientY;
    swipeFrom = null;
    if (Math.abs(dx) > 60 && Math.abs(dy) < Math.abs(dx) / 2) step(dx < 0 ? 1 : -1);
  });
  tick.addEventListener('change', Dispatch(() => rig.tick(rig.order()[at], tick.checked)));
  previous.addEventListener('click', Dispatch(() => step(-1)));
  next.addEventListener('click', Dispatch(() => step(1)));
  jump.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') Dispatch(jumpTo)();
  });
  back.addEventListener('click', Dispatch(close));

  return {
    view,
    openAt(i) {
      const found = rig.order().indexOf(i);
      if (found < 0) return;
      at = found;
      open();
    },
    // From the first fixture not set, where the walk begins.
    openFirstUnset() {
      const ticks = rig.ticks();
      at = Math.max(0, rig.order().findIndex((i) => !ticks.has(i)));
      open();
    },
    close,
    render() {
      if (!view.hidden) show(false);
    },
    tickShown(i, set) {
      if (!view.hidden && rig.order()[at] === i) tick.checked = set;
    },
    count(text) {
      count.textContent = text;
    },
  };
}
