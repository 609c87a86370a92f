// The rig: the console's patch as a list of fixtures with the switches each
// must have, the problems of the patch, and a walk through the rig one
// fixture at a time. Loaded when the rig is first opened; the rules come
// from the rig's own module, the switch patterns from the switch bank.
import { Dispatch, ShowMessage } from '../calculator/forms.js';
import { LoadRigRules } from './rules.js';
import { PatchError, readPatchFile, readPatchText } from '../readers/patch.js';
import { openRigStore } from './store.js';
import { TEXTS } from './texts.js';
import { updateRig } from './update.js';
import { makeFind } from './find.js';
// Loaded with the rig: any way of printing in the rig view (the browser's
// menu, a phone's share sheet) gives the switch sheet from the first moment.
import * as share from '../handon/share.js';
import * as sheet from '../handon/sheet.js';

const ROWS_AT_ONCE = 100; // rows built at a time; more as the list is scrolled
const SWITCH_COUNT = 10;

const [core, store] = await Promise.all([
  LoadRigRules(fetch(new URL('rules.wasm', import.meta.url))),
  openRigStore(),
  new Promise((resolve, reject) => {
    const style = Object.assign(document.createElement('link'), { rel: 'stylesheet', href: new URL('view.css', import.meta.url) });
    style.onload = resolve;
    style.onerror = () => reject(new Error('view.css'));
    document.head.append(style);
  }),
]);

let rig = null; // { serial, name, sortBy, fixtures: [{ id, name, type, universe, address, channels, position, unit, x }] }
let ticks = new Set(); // indexes of the fixtures set
let banks = new Map(); // fixture type -> switch bank flags
let order = []; // indexes of the patched fixtures, by address or by position
let notes = new Map(); // index -> the kinds of its problems, shown on its row
let problems = [];
let listed = []; // the rows of order the search finds: all of them without one
let shownRows = 0;
let walkAt = 0; // position in order
let wakeLock = null;
const tabs = new BroadcastChannel('dipswitch-rig');

const t = () => TEXTS[document.documentElement.lang] ?? TEXTS.en;

// An element with properties and children.
function make(tag, { dataset, ...properties } = {}, ...children) {
  const element = Object.assign(document.createElement(tag), properties);
  Object.assign(element.dataset, dataset);
  element.append(...children);
  return element;
}
// A labelled field: the label's text follows the language.
const labelled = (key, input) => make('label', {}, make('span', { dataset: { text: key } }), input);
const numberInput = (id, value, min, max) =>
  make('input', { id, type: 'number', inputMode: 'numeric', value, min, max, required: true });

// The view, built once.
// A div, not a paragraph: Orca 48 takes only a section's changes as a live
// region's and drops a paragraph's as noise when they come close together.
const announcer = make('div', { id: 'RigAnnouncer', className: 'unseen' });
announcer.setAttribute('aria-live', 'polite');
// Every kind the readers take, so a phone's file picker offers them all:
// grandMA2's XML and USITT ASCII (.asc) among them.
const fileInput = make('input', { id: 'PatchFile', type: 'file',
  accept: '.mvr,.qxw,.xml,.asc,.csv,.tsv,.txt,text/csv,text/plain,text/xml,application/xml' });
const pasteArea = make('textarea', { id: 'PatchText', rows: 3, spellcheck: false });
const readButton = make('button', { type: 'button', id: 'ReadPatch', dataset: { text: 'read' } });
const addForm = make('form', { id: 'AddFixtures' },
  labelled('name', make('input', { id: 'AddName', required: true, value: 'Spot' })),
  labelled('count', numberInput('AddCount', 1, 1, 512)),
  labelled('channels', numberInput('AddChannels', 1, 1, 512)),
  labelled('universe', numberInput('AddUniverse', 1, 1, 65535)),
  labelled('fromAddress', numberInput('AddAddress', 1, 1, 512)),
  labelled('gap', numberInput('AddGap', 0, 0, 511)),
  make('button', { dataset: { text: 'add' } }),
  make('p', { id: 'AddResult', role: 'status' }));
const addResult = addForm.querySelector('#AddResult');
const summary = make('p', { id: 'RigSummary' });
const nameInput = make('input', { id: 'RigName', autocomplete: 'off' });
const printButton = make('button', { type: 'button', id: 'RigPrint', dataset: { text: 'printSheet' } });
const csvButton = make('button', { type: 'button', id: 'RigCsv', dataset: { text: 'downloadCsv' } });
const shareButton = make('button', { type: 'button', id: 'RigShare', dataset: { text: 'shareLink' } });
const walkButton = make('button', { type: 'button', id: 'WalkOpen', dataset: { text: 'walk' } });
const findButton = make('button', { type: 'button', id: 'FindOpen', dataset: { text: 'findBySwitches' } });
const problemList = make('ul');
const problemRegion = make('section', { id: 'Problems' },
  make('h2', { id: 'ProblemsTitle', tabIndex: -1, dataset: { text: 'problems' } }), problemList);
problemRegion.setAttribute('aria-labelledby', 'ProblemsTitle');
const bankList = make('div', { id: 'BankList' });
// What a revised patch no longer has, where it was and whether it was set,
// until the next patch or until cleared.
const removedList = make('ul');
const clearRemoved = make('button', { type: 'button', id: 'ClearRemoved', dataset: { text: 'clearRemoved' } });
const removedRegion = make('section', { id: 'Removed', hidden: true },
  make('h2', { id: 'RemovedTitle', dataset: { text: 'removedTitle' } }), removedList, clearRemoved);
removedRegion.setAttribute('aria-labelledby', 'RemovedTitle');
// Universe, address and set read upright only where there is room.
const headRow = make('tr', {}, ...['id', 'name', 'universe', 'address', 'channels', 'switchesOn', 'set', 'position']
  .map((key) => make('th', { scope: 'col', className: { channels: 'wide', position: 'wide', universe: 'narrow', address: 'narrow', set: 'narrow' }[key] ?? '' },
    make('span', { dataset: { text: key } }))));
const sortSelect = make('select', { id: 'RigOrder' },
  make('option', { value: 'address', dataset: { text: 'byAddress' } }), make('option', { value: 'position', dataset: { text: 'byPosition' } }));
const searchInput = make('input', { id: 'RigSearch', type: 'search', autocomplete: 'off', enterKeyHint: 'search' });
const searchResult = make('p', { id: 'RigSearchResult', role: 'status' });
const tableBody = make('tbody');
const table = make('table', { id: 'RigTable' }, make('thead', {}, headRow), tableBody);
const moreRows = make('p', { className: 'more' });
const unpatchedList = make('ul', { id: 'NotPatched' });
// With a rig, the job comes first: its name, how far it is, the way on to
// the fixtures and the count of its problems; reading a patch and handing
// the rig on fold away behind a button each. Without a rig, both show.
const rigLabel = make('p', { id: 'RigLabel' });
const updateStatus = make('p', { id: 'RigUpdate', role: 'status' });
const progress = make('p', { id: 'RigProgress' });
const problemCount = make('button', { type: 'button', id: 'ProblemCount', className: 'loud' });
const patchTools = make('div', { id: 'PatchTools', className: 'tools' },
  make('div', { className: 'open' },
    labelled('openFile', fileInput),
    make('label', { htmlFor: 'PatchText', dataset: { text: 'paste' } }), pasteArea, readButton),
  make('details', {}, make('summary', { dataset: { text: 'addByHand' } }), addForm));
const handOnTools = make('div', { id: 'HandOnTools', className: 'tools' }, labelled('rigName', nameInput),
  make('div', { className: 'hand-on' }, printButton, csvButton, shareButton));
const fold = (id, text, tools) => {
  const button = make('button', { type: 'button', id, dataset: { text } });
  button.setAttribute('aria-controls', tools.id);
  return button;
};
const newPatchButton = fold('NewPatch', 'newPatch', patchTools);
const handOnButton = fold('HandOn', 'printAndShare', handOnTools);
const job = make('section', { id: 'Job' }, rigLabel, progress, summary, updateStatus, walkButton,
  make('div', { className: 'ways' }, findButton, problemCount),
  make('div', { className: 'folds' }, newPatchButton, handOnButton));
job.setAttribute('aria-labelledby', 'RigLabel');
let toolsShown = { patch: false, handOn: false }; // with a rig; without one both show
const list = make('div', { id: 'RigList' }, patchTools, job, handOnTools,
  make('div', { className: 'list-tools' }, labelled('search', searchInput), labelled('order', sortSelect)), searchResult,
  make('div', { className: 'scroll' }, table), moreRows, removedRegion, problemRegion,
  make('details', { id: 'Banks' }, make('summary', { dataset: { text: 'banks' } }), bankList),
  make('h2', { dataset: { text: 'notPatched' } }), unpatchedList);

const walkCount = make('p', { id: 'WalkCount' });
const walkIndex = make('p', { id: 'WalkIndex' });
const walkType = make('p', { id: 'WalkType' });
const walkMoved = make('p', { id: 'WalkMoved', className: 'moved' });
const walkStatus = make('p', { id: 'WalkStatus', role: 'status' });
const walkFixture = make('p', { id: 'WalkFixture' });
const walkPlace = make('p', { id: 'WalkPlace' });
const walkGrid = make('table', { className: 'switches' });
const walkSet = make('input', { type: 'checkbox', id: 'WalkSet' });
const walkPrevious = make('button', { type: 'button', id: 'WalkPrevious', dataset: { text: 'previous' } });
const walkNext = make('button', { type: 'button', id: 'WalkNext', dataset: { text: 'next' } });
const walkJump = make('input', { id: 'WalkJump', type: 'search', enterKeyHint: 'go', autocomplete: 'off' });
const walkOnlyUnset = make('input', { type: 'checkbox', id: 'WalkOnlyUnset' });
const walkList = make('button', { type: 'button', id: 'WalkClose', dataset: { text: 'backToList' } });
const walk = make('section', { id: 'Walk', hidden: true },
  make('h2', { id: 'WalkTitle', dataset: { text: 'walk' } }), walkCount,
  make('div', { className: 'card' }, walkIndex, walkFixture, walkType, walkPlace, walkMoved, walkGrid,
    make('label', { className: 'tick' }, walkSet, make('span', { dataset: { text: 'set' } }))),
  make('div', { className: 'steps' }, walkPrevious, walkNext), walkStatus,
  labelled('jump', walkJump),
  make('label', { className: 'tick' }, walkOnlyUnset, make('span', { dataset: { text: 'onlyUnset' } })),
  walkList);
walk.setAttribute('aria-labelledby', 'WalkTitle');
walkSet.setAttribute('aria-describedby', 'WalkFixture');

const calculatorButton = make('button', { type: 'button', id: 'RigBack', dataset: { text: 'calculator' } });
// The page's three languages, chosen here too: the calculator's own buttons
// do the change. The rig keeps the language it was last shown in, wherever
// it was chosen, for its next opening.
const LANGUAGES = [['en', 'Button2', 'English'], ['fr', 'Button4', 'Français'], ['de', 'Button3', 'Deutsch']];
const RIG_LANGUAGE = 'dipswitch-rig-language';
const languageButtons = LANGUAGES.map(([lang, calculator, name]) => {
  const button = make('button', { type: 'button', lang, className: 'language' }, name);
  button.addEventListener('click', () => document.getElementById(calculator).click());
  return button;
});
function KeepLanguage() {
  try { localStorage.setItem(RIG_LANGUAGE, document.documentElement.lang); } catch { /* a private window: this visit only */ }
}
const find = makeFind({
  make, fixtures: () => rig?.fixtures ?? [], order: () => order, texts: () => t(),
  switchesOf: (fixture) => switchesOf(fixture), bankOf: (fixture) => core.readBank(flagsOf(fixture)),
  label: (i) => label(i), positionOf: (fixture) => positionOf(fixture),
  openAt: (i) => { find.close(); OpenWalkAt(i); },
});
const view = make('main', { id: 'Rig', hidden: true },
  make('header', {}, make('h1', { id: 'RigTitle', tabIndex: -1, dataset: { text: 'rig' } }), calculatorButton),
  make('div', { className: 'languages' }, ...languageButtons), list, walk, find.view, announcer);
view.setAttribute('aria-labelledby', 'RigTitle');
document.body.append(view);

// Fixture i as the technician reads it: its ID and name.
const label = (i) => [rig.fixtures[i].id, rig.fixtures[i].name].filter(Boolean).join(' ');
const flagsOf = (fixture) => banks.get(fixture.type) ?? 0;
const switchesOf = (fixture) => core.switchesOn(fixture.address, flagsOf(fixture));
const lastChannel = (fixture) => fixture.address + Math.max(fixture.channels, 1) - 1;
// A fixture's type, where its name does not say it already ("Spot 3" of Spot).
const typeShown = (fixture) => fixture.type !== '' && !fixture.name.startsWith(fixture.type);

// A rig's problems, its order and every fixture's notes of its problems.
// Worked out before a rig is kept: a rig whose rules fail is never the one
// the device opens with next time.
function WorkOut(next, nextBanks) {
  const fixtures = next?.fixtures ?? [];
  const worked = { problems: next ? core.findProblems(fixtures, nextBanks) : [], notes: new Map() };
  worked.order = fixtures.flatMap((fixture, i) => (fixture.address ? [i] : []));
  worked.order.sort(next?.sortBy === 'position' ? byPosition(fixtures) : byAddress(fixtures));
  for (const { kind, fixture, other } of worked.problems) {
    for (const i of [fixture, other]) {
      if (i >= 0) worked.notes.set(i, [...(worked.notes.get(i) ?? []), kind]);
    }
  }
  return worked;
}
// Again: after reading a patch or changing a switch bank or a channel count.
function Recompute(worked = WorkOut(rig, banks)) {
  ({ problems, order, notes } = worked);
}

const byAddress = (fixtures) => (a, b) =>
  fixtures[a].universe - fixtures[b].universe || fixtures[a].address - fixtures[b].address || a - b;
const natural = new Intl.Collator('en', { numeric: true }).compare;
// Positions in the patch's order, each one run; within a position by unit
// number where given, else along the position's x, else by ID. Those
// without a position come last, by address, as they have no way to walk.
function byPosition(fixtures) {
  const rank = new Map();
  for (const fixture of fixtures) if (fixture.position && !rank.has(fixture.position)) rank.set(fixture.position, rank.size);
  const place = (fixture) => (fixture.position ? rank.get(fixture.position) : rank.size);
  const has = (value) => (value === undefined || value === null || value === '' ? 1 : 0);
  const addressed = byAddress(fixtures);
  return (a, b) => {
    const x = fixtures[a];
    const y = fixtures[b];
    if (!x.position || !y.position) return place(x) - place(y) || addressed(a, b);
    return place(x) - place(y) || has(x.unit) - has(y.unit) || natural(String(x.unit ?? ''), String(y.unit ?? ''))
      || has(x.x) - has(y.x) || (x.x ?? 0) - (y.x ?? 0) || natural(x.id, y.id) || a - b;
  };
}
// Where a fixture hangs, as the list shows it: its position and unit.
const positionOf = (fixture) => [fixture.position, fixture.unit].filter((part) => part !== undefined && part !== null && part !== '').join(' · ');

function ProblemText({ kind, fixture, other }) {
  const f = rig.fixtures[fixture];
  const say = t().problem[kind];
  switch (kind) {
    case 1: return say(label(fixture), label(other), f.universe);
    case 2: return say(label(fixture), lastChannel(f));
    case 3: return say(label(fixture), f.address);
    case 6: return say(label(fixture), f.address, core.readBank(flagsOf(f)).step);
    case 4: return say(label(fixture), label(other));
    default: return say(label(fixture));
  }
}

// The texts of the current language, then everything that shows the rig.
function Render() {
  const texts = t();
  for (const element of view.querySelectorAll('[data-text]')) element.textContent = texts[element.dataset.text];
  table.setAttribute('aria-label', texts.rig);
  // Where the patch says nothing of positions, no column and no order by them.
  const positioned = rig?.fixtures.some((fixture) => fixture.position) ?? false;
  headRow.lastChild.hidden = !positioned;
  sortSelect.parentElement.hidden = !positioned;
  sortSelect.value = table.dataset.order = rig?.sortBy ?? 'address';
  RenderJob();
  RenderSummary();
  problemList.replaceChildren(...(rig && problems.length ? problems.map((problem) => make('li', {},
    make('button', { type: 'button', className: 'link', onclick: Dispatch(() => OpenWalkAt(problem.fixture)) },
      ProblemText(problem)))) : [make('li', {}, texts.noProblems)]));
  RenderBanks();
  RenderRows();
  const removed = rig?.removed ?? [];
  removedRegion.hidden = removed.length === 0;
  removedList.replaceChildren(...removed.map((fixture) => make('li', {}, texts.removedItem(
    [fixture.id, fixture.name].filter(Boolean).join(' '), fixture.address ? { universe: fixture.universe, address: fixture.address } : null, fixture.set))));
  unpatchedList.replaceChildren(...(rig?.fixtures ?? []).flatMap((fixture, i) =>
    (fixture.address ? [] : [make('li', {}, label(i))])));
  if (!walk.hidden) ShowWalk(false);
  find.changed();
}

// What the rig is and what can be done with it: changed with the rig, its
// problems or the language, not with a tick.
function RenderJob() {
  const texts = t();
  job.hidden = !rig;
  rigLabel.textContent = rig?.name ?? '';
  problemCount.hidden = problems.length === 0;
  problemCount.textContent = texts.problemCount(problems.length);
  RenderFolds();
  for (const button of languageButtons) button.setAttribute('aria-pressed', String(button.lang === document.documentElement.lang));
  walkButton.disabled = findButton.disabled = printButton.disabled = order.length === 0;
  csvButton.disabled = shareButton.disabled = !rig;
  nameInput.value = rig?.name ?? '';
}

function RenderFolds() {
  if (!rig) toolsShown = { patch: true, handOn: true }; // and so they stay, with the rig read there
  for (const [button, tools, shown] of [[newPatchButton, patchTools, toolsShown.patch], [handOnButton, handOnTools, toolsShown.handOn]]) {
    tools.hidden = rig !== null && !shown;
    button.setAttribute('aria-expanded', String(!tools.hidden));
  }
}

// How many are set, wherever it shows; after every tick.
function RenderSummary() {
  const texts = t();
  summary.textContent = rig ? texts.summary(order.length, ticks.size) : texts.empty;
  progress.textContent = walkCount.textContent = texts.setOf(ticks.size, order.length);
  // A sheet made before shows the rig as it was.
  document.getElementById('Sheet')?.remove();
}

// A row's switches drawn small, as the walk draws them: ten slots, the ON
// half of each switch ON filled (the lower where ON is down), function
// switches dashed. Three paths, not a shape a switch: a long list is built
// and painted a hundred rows at a time.
const SVG = 'http://www.w3.org/2000/svg';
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

// The list's rows anew, of the fixtures the search finds by ID, name,
// type or position: a fixture far down a long list is found without
// scrolling to it.
function RenderRows() {
  const words = searchInput.value.trim().toLocaleLowerCase().split(/\s+/).filter(Boolean);
  const fixtures = rig?.fixtures ?? [];
  const matches = (fixture) => {
    const text = [fixture.id, fixture.name, fixture.type, fixture.position ?? '', fixture.unit ?? ''].join(' ').toLocaleLowerCase();
    return words.every((word) => text.includes(word));
  };
  listed = words.length ? order.filter((i) => matches(fixtures[i])) : order;
  searchResult.textContent = words.length ? t().found(listed.length) : '';
  tableBody.replaceChildren();
  shownRows = 0;
  ShowMoreRows();
}

// Rows are built as they come near the screen; a screen reader is told the
// whole table's size all the same.
function ShowMoreRows() {
  const texts = t();
  const until = Math.min(listed.length, shownRows + ROWS_AT_ONCE);
  const rows = [];
  for (; shownRows < until; ++shownRows) {
    const i = listed[shownRows];
    const fixture = rig.fixtures[i];
    const on = switchesOf(fixture);
    const tick = make('input', { type: 'checkbox', checked: ticks.has(i), dataset: { fixture: i } });
    tick.setAttribute('aria-label', `${texts.set}: ${label(i)}`);
    const channels = fixture.channels ? `${fixture.channels} (${fixture.address}–${lastChannel(fixture)})` : '?';
    const name = make('td', {}, make('span', {}, fixture.name));
    if (typeShown(fixture)) name.append(make('span', { className: 'type' }, fixture.type));
    // On a phone the channels and the position come beneath the name, their
    // columns folded away.
    name.append(make('span', { className: 'beneath' },
      [fixture.channels ? `${fixture.address}–${lastChannel(fixture)}` : '?', positionOf(fixture)].filter(Boolean).join(' · ')));
    if (fixture.movedFrom) name.append(make('span', { className: 'moved' }, texts.movedFrom(fixture.movedFrom)));
    for (const kind of notes.get(i) ?? []) name.append(make('span', { className: 'problem' }, texts.note[kind]));
    // The switches drawn as the walk draws them, an image named by their
    // text ("S1 S3 S10"), which the cell also holds out of sight.
    const switches = make('td', { className: 'drawn' });
    if (on) {
      const text = on.map((s) => `S${s}`).join(' ');
      const drawing = drawSwitches(on, core.readBank(flagsOf(fixture)));
      drawing.setAttribute('role', 'img');
      drawing.setAttribute('aria-label', text || texts.switchesSaid([]));
      const hidden = make('span', { className: 'unseen' }, text);
      hidden.setAttribute('aria-hidden', 'true');
      switches.append(drawing, hidden);
    } else switches.append(texts.cannotSet);
    const row = make('tr', { className: notes.has(i) ? 'has-problem' : '', dataset: { fixture: i } },
      make('td', {}, fixture.id), name,
      make('td', {}, String(fixture.universe)), make('td', {}, String(fixture.address)),
      make('td', { className: 'wide' }, channels), switches,
      make('td', {}, tick), make('td', { className: 'wide', hidden: headRow.lastChild.hidden }, positionOf(fixture)));
    row.setAttribute('aria-rowindex', shownRows + 2);
    rows.push(row);
  }
  tableBody.append(...rows);
  table.setAttribute('aria-rowcount', listed.length + 1);
  moreRows.hidden = shownRows >= listed.length;
  // Observed anew, the marker is measured again at the next frame: a list
  // scrolled on before any frame saw the marker leave would otherwise never
  // hear that it is near again, and stop growing.
  nearEnd.unobserve(moreRows);
  nearEnd.observe(moreRows);
}
const nearEnd = new IntersectionObserver((entries) => {
  if (entries.some((entry) => entry.isIntersecting) && rig && shownRows < listed.length) ShowMoreRows();
}, { rootMargin: '400px' });
nearEnd.observe(moreRows);

// The switch banks offered ready-made, by their texts; any other is custom.
const PRESETS = [
  ['bankTen', {}], ['bankNine', { last: 9 }], ['bankLessOne', { lessOne: true }], ['bankOnDown', { onDown: true }],
  ['bankReversed', { reversed: true }], ['bankBlocks', { first: 4, reversed: true, lessOne: true, step: 4 }],
].map(([text, settings]) => [text, core.bankFlags(settings)]);

// Each fixture type's switch bank, kept on the device for the next rig: a
// preset, or which switches carry the address, their order, what they
// count and where ON is. And each type's channel count, to be given where
// the patch does not give it, and corrected wherever it is wrong.
function RenderBanks() {
  const texts = t();
  const fixtures = rig?.fixtures ?? [];
  const types = [...new Set(fixtures.map((fixture) => fixture.type))];
  const countsOf = new Map(types.map((type) => [type, new Set()]));
  for (const fixture of fixtures) countsOf.get(fixture.type).add(fixture.channels);
  bankList.replaceChildren(...types.map((type) => {
    const flags = banks.get(type) ?? 0;
    const bank = core.readBank(flags);
    const preset = make('select', {},
      ...PRESETS.map(([text, value]) => make('option', { value, selected: value === flags }, texts[text])));
    if (!PRESETS.some(([, value]) => value === flags)) preset.append(make('option', { value: flags, selected: true }, texts.bankCustom));
    preset.setAttribute('aria-label', `${texts.banks}: ${type}`);
    const number = (value, min, max) => make('input', { type: 'number', inputMode: 'numeric', value, min, max, required: true });
    const first = number(bank.first, 1, SWITCH_COUNT);
    const last = number(bank.last, 1, SWITCH_COUNT);
    const step = number(bank.step, 1, 512);
    const box = (checked) => make('input', { type: 'checkbox', checked });
    const lessOne = box(bank.lessOne);
    const onDown = box(bank.onDown);
    const reversed = box(bank.reversed);
    preset.addEventListener('change', Dispatch(() => SetBank(type, Number(preset.value))));
    const changed = Dispatch(() => {
      const chosen = core.bankFlags({
        first: first.valueAsNumber, last: last.valueAsNumber, reversed: reversed.checked,
        lessOne: lessOne.checked, step: step.valueAsNumber, onDown: onDown.checked,
      });
      // A run backwards or out of S1-S10 is no bank: said at the field, kept from the rig.
      last.setCustomValidity(chosen === null ? texts.bankCustom : '');
      if (chosen !== null) return SetBank(type, chosen);
    });
    for (const input of [first, last, step, lessOne, onDown, reversed]) input.addEventListener('change', changed);
    const row = make('fieldset', {}, make('legend', {}, type), preset,
      make('label', { className: 'tick' }, lessOne, texts.lessOne),
      make('label', { className: 'tick' }, onDown, texts.onDown),
      make('label', { className: 'tick' }, reversed, texts.reversed),
      make('div', { className: 'run' }, make('label', {}, texts.runFrom, first), make('label', {}, texts.runTo, last),
        make('label', {}, texts.step, step)));
    // The count the type's fixtures share, empty where it is not known or
    // they differ. What the patch lists but does not give for certain
    // (grandMA2's channels, its virtual ones among them; a GDTF mode whose
    // geometry cannot be followed) is said, to be confirmed with one tap.
    const counts = countsOf.get(type);
    const known = counts.size === 1 && !counts.has(0) ? [...counts][0] : '';
    const count = make('input', { type: 'number', inputMode: 'numeric', min: 1, max: 512, className: 'channels', value: known });
    count.addEventListener('change', Dispatch(() => SetChannels(type, Number(count.value))));
    row.append(make('label', {}, texts.typeChannels(type), count));
    const listed = counts.has(0) && fixtures.find((fixture) => fixture.type === type && !fixture.channels && fixture.listedChannels)?.listedChannels;
    if (listed) {
      const take = make('button', { type: 'button', className: 'take', onclick: Dispatch(() => SetChannels(type, listed)) }, texts.confirmListed(listed));
      row.append(make('p', { className: 'listed' }, texts.listed(listed)), take);
    }
    return row;
  }));
}

async function SetBank(type, flags) {
  const worked = WorkOut(rig, new Map([...banks, [type, flags]]));
  await Keep(store.setBank(type, flags), RenderBanks);
  banks.set(type, flags);
  tabs.postMessage({ banks: true });
  Recompute(worked);
  Render();
}

async function SetChannels(type, channels) {
  if (!(channels >= 1 && channels <= 512)) return;
  const fixtures = rig.fixtures.map((fixture) => (fixture.type === type ? { ...fixture, channels } : fixture));
  await SaveRig({ ...rig, fixtures });
}

async function SaveRig(next) {
  const worked = WorkOut(next, banks);
  await Keep(store.save(next));
  rig = next;
  tabs.postMessage({ rig: true });
  Recompute(worked);
  Render();
}

// A rig read whole, with its ticks and the switch banks it brings, in place
// of the one on the device.
async function ReplaceRig(next, nextTicks, nextBanks) {
  const worked = WorkOut(next, new Map([...banks, ...nextBanks]));
  await Keep(store.replace(next, nextTicks, nextBanks));
  searchInput.value = ''; // a search was for the rig before
  updateStatus.textContent = '';
  rig = next;
  ticks = new Set(nextTicks);
  for (const [type, flags] of nextBanks) banks.set(type, flags);
  tabs.postMessage({ rig: true });
  Recompute(worked);
  Render();
}

// A tick counts once it is kept on the device; one that cannot be kept is
// taken back from the screen and reported.
async function SetTick(i, set) {
  if (ticks.has(i) === set) return;
  await Keep(store.tick(rig.serial, i, set), () => ShowTick(i, !set));
  ShowTick(i, set);
  tabs.postMessage({ serial: rig.serial, fixture: i, set });
}

// A write to the device's store, or the report that it failed (after undo).
async function Keep(writing, undo = () => {}) {
  try {
    await writing;
  } catch {
    undo();
    throw new Error(t().error.storage);
  }
}

function ShowTick(i, set) {
  if (set) ticks.add(i); else ticks.delete(i);
  const box = tableBody.querySelector(`input[data-fixture="${i}"]`);
  if (box) box.checked = set;
  if (!walk.hidden && order[walkAt] === i) walkSet.checked = set;
  RenderSummary();
}

// A patch read whole replaces the rig; one that cannot be read changes
// nothing. file: the file's name, where it came from one.
async function OpenPatch(reading, name, file) {
  const texts = t();
  let patch;
  let patchBanks;
  try {
    patch = await reading;
    if (patch.fixtures.length === 0) throw new PatchError('nothing', { file });
    patchBanks = new Map();
    patch.fixtures = patch.fixtures.map((record) => {
      const where = { file, line: record.line, fixture: record.line ? undefined : record.name };
      const at = core.readAddress(record.address);
      if (!at) throw new PatchError('badAddress', where);
      // A bank the patch gives (a CSV of a rig handed on) is its type's;
      // two banks for one type are a question only the technician can answer.
      if (record.bank) {
        const flags = core.readBankText(record.bank);
        if (flags === null) throw new PatchError('badBank', where);
        if (patchBanks.has(record.type) && patchBanks.get(record.type) !== flags) throw new PatchError('bankConflict', where);
        patchBanks.set(record.type, flags);
      }
      const fixture = { id: record.id, name: record.name, type: record.type, universe: at.universe, address: at.address, channels: record.channels, set: record.set };
      for (const key of ['position', 'unit', 'x', 'listedChannels']) {
        if (record[key] !== undefined && record[key] !== null && record[key] !== '') fixture[key] = record[key];
      }
      return fixture;
    });
  } catch (error) {
    if (!(error instanceof PatchError)) throw error;
    const where = texts.where(error.where);
    await ShowMessage(`${texts.error[error.code]}${where ? ` (${where})` : ''}.`);
    return false;
  }
  const how = ticks.size > 0 ? await AskUpdate(texts.replaceAsk(ticks.size)) : 'yes';
  if (how === 'no') return false;
  const fixtures = patch.fixtures.map(({ set, ...fixture }) => fixture);
  const nextTicks = patch.fixtures.flatMap((fixture, i) => (fixture.set && fixture.address ? [i] : []));
  if (how === 'update') {
    await UpdateRig(fixtures, nextTicks, patchBanks);
    return true;
  }
  // Where the patch says where its fixtures hang, the rig opens by position.
  const next = { serial: newSerial(), name, sortBy: fixtures.some((fixture) => fixture.position) ? 'position' : 'address', fixtures };
  await ReplaceRig(next, nextTicks, patchBanks);
  announcer.textContent = [t().read_(fixtures.length, problems.length),
    ...problems.slice(0, 5).map(ProblemText)].join(' ');
  return true;
}

const newSerial = () => `${Date.now()}-${Math.random()}`;

// A rig handed on as a link replaces this device's rig once the user says
// so; a link that cannot be read changes nothing.
async function OpenLink(data) {
  const texts = share.handOnTexts();
  let linked;
  try {
    linked = await share.readRigLink(data);
  } catch (error) {
    if (!(error instanceof share.LinkError)) throw error;
    await ShowMessage(texts.badLink);
    return;
  }
  const { fixtures } = linked.rig;
  if ([...linked.banks.values()].some((flags) => core.readBank(flags) === null)) {
    await ShowMessage(texts.badLink);
    return;
  }
  const how = rig ? await AskUpdate(texts.linkAsk(rig.fixtures.length, ticks.size, fixtures.length)) : 'yes';
  if (how === 'no') return;
  if (how === 'update') {
    await UpdateRig(fixtures, linked.ticks, linked.banks);
    return;
  }
  await ReplaceRig({ serial: newSerial(), ...linked.rig }, linked.ticks, linked.banks);
  announcer.textContent = t().read_(fixtures.length, problems.length);
}

// The rig as the sheet prints it.
const sheetRig = () => ({
  name: rig.name, fixtures: rig.fixtures, order, set: ticks.size, isSet: (i) => ticks.has(i), switchesOf, positionOf, texts: t(),
  bankOf: (fixture) => core.readBank(flagsOf(fixture)),
  problems: problems.map(ProblemText), notPatched: [...unpatchedList.children].map((item) => item.textContent),
});


// The sheet made anew, with the link's QR code in its header where it fits,
// and printed.
async function PrintSheet() {
  const link = await RigLink();
  const qr = link && await share.qrModules(link);
  sheet.buildSheet(sheetRig(), qr, share.qrSvg);
  print();
}
// Printed from the browser's menu: the sheet as it can be made at once,
// without the QR code where the link is not made yet.
addEventListener('beforeprint', () => {
  if (!view.hidden && order.length && !document.getElementById('Sheet')) sheet.buildSheet(sheetRig(), null, share.qrSvg);
});
document.addEventListener('keydown', (event) => {
  if (view.hidden || !(event.ctrlKey || event.metaKey) || event.shiftKey || event.altKey || event.key.toLowerCase() !== 'p') return;
  event.preventDefault();
  if (order.length) Dispatch(PrintSheet)();
});

// Every fixture as listed, those not patched last, for a spreadsheet.
async function DownloadCsv() {
  const unpatched = rig.fixtures.flatMap((fixture, i) => (fixture.address ? [] : [i]));
  const rows = [...order, ...unpatched].map((i) => {
    const fixture = rig.fixtures[i];
    return { fixture, bank: core.bankText(flagsOf(fixture)), on: fixture.address ? switchesOf(fixture) : null, set: ticks.has(i) };
  });
  const base = rig.name.replace(/\.[a-z]{2,4}$/i, '').replace(/[\\/:*?"<>|\x00-\x1f]/g, '_') || 'rig';
  share.download(`${base}.csv`, share.rigCsv(rows), 'text/csv;charset=utf-8');
}

// The rig's link, or null where it is larger than a link may carry, which
// is said now, not on the phone that would open it.
async function RigLink() {
  try {
    return await share.rigLink(rig, ticks, banks);
  } catch (error) {
    if (!(error instanceof share.LinkError)) throw error;
    await ShowMessage(share.handOnTexts().linkTooLarge);
    return null;
  }
}

async function ShareLink() {
  const link = await RigLink();
  if (link) await share.showShareBox(link, rig.name, Dispatch(DownloadCsv), t().downloadCsv);
}

// A question in the page's modal box, answered by one of its buttons:
// [[value, text], ...], the focus on the one given (Escape is 'no').
function Choose(question, answers, focused = 'no') {
  const box = make('dialog', { className: 'ask' },
    make('form', { method: 'dialog' }, make('p', {}, question),
      ...answers.map(([value, text]) => make('button', { value, autofocus: value === focused }, text))));
  document.body.append(box);
  box.showModal();
  return new Promise((resolve) => box.addEventListener('close', () => {
    box.remove();
    resolve(box.returnValue || 'no');
  }, { once: true }));
}
const Ask = async (question, yes, no) => (await Choose(question, [['yes', yes], ['no', no]])) === 'yes';
// Over a rig with ticks, a patch read anew may update it (first, and the
// focus on it), replace it, or be left.
const AskUpdate = (question) => Choose(question,
  [['update', t().update], ['yes', t().replace], ['no', t().keep]], 'update');

// The rig revised by a patch read anew: what still stands kept, the ticks
// the patch or link brings added. Its name and order stay the rig's.
async function UpdateRig(fixtures, patchTicks, patchBanks) {
  const nextBanks = new Map([...banks, ...patchBanks]);
  const { fixtures: kept, ticks: standing, removed, counts } = updateRig(
    { fixtures: rig.fixtures, ticks, bankOf: flagsOf }, { fixtures, bankOf: (fixture) => nextBanks.get(fixture.type) ?? 0 });
  const positioned = kept.some((fixture) => fixture.position);
  const next = { serial: newSerial(), name: rig.name, sortBy: positioned ? rig.sortBy ?? 'position' : 'address', fixtures: kept, removed };
  await ReplaceRig(next, [...new Set([...standing, ...patchTicks])].filter((i) => kept[i].address), patchBanks);
  updateStatus.textContent = t().updated(counts);
  announcer.textContent = [updateStatus.textContent, ...problems.slice(0, 5).map(ProblemText)].join(' ');
}

async function AddFixtures(event) {
  event.preventDefault();
  const value = (id) => Number(addForm.querySelector(`#${id}`).value);
  const name = addForm.querySelector('#AddName').value.trim();
  const fixtures = rig?.fixtures ?? [];
  const request = { count: value('AddCount'), channels: value('AddChannels'), universe: value('AddUniverse'), address: value('AddAddress'), gap: value('AddGap') };
  const placed = core.place(fixtures, banks, request);
  let id = fixtures.reduce((highest, fixture) => Math.max(highest, /^\d+$/.test(fixture.id) ? Number(fixture.id) : 0), 0);
  const added = placed.map((at, k) => ({ id: String(++id), name: `${name} ${k + 1}`, type: name, ...at, channels: request.channels }));
  await SaveRig(rig ? { ...rig, fixtures: [...fixtures, ...added] } : { serial: newSerial(), name: t().rig, fixtures: added });
  // From the address asked, on the next free channels: where each went is
  // said, the first ten by name, so that no one looks for them at the
  // address typed.
  const texts = t();
  const where = added.slice(0, 10).map((fixture) => texts.at(fixture.name, fixture.universe, fixture.address));
  if (added.length > 10) where.push('…');
  addResult.textContent = announcer.textContent = texts.added(added.length, where);
}

// The walk: one fixture at a time, large, for the phone.
function OpenWalkAt(i) {
  const at = order.indexOf(i);
  if (at < 0) return;
  walkAt = at;
  OpenWalk();
}

// The focus moves into the part that appears before the other goes, as
// between the calculator and the rig.
function OpenWalk() {
  walk.hidden = false;
  ShowWalk(true);
  walkSet.focus();
  list.hidden = true;
  scrollTo(0, 0);
  KeepScreenOn();
}

function CloseWalk() {
  list.hidden = false;
  if (!walk.hidden && !view.hidden) walkButton.focus();
  walk.hidden = true;
  wakeLock?.release().catch(() => {});
  wakeLock = null;
}

async function KeepScreenOn() {
  if (walk.hidden || view.hidden || wakeLock || !navigator.wakeLock) return;
  try {
    wakeLock = await navigator.wakeLock.request('screen');
    wakeLock.addEventListener('release', () => { wakeLock = null; });
  } catch {
    // No wake lock (battery saver, no permission): the walk works without.
  }
}
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') KeepScreenOn();
});

// The fixture the walk is on, drawn as the calculator's grid: ON and OFF
// rows (ON below where the bank's ON is down), the function switch marked.
function ShowWalk(announce) {
  const texts = t();
  if (order.length === 0) return CloseWalk();
  walkAt = Math.min(walkAt, order.length - 1);
  const i = order[walkAt];
  const fixture = rig.fixtures[i];
  const bank = core.readBank(flagsOf(fixture));
  const on = switchesOf(fixture);
  walkIndex.textContent = texts.walkIndex(walkAt + 1, order.length);
  walkFixture.textContent = label(i);
  walkType.textContent = typeShown(fixture) ? `${texts.type}: ${fixture.type}` : '';
  walkMoved.textContent = fixture.movedFrom ? texts.movedFrom(fixture.movedFrom) : '';
  walkPlace.textContent = [positionOf(fixture), `${texts.universe} ${fixture.universe} · ${texts.address} ${fixture.address}`]
    .filter(Boolean).join(' — ');
  const state = (row) => make('tr', { className: row }, ...Array.from({ length: SWITCH_COUNT }, (_, col) => {
    const fn = col + 1 < bank.first || col + 1 > bank.last;
    const isOn = on?.includes(col + 1);
    const shown = fn ? texts.function : row === 'on' ? (isOn ? 'ON' : '') : (on && !isOn ? 'OFF' : '');
    return make('td', { className: fn ? 'fn' : '' }, shown);
  }));
  const rows = [state('on'), state('off')];
  if (bank.onDown) rows.reverse();
  walkGrid.replaceChildren(
    make('thead', {}, make('tr', {}, ...Array.from({ length: SWITCH_COUNT }, (_, col) => make('th', { scope: 'col' }, `S${col + 1}`)))),
    make('tbody', {}, ...rows));
  walkSet.checked = ticks.has(i);
  walkSet.disabled = on === null;
  if (announce) {
    walkStatus.textContent = '';
    const said = on ? texts.switchesSaid(on, bank) : ProblemText({ kind: core.bankFault(fixture.address, flagsOf(fixture)), fixture: i });
    announcer.textContent = [texts.fixtureOf(walkAt + 1, order.length, label(i), fixture.universe, fixture.address, said),
      walkMoved.textContent].filter(Boolean).join('. ');
  }
}

// The next or previous fixture. Past the end (or the start) the walk stays
// and says so; where only those not set are wanted, it goes round to the
// first not set, wherever it is, and says when none is left.
function Step(direction) {
  const texts = t();
  const say = (text) => { walkStatus.textContent = announcer.textContent = text; };
  if (!walkOnlyUnset.checked) {
    const at = walkAt + direction;
    if (at < 0 || at >= order.length) return say(direction > 0 ? texts.walkEnd : texts.walkStart);
    walkAt = at;
    return ShowWalk(true);
  }
  const n = order.length;
  for (let k = 1; k < n; ++k) {
    const at = (((walkAt + direction * k) % n) + n) % n;
    if (ticks.has(order[at])) continue;
    walkAt = at;
    return ShowWalk(true);
  }
  return say(ticks.has(order[walkAt]) ? texts.noneUnset : texts.onlyThisUnset);
}

// An ID as typed: leading zeros are no part of a number ("0148" is 148).
const sameId = (typed) => {
  const number = /^0*(\d+)$/.exec(typed);
  return number ? (id) => id === typed || /^0*(\d+)$/.exec(id)?.[1] === number[1] : (id) => id === typed;
};
function Jump() {
  const typed = walkJump.value.trim();
  if (!typed) return;
  const matches = sameId(typed);
  const at = order.findIndex((i) => matches(rig.fixtures[i].id));
  if (at < 0) {
    walkStatus.textContent = announcer.textContent = t().noSuchId(typed);
    return;
  }
  walkAt = at;
  ShowWalk(true);
}

// A swipe sideways is the next or previous fixture.
let swipeFrom = null;
walk.addEventListener('pointerdown', (event) => { swipeFrom = event; });
walk.addEventListener('pointerup', (event) => {
  if (!swipeFrom) return;
  const dx = event.clientX - swipeFrom.clientX;
  const dy = event.clientY - swipeFrom.clientY;
  swipeFrom = null;
  if (Math.abs(dx) > 60 && Math.abs(dy) < Math.abs(dx) / 2) Step(dx < 0 ? 1 : -1);
});

fileInput.addEventListener('change', Dispatch(async () => {
  const [file] = fileInput.files;
  if (file) await OpenPatch(readPatchFile(file), file.name, file.name);
  fileInput.value = '';
}));
readButton.addEventListener('click', Dispatch(async () => {
  // A pasted rig has no file name: it is named by when it was read, until renamed.
  const when = new Date().toLocaleString(document.documentElement.lang, { dateStyle: 'medium', timeStyle: 'short' });
  if (await OpenPatch(Promise.resolve().then(() => readPatchText(pasteArea.value)), t().pastedAt(when))) pasteArea.value = '';
}));
addForm.addEventListener('submit', Dispatch(AddFixtures));
clearRemoved.addEventListener('click', Dispatch(() => SaveRig({ ...rig, removed: [] })));
searchInput.addEventListener('input', () => RenderRows());
nameInput.addEventListener('change', Dispatch(() => rig && nameInput.value.trim()
  && SaveRig({ ...rig, name: nameInput.value.trim() })));
for (const [button, key, tools] of [[newPatchButton, 'patch', patchTools], [handOnButton, 'handOn', handOnTools]]) {
  button.addEventListener('click', () => {
    toolsShown[key] = tools.hidden;
    RenderFolds();
    if (!tools.hidden) tools.querySelector('input, button, textarea, summary').focus();
  });
}
problemCount.addEventListener('click', () => {
  document.getElementById('ProblemsTitle').focus();
  problemRegion.scrollIntoView({ block: 'start' });
});
sortSelect.addEventListener('change', Dispatch(() => rig && SaveRig({ ...rig, sortBy: sortSelect.value })));
printButton.addEventListener('click', Dispatch(PrintSheet));
csvButton.addEventListener('click', Dispatch(DownloadCsv));
shareButton.addEventListener('click', Dispatch(ShareLink));
tableBody.addEventListener('change', Dispatch((event) => SetTick(Number(event.target.dataset.fixture), event.target.checked)));
walkButton.addEventListener('click', Dispatch(() => {
  walkAt = Math.max(0, order.findIndex((i) => !ticks.has(i)));
  OpenWalk();
}));
walkSet.addEventListener('change', Dispatch(() => SetTick(order[walkAt], walkSet.checked)));
walkPrevious.addEventListener('click', Dispatch(() => Step(-1)));
walkNext.addEventListener('click', Dispatch(() => Step(1)));
walkJump.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') Dispatch(Jump)();
});
walkList.addEventListener('click', Dispatch(CloseWalk));
// Find by switches in place of the list, as the walk is.
findButton.addEventListener('click', () => {
  find.open();
  list.hidden = true;
  scrollTo(0, 0);
});
find.back.addEventListener('click', () => {
  list.hidden = false;
  findButton.focus();
  find.close();
});
// Back to the calculator as the browser's back button would go, in an entry
// of its own where the rig was opened first.
calculatorButton.addEventListener('click', () => {
  history.pushState(null, '', location.pathname + location.search);
  ShowRig(false);
});

// What another tab of the page did.
tabs.addEventListener('message', Dispatch(async ({ data }) => {
  if (data.serial !== undefined) {
    if (data.serial === rig?.serial) ShowTick(data.fixture, data.set);
    return;
  }
  ({ rig, ticks, banks } = await store.load());
  Recompute();
  Render();
}));

// The page's language, whenever the calculator's buttons change it.
new MutationObserver(() => {
  if (!view.hidden) KeepLanguage();
  Render();
}).observe(document.documentElement, { attributes: true, attributeFilter: ['lang'] });

({ rig, ticks, banks } = await store.load());
Recompute();
Render();

// Shown or hidden in place of the calculator. The view that goes is out of
// sight at once but stays for a screen reader until the focus has moved into
// the view that appears, and that only once the screen reader has been told
// of the new view: Orca (in Firefox) whose focus vanishes, or lands in a
// view it has not yet taken in, picks a place of its own and says nothing.
let showing = 0;
let opened = false;
export async function ShowRig(shown) {
  const turn = ++showing;
  // The rig speaks the language last chosen in it: at its first opening,
  // where the page is still in the language it starts in (German).
  if (shown && !opened) {
    opened = true;
    // A reload or a restored tab opens on the job, not where it was scrolled to.
    history.scrollRestoration = 'manual';
    let kept = null;
    try { kept = localStorage.getItem(RIG_LANGUAGE); } catch { /* none kept */ }
    const choice = LANGUAGES.find(([lang]) => lang === kept);
    if (choice && document.documentElement.lang === 'de' && kept !== 'de') document.getElementById(choice[1]).click();
  }
  if (shown) KeepLanguage();
  // A link's rig is taken once: a reload or the back button does not ask again.
  const linked = shown && location.hash.startsWith('#rig=') ? location.hash.slice(5) : null;
  if (linked !== null) history.replaceState(null, '', '#rig');
  const calculator = document.querySelector('main:not(#Rig)');
  const [appearing, going, focus] = shown ? [view, calculator, calculatorButton] : [calculator, view, null];
  going.classList.add('unseen');
  appearing.classList.remove('unseen');
  appearing.hidden = false;
  for (let frame = 0; frame < 2; ++frame) await new Promise(requestAnimationFrame);
  if (turn !== showing) return;
  (focus ?? document.getElementById('Edit2')).focus();
  if (shown) scrollTo(0, 0);
  if (linked !== null) Dispatch(OpenLink)(linked);
  setTimeout(() => {
    if (turn !== showing) return;
    going.hidden = true;
    going.classList.remove('unseen');
    if (!shown) {
      CloseWalk();
      document.getElementById('Sheet')?.remove();
    }
  });
}
