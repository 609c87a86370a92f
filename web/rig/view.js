// The rig: the console's patch as a list of fixtures with the switches each
// must have, the problems of the patch, a walk through the rig one fixture
// at a time, a revised patch taken in, fixtures found by their switches,
// and the crew's ticks merged. Loaded when the rig is first opened; the
// rules come from the rig's own module. This file holds the job, reading
// and handing on, and puts the parts (a file each) together.
import { Dispatch, ShowMessage } from '../calculator/forms.js';
import { LoadRigRules } from './rules.js';
import { PatchError, readPatchFile, readPatchText } from '../readers/patch.js';
import { openRigStore } from './store.js';
import { TEXTS } from './texts.js';
import { loadStyle, make, labelled, numberInput } from './dom.js';
import { byAddress, byPosition, positionOf } from './order.js';
// Loaded with the rig: every tick is kept with when it was made.
import * as merging from './merge.js';
import { makeList } from './list.js';
import { makeWalk } from './walk.js';
import { makeBanks } from './banks.js';
// Loaded with the rig: any way of printing in the rig view (the browser's
// menu, a phone's share sheet) gives the switch sheet from the first moment.
import * as links from '../handon/link.js';
import { CODE_BYTES, qrModules, qrSvg } from '../handon/code.js';
import { showShareBox } from '../handon/box.js';
import { download, rigCsv } from '../handon/csv.js';
import { handOnTexts } from '../handon/texts.js';
import * as sheet from '../handon/sheet.js';

const [core, store] = await Promise.all([
  LoadRigRules(fetch(new URL('rules.wasm', import.meta.url))),
  // An earlier page holding the store keeps it from opening: what to close is said.
  openRigStore(() => ShowMessage(TEXTS[document.documentElement.lang]?.error.olderPage ?? TEXTS.en.error.olderPage)),
  loadStyle(new URL('view.css', import.meta.url)),
]);

// { serial, id, also: [IDs it had before joining its crew], name, sortBy,
//   removed: [{ id, name, universe, address, set }], said: what the last
//   update or merge said ({ kind, ... }, in any language),
//   fixtures: [{ id, name, type, universe, address, channels, position, unit, x, movedFrom }] }
let rig = null;
let log = new Map(); // the crew's changes, made here or learned (merge.js)
let banks = new Map(); // fixture type -> switch bank flags, as this device last set it, for rigs to come
let keys = []; // each fixture's identity in the log
let indexOf = new Map(); // and the fixture of each identity
let ticks = new Set(); // indexes of the fixtures set: what the log says of them
let order = []; // indexes of the patched fixtures, by address or by position
let notes = new Map(); // index -> the kinds of its problems, shown on its row
let problems = [];
const tabs = new BroadcastChannel('dipswitch-rig');

const t = () => TEXTS[document.documentElement.lang] ?? TEXTS.en;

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
const labelsButton = make('button', { type: 'button', id: 'RigLabels', dataset: { text: 'printLabels' } });
const csvButton = make('button', { type: 'button', id: 'RigCsv', dataset: { text: 'downloadCsv' } });
const shareButton = make('button', { type: 'button', id: 'RigShare', dataset: { text: 'shareLink' } });
const ticksButton = make('button', { type: 'button', id: 'RigShareTicks', dataset: { text: 'shareTicks' } });
// Where a rig comes in and where it is handed on: a code read off another screen.
const scanButtons = ['PatchScan', 'RigScan'].map((id) => make('button', { type: 'button', id, dataset: { text: 'scanCode' } }));
const walkButton = make('button', { type: 'button', id: 'WalkOpen', dataset: { text: 'walk' } });
const findButton = make('button', { type: 'button', id: 'FindOpen', dataset: { text: 'findBySetting' } });
const problemList = make('ul');
const problemRegion = make('section', { id: 'Problems' },
  make('h2', { id: 'ProblemsTitle', tabIndex: -1, dataset: { text: 'problems' } }), problemList);
problemRegion.setAttribute('aria-labelledby', 'ProblemsTitle');
// What a revised patch no longer has, where it was and whether it was set,
// until the next patch or until cleared.
const removedList = make('ul');
const clearRemoved = make('button', { type: 'button', id: 'ClearRemoved', dataset: { text: 'clearRemoved' } });
const removedRegion = make('section', { id: 'Removed', hidden: true },
  make('h2', { id: 'RemovedTitle', dataset: { text: 'removedTitle' } }), removedList, clearRemoved);
removedRegion.setAttribute('aria-labelledby', 'RemovedTitle');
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
    make('label', { htmlFor: 'PatchText', dataset: { text: 'paste' } }), pasteArea, readButton, scanButtons[0]),
  make('details', {}, make('summary', { dataset: { text: 'addByHand' } }), addForm));
const handOnTools = make('div', { id: 'HandOnTools', className: 'tools' }, labelled('rigName', nameInput),
  make('div', { className: 'hand-on' }, printButton, labelsButton, csvButton, shareButton, ticksButton, scanButtons[1]));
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
// The parts, each told what it needs of the rig.
const parts = {
  core, current: () => rig, fixtures: () => rig?.fixtures ?? [], order: () => order, ticks: () => ticks, notes: () => notes,
  texts: () => t(), label: (i) => label(i), flagsOf: (fixture) => flagsOf(fixture), settingOf: (fixture) => settingOf(fixture),
  lastChannel: (fixture) => lastChannel(fixture), typeShown: (fixture) => typeShown(fixture), positionOf: (fixture) => placeOf(fixture),
  problemText: (problem) => ProblemText(problem), tick: (i, set) => inTurn(() => SetTick(i, set)), movedFrom: (i) => MovedFrom(i),
  announce: (text) => { announcer.textContent = text; },
};
const rows = makeList({ ...parts, setOrder: (by) => rig && SaveRig({ ...rig, sortBy: by }) });
const typeBanks = makeBanks({ ...parts, flagsOf: (type) => flagsOfType(type), setBank: (type, flags) => inTurn(() => SetBank(type, flags)),
  setChannels: (type, count) => inTurn(() => SetChannels(type, count)) });
const list = make('div', { id: 'RigList' }, patchTools, job, handOnTools, rows.view, removedRegion, problemRegion,
  typeBanks.view, make('h2', { dataset: { text: 'notPatched' } }), unpatchedList);
const walk = makeWalk({ ...parts, showList: (shown) => { list.hidden = !shown; }, viewShown: () => !view.hidden,
  closed: () => walkButton.focus() });

const calculatorButton = make('button', { type: 'button', id: 'RigBack', dataset: { text: 'calculator' } });
// The page's three languages, chosen here too: the calculator's own buttons
// do the change. The rig keeps the language it was last shown in, wherever
// it was chosen, for its next opening.
const LANGUAGES = [['en', 'Button2', 'English'], ['fr', 'Button4', 'Français'], ['de', 'Button3', 'Deutsch']];
// The language this device chose for the rig, kept as a tick is; null
// where it has made no choice of its own. A language the rig showed for the
// device (a link's, the phone's own) is none: the next link's may differ.
let chosenLanguage = null;
let appliedLanguage = null;
async function KeepLanguage(lang) {
  chosenLanguage = lang;
  appliedLanguage = null;
  await store.keepLanguage(lang).catch(() => {}); // no room on the device: this visit only
}
const calculatorLanguage = (lang) => document.getElementById(LANGUAGES.find(([each]) => each === lang)[1]).click();
// Kept, then shown: a browser killed right after still has it.
const languageButtons = LANGUAGES.map(([lang, , name]) => {
  const button = make('button', { type: 'button', lang, className: 'language' }, name);
  button.addEventListener('click', Dispatch(async () => {
    await KeepLanguage(lang);
    calculatorLanguage(lang);
  }));
  return button;
});
// The language a link's rig was made in, else the phone's own where it is
// one of the three, for a device with no choice of its own.
function ApplyLanguage(linked) {
  if (chosenLanguage !== null) return;
  const own = navigator.languages.map((tag) => tag.slice(0, 2).toLowerCase()).find((lang) => LANGUAGES.some(([each]) => each === lang));
  const lang = linked ?? own;
  if (!lang || lang === document.documentElement.lang) return;
  appliedLanguage = lang;
  calculatorLanguage(lang);
}
// The language the rig is shown in is this device's choice, but where it is
// the page's first (German, untouched) or one the rig applied.
function LanguageShown() {
  const lang = document.documentElement.lang;
  if (lang !== chosenLanguage && lang !== appliedLanguage && (chosenLanguage !== null || lang !== 'de')) KeepLanguage(lang);
}
// Find by setting, loaded when it is first opened.
let find = null;
const findView = make('div');
async function OpenFind() {
  if (!find) {
    const { makeFind } = await import('./find.js');
    find = makeFind({ ...parts, openAt: (i) => { find.close(); walk.openAt(i); } });
    findView.replaceWith(find.view);
    find.back.addEventListener('click', () => {
      list.hidden = false;
      findButton.focus();
      find.close();
    });
  }
  // As between the calculator and the rig: the list is out of sight at once
  // (so nothing moves under a tap), but goes only once the focus is in the
  // view that appears, and that only after the view has been drawn (Orca 48
  // says nothing of a focus that lands in a view just made).
  find.open();
  list.classList.add('unseen');
  scrollTo(0, 0);
  for (let frame = 0; frame < 2; ++frame) await new Promise(requestAnimationFrame);
  list.classList.remove('unseen');
  if (find.view.hidden) return; // closed again meanwhile
  find.focus();
  list.hidden = true;
}
const view = make('main', { id: 'Rig', hidden: true },
  make('header', {}, make('h1', { id: 'RigTitle', tabIndex: -1, dataset: { text: 'rig' } }), calculatorButton),
  make('div', { className: 'languages' }, ...languageButtons), list, walk.view, findView, announcer);
view.setAttribute('aria-labelledby', 'RigTitle');
document.body.append(view);

// Fixture i as the technician reads it: its ID and name.
const label = (i) => [rig.fixtures[i].id, rig.fixtures[i].name].filter(Boolean).join(' ');
// A type's bank: the crew's latest, else this device's.
const flagsOfType = (type) => log.get(merging.BANK + type)?.flags ?? banks.get(type) ?? 0;
const flagsOf = (fixture) => flagsOfType(fixture.type);
const banksOf = (changes) => new Map([...banks, ...[...changes].flatMap(([key, entry]) =>
  (key.startsWith(merging.BANK) ? [[key.slice(merging.BANK.length), entry.flags]] : []))]);
// Where a change is made: the place and the bank's flags.
const atOf = (fixture) => [fixture.universe, fixture.address, flagsOf(fixture)];
// Whether a change made at `at` left the fixture's setting as it is to be
// now: the same place, and the same switches in the same bank, or the same
// dials or display showing the same.
function sameSetting([universe, address, flags], fixture, flagsNow = flagsOf(fixture)) {
  if (universe !== fixture.universe || address !== fixture.address) return false;
  if (flags === flagsNow) return true;
  const [was, now] = [core.readBank(flags), core.readBank(flagsNow)];
  if (!was || !now || was.kind !== now.kind) return false;
  if (was.kind !== 'switches') {
    const shown = core.shown(address, flags);
    return shown !== null && shown === core.shown(address, flagsNow);
  }
  return was.first === now.first && was.last === now.last && was.onDown === now.onDown
    && String(core.switchesOn(address, flags)) === String(core.switchesOn(address, flagsNow));
}
// Where a fixture not set was, as the rig says it: where it was set, if
// it was; the bank, where that is what changed; else its place before the
// last revision.
function MovedFrom(i) {
  const entry = log.get(keys[i]);
  if (ticks.has(i)) return null;
  if (!entry?.set) return rig.fixtures[i].movedFrom ?? null;
  const [universe, address] = entry.at;
  const fixture = rig.fixtures[i];
  return universe === fixture.universe && address === fixture.address ? { bank: true } : { universe, address };
}
// How a fixture is set: { bank, on: the switches ON } on a switch bank,
// { bank, shown: the dials' digits or the display's text } otherwise (bank:
// its type's setting as the rules read it); null where its setting cannot
// take its address.
function settingOf(fixture) {
  const flags = flagsOf(fixture);
  const bank = core.readBank(flags) ?? core.readBank(0);
  if (bank.kind === 'switches') {
    const on = core.switchesOn(fixture.address, flags);
    return on && { bank, on };
  }
  const shown = core.shown(fixture.address, flags);
  return shown && { bank, shown };
}
// Where it hangs, in the rig's words.
const placeOf = (fixture) => positionOf(fixture, t());
const lastChannel = (fixture) => fixture.address + Math.max(fixture.channels, 1) - 1;
// A fixture's type, where its name does not say it already ("Spot 3" of Spot).
const typeShown = (fixture) => fixture.type !== '' && !fixture.name.startsWith(fixture.type);

// A rig's problems, its order and every fixture's notes of its problems.
// Worked out before a rig is kept: a rig whose rules fail is never the one
// the device opens with next time.
function WorkOut(next, nextLog = log) {
  const fixtures = next?.fixtures ?? [];
  const nextBanks = banksOf(nextLog);
  const worked = { problems: next ? core.findProblems(fixtures, nextBanks) : [], notes: new Map() };
  worked.keys = merging.identities(fixtures);
  worked.indexOf = new Map(worked.keys.map((key, i) => [key, i]));
  worked.ticks = merging.shownSet(fixtures, worked.keys, nextLog,
    (at, fixture) => sameSetting(at, fixture, nextBanks.get(fixture.type) ?? 0));
  worked.order = fixtures.flatMap((fixture, i) => (fixture.address ? [i] : []));
  worked.order.sort(next?.sortBy === 'position' ? byPosition(fixtures) : byAddress(fixtures));
  for (const { kind, fixture, other } of worked.problems) {
    for (const i of [fixture, other]) {
      if (i >= 0) worked.notes.set(i, [...(worked.notes.get(i) ?? []), kind]);
    }
  }
  return worked;
}
// Again: after reading a patch, learning changes, or changing a switch bank or a channel count.
function Recompute(worked = WorkOut(rig)) {
  ({ problems, order, notes, keys, indexOf, ticks } = worked);
}

function ProblemText({ kind, fixture, other }) {
  const f = rig.fixtures[fixture];
  const say = t().problem[kind];
  switch (kind) {
    case 1: return say(label(fixture), label(other), f.universe);
    case 2: return say(label(fixture), lastChannel(f));
    case 3: return say(label(fixture), f.address, core.readBank(flagsOf(f))?.kind);
    case 6: return say(label(fixture), f.address, core.readBank(flagsOf(f)).step);
    case 4: return say(label(fixture), label(other));
    default: return say(label(fixture));
  }
}

// The texts of the current language, then everything that shows the rig.
function Render() {
  const texts = t();
  // Only the texts that change: each change is an event for a screen reader,
  // and Orca drops what a live region says when too many come at once.
  for (const element of view.querySelectorAll('[data-text]')) {
    if (element.textContent !== texts[element.dataset.text]) element.textContent = texts[element.dataset.text];
  }
  RenderJob();
  RenderSummary();
  problemList.replaceChildren(...(rig && problems.length ? problems.map((problem) => make('li', {},
    make('button', { type: 'button', className: 'link', onclick: Dispatch(() => walk.openAt(problem.fixture)) },
      ProblemText(problem)))) : [make('li', {}, texts.noProblems)]));
  typeBanks.render();
  rows.render();
  const removed = rig?.removed ?? [];
  removedRegion.hidden = removed.length === 0;
  removedList.replaceChildren(...removed.map((fixture) => make('li', {}, texts.removedItem(
    [fixture.id, fixture.name].filter(Boolean).join(' '), fixture.address ? { universe: fixture.universe, address: fixture.address } : null, fixture.set))));
  unpatchedList.replaceChildren(...(rig?.fixtures ?? []).flatMap((fixture, i) =>
    (fixture.address ? [] : [make('li', {}, label(i))])));
  walk.render();
  find?.changed();
}

// What the rig is and what can be done with it: changed with the rig, its
// problems or the language, not with a tick.
function RenderJob() {
  const texts = t();
  job.hidden = !rig;
  rigLabel.textContent = rig?.name ?? '';
  updateStatus.textContent = SaidText(rig?.said);
  problemCount.hidden = problems.length === 0;
  problemCount.textContent = texts.problemCount(problems.length);
  RenderFolds();
  for (const button of languageButtons) button.setAttribute('aria-pressed', String(button.lang === document.documentElement.lang));
  walkButton.disabled = findButton.disabled = printButton.disabled = labelsButton.disabled = order.length === 0;
  csvButton.disabled = shareButton.disabled = ticksButton.disabled = !rig;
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
  progress.textContent = texts.setOf(ticks.size, order.length);
  walk.count(progress.textContent);
  // A sheet made before shows the rig as it was.
  document.getElementById('Sheet')?.remove();
}

// The changes made here, one after another: a setting changed while a
// tick is still being kept counts that tick, and is counted by it.
let changing = Promise.resolve();
function inTurn(change) {
  const made = changing.then(change);
  changing = made.catch(() => {});
  return made;
}

// A switch bank set here is a change of the crew's, like a tick: every
// fixture of the type whose switches it changes is no longer set, which
// the rig says.
async function SetBank(type, flags) {
  const key = merging.BANK + type;
  const entry = merging.change(log, key, { flags });
  const worked = WorkOut(rig, new Map([...log, [key, entry]]));
  const unset = [...ticks].filter((i) => !worked.ticks.has(i)).length;
  await Keep(store.record([[key, entry]], { banks: [[type, flags]] }), typeBanks.render);
  log.set(key, entry);
  banks.set(type, flags);
  tabs.postMessage({ rig: true });
  if (unset) Say({ kind: 'bankUnset', type, count: unset });
  Recompute(worked);
  Render();
}

// A channel count set here (or a listed one taken) is the crew's too, and
// stands through revisions.
async function SetChannels(type, channels) {
  if (!(channels >= 1 && channels <= 512)) return;
  const key = merging.COUNT + type;
  const entry = merging.change(log, key, { channels });
  const next = { ...rig, fixtures: withCounts(rig.fixtures, new Map([[key, entry]])) };
  const worked = WorkOut(next, new Map([...log, [key, entry]]));
  await Keep(store.record([[key, entry]], { rig: next }));
  log.set(key, entry);
  rig = next;
  tabs.postMessage({ rig: true });
  Recompute(worked);
  Render();
}
// Fixtures with the channel counts the log gives their types.
const withCounts = (fixtures, changes = log) => fixtures.map((fixture) => {
  const channels = changes.get(merging.COUNT + fixture.type)?.channels;
  return channels === undefined || channels === fixture.channels ? fixture : { ...fixture, channels };
});

async function SaveRig(rigNext) {
  const next = rigNext.id ? rigNext : { ...rigNext, id: newRigId() };
  const worked = WorkOut(next);
  await Keep(store.save(next));
  rig = next;
  tabs.postMessage({ rig: true });
  Recompute(worked);
  Render();
}

// A rig read whole, with its log, in place of the one on the device. It
// keeps its ID through updates: the crew's phones share it, and their
// changes merge. nextBanks: the banks this device takes for rigs to come.
async function ReplaceRig(next, nextLog, nextBanks = new Map()) {
  next.id ??= newRigId();
  next.fixtures = withCounts(next.fixtures, nextLog);
  const worked = WorkOut(next, nextLog);
  await Keep(store.replace(next, nextLog, nextBanks));
  rows.clearSearch();
  rig = next;
  log = nextLog;
  for (const [type, flags] of nextBanks) banks.set(type, flags);
  tabs.postMessage({ rig: true });
  Recompute(worked);
  Render();
}
// The log a rig read anew starts with: the ticks its patch brings, and
// the banks its types have (the patch's, else this device's), as the
// earliest changes, which any change on a phone outweighs.
function FirstLog(fixtures, patchTicks, patchBanks) {
  const first = new Map();
  const flags = new Map([...banks, ...patchBanks]);
  for (const type of new Set(fixtures.map((fixture) => fixture.type))) {
    // The plain bank too, where this device holds another for the type.
    if (flags.get(type) || banks.get(type)) first.set(merging.BANK + type, { flags: flags.get(type), time: 0 });
  }
  const ids = merging.identities(fixtures);
  for (const i of patchTicks) {
    const fixture = fixtures[i];
    first.set(ids[i], { set: true, time: 0, at: [fixture.universe, fixture.address, flags.get(fixture.type) ?? 0] });
  }
  return first;
}

// A tick counts once it is kept on the device; one that cannot be kept is
// taken back from the screen and reported.
async function SetTick(i, set) {
  if (ticks.has(i) === set) return;
  const key = keys[i];
  const entry = merging.change(log, key, { set, at: atOf(rig.fixtures[i]) });
  await Keep(store.record([[key, entry]]), () => ShowTick(i, !set));
  log.set(key, entry);
  ShowTick(i, set);
  tabs.postMessage({ serial: rig.serial, key, entry });
}
const newRigId = () => idText(crypto.getRandomValues(new Uint8Array(6)));
const idText = (bytes) => btoa(String.fromCharCode(...bytes)).replaceAll('+', '-').replaceAll('/', '_');
const rigIdBytes = (id) => Array.from(atob(id.replaceAll('-', '+').replaceAll('_', '/')), (ch) => ch.charCodeAt(0));
// A rig read from a patch is known by what it holds: phones that read the
// same file are one crew from the start.
function contentId(fixtures) {
  const text = new TextEncoder().encode(fixtures.map((f) => [f.id, f.name, f.type, f.universe, f.address].join('\t')).join('\n'));
  const [a, b] = [merging.fnv1a(text), merging.fnv1a(text, 0x050c5d1f)];
  return idText([a >>> 24, (a >>> 16) & 255, (a >>> 8) & 255, a & 255, b >>> 24, (b >>> 16) & 255]);
}
// The IDs a ticks link may carry for this rig.
const crewIds = () => [rig.id, ...(rig.also ?? [])].map((id) => rigIdBytes(id).join());

// Changes learned from another phone, kept in one write (with the rig,
// where they change its channel counts), and what they changed: the
// fixtures set or no longer set, and the types whose bank changed.
async function Learn(entries) {
  const learned = merging.merged(log, entries);
  // Ticks alone change only their fixtures: the rig stays as it is.
  if (learned.every(([key]) => key.startsWith(merging.FIXTURE))) {
    const changed = learned.flatMap(([key, entry]) => {
      const i = indexOf.get(key);
      return i === undefined || merging.isSet(rig.fixtures[i], entry, sameSetting) === ticks.has(i) ? [] : [i];
    });
    await Keep(store.record(learned));
    for (const [key, entry] of learned) log.set(key, entry);
    for (const i of changed) ShowTick(i, !ticks.has(i));
    tabs.postMessage({ rig: true });
    return { count: entries.length, changed, banked: [] };
  }
  const nextLog = new Map([...log, ...learned]);
  const next = { ...rig, fixtures: withCounts(rig.fixtures, nextLog) };
  const worked = WorkOut(next, nextLog);
  const changed = [...new Set([...ticks, ...worked.ticks])].filter((i) => ticks.has(i) !== worked.ticks.has(i));
  const banked = learned.flatMap(([key]) => (key.startsWith(merging.BANK) ? [key.slice(merging.BANK.length)] : []))
    .filter((type) => (banksOf(log).get(type) ?? 0) !== (banksOf(nextLog).get(type) ?? 0));
  await Keep(store.record(learned, { rig: next }));
  log = nextLog;
  rig = next;
  tabs.postMessage({ rig: true });
  Recompute(worked);
  Render();
  return { count: entries.length, changed, banked };
}
// What a merge changed, said and kept in sight until the next.
function SayMerged({ count, changed, banked }, clock = null) {
  Say({ kind: 'merged', count, fixtures: changed.map((i) => label(i)), banked, clock });
}

// Another phone's ticks, as its Share ticks link carries them: merged into
// this phone's rig where it is the same rig, else nothing changes.
async function OpenTicks(data, say = ShowMessage) {
  const texts = t();
  const { TicksError, unpackTicks, legacyEntries } = await import('../handon/ticks.js');
  let shared;
  try {
    shared = unpackTicks(await links.readLinkData(data));
  } catch (error) {
    if (!(error instanceof links.LinkError || error instanceof TicksError)) throw error;
    return say(`${texts.badTicks}.`);
  }
  if (!rig?.id || !crewIds().includes(shared.rig.join())) return say(`${texts.ticksOtherRig}.`);
  // Layout 1 named a fixture by a short hash of its place: taken only for
  // this rig's fixture at that place, and only where no other has the hash.
  const entries = shared.entries ?? legacyEntries(shared.hashes, rig.fixtures, keys, flagsOf);
  // Clocks that differ by more than a minute may have put two changes of
  // one fixture the wrong way round: those fixtures are named.
  let clock = null;
  if (shared.clock !== undefined) {
    const skew = shared.clock - Math.floor(Date.now() / 1000);
    if (Math.abs(skew) > 60) {
      const doubtful = entries.flatMap(([key, entry]) => {
        const known = log.get(key);
        return known && indexOf.has(key) && known.time !== entry.time && Math.abs(known.time - entry.time) <= Math.abs(skew)
          ? [label(indexOf.get(key))] : [];
      });
      clock = { skew, doubtful };
    }
  }
  SayMerged(await Learn(entries), clock);
  return say(updateStatus.textContent, true);
}

// This phone's log of the rig, every change it made or learned, as a link.
async function ShareTicks() {
  const { packTicks } = await import('../handon/ticks.js');
  const packed = packTicks({ rig: rigIdBytes(rig.id), log, clock: Math.floor(Date.now() / 1000) });
  const link = links.pageLink(links.TICKS_MARK, await links.linkData(packed));
  await showShareBox(link, `${rig.name}: ${t().shareTicks}`, handOnTexts().ticksTitle, rig.id);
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

// What an update or a merge said, in sight until the next patch, in the
// language the rig is shown in; the announcer says it once.
function Say(said) {
  rig = { ...rig, said };
  store.save(rig).catch(() => {}); // no room: in sight this visit only
  updateStatus.textContent = announcer.textContent = SaidText(said);
}
function SaidText(said) {
  if (!said) return '';
  const texts = t();
  const notes = (said.notes ?? []).map((note) => texts.readNote[note.code](note));
  if (said.kind === 'read') return notes.join(' ');
  if (said.kind === 'updated') return [texts.updated(said.counts), ...said.lost.map(([was, now]) => texts.bankLost(was, now)), ...notes].join(' ');
  if (said.kind === 'bankUnset') return texts.bankUnset(said.type, said.count);
  return [texts.ticksMerged(said.count, said.fixtures.length), texts.fixturesNamed(said.fixtures),
    ...said.banked.map((type) => texts.bankLearned(type)),
    ...(said.clock ? [texts.clockOff(said.clock.skew, said.clock.doubtful)] : [])].filter(Boolean).join(' ');
}

function ShowTick(i, set) {
  if (set) ticks.add(i); else ticks.delete(i);
  rows.tickShown(i, set);
  walk.tickShown(i, set);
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
      // A bank kept for the type's former name (an MVR's type was its GDTF
      // file's name) is the type's, so that a rig read again keeps it.
      const former = banks.get(record.formerType);
      if (former !== undefined && !banks.has(record.type) && !patchBanks.has(record.type)) patchBanks.set(record.type, former);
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
  // Over a rig with ticks (or a log of the crew's), the question; a
  // revision of the rig here, with nothing set yet, updates it unasked, so
  // that a phone reading the revision itself stays in its crew.
  const fixtures = patch.fixtures.map(({ set, ...fixture }) => fixture);
  const asked = rig && (ticks.size > 0 || [...log.keys()].some((key) => key.startsWith(merging.FIXTURE)));
  const how = asked ? await AskUpdate(texts.replaceAsk(ticks.size)) : rig && Revises(fixtures) ? 'update' : 'yes';
  if (how === 'no') return false;
  const nextTicks = patch.fixtures.flatMap((fixture, i) => (fixture.set && fixture.address ? [i] : []));
  const notes = patch.notes ?? [];
  if (how === 'update') {
    await UpdateRig(fixtures, FirstLog(fixtures, nextTicks, patchBanks), patchBanks, null, notes);
  } else {
    // Where the patch says where its fixtures hang, the rig opens by position.
    const next = { serial: newSerial(), id: contentId(fixtures), name, sortBy: fixtures.some((fixture) => fixture.position) ? 'position' : 'address', fixtures };
    await ReplaceRig(next, FirstLog(fixtures, nextTicks, patchBanks), patchBanks);
    // What the reader says of the file, in sight until the next patch.
    if (notes.length) Say({ kind: 'read', notes });
    announcer.textContent = [t().read_(fixtures.length, problems.length),
      ...problems.slice(0, 5).map(ProblemText), updateStatus.textContent].filter(Boolean).join(' ');
  }
  return true;
}
// Whether a patch is a revision of the rig: most of its fixtures, by ID
// (or name where they have none) and type, are the rig's.
function Revises(fixtures) {
  const own = new Set(rig.fixtures.map((f) => `${f.id}\n${f.id ? '' : f.name}\n${f.type}`));
  return fixtures.filter((f) => own.has(`${f.id}\n${f.id ? '' : f.name}\n${f.type}`)).length * 2 > fixtures.length;
}

const newSerial = () => `${Date.now()}-${Math.random()}`;

// A rig handed on as a link replaces this device's rig once the user says
// so; a link that cannot be read changes nothing.
async function OpenLink(data) {
  let linked;
  try {
    linked = await links.readRigLink(data);
  } catch (error) {
    if (!(error instanceof links.LinkError)) throw error;
    ApplyLanguage(null);
    await ShowMessage(handOnTexts().badLink);
    return;
  }
  ApplyLanguage(linked.lang);
  const texts = handOnTexts();
  const { fixtures } = linked.rig;
  if ([...linked.banks.values()].some((flags) => core.readBank(flags) === null)) {
    await ShowMessage(texts.badLink);
    return;
  }
  const linkedLog = LinkedLog(linked);
  // The same rig, as another phone holds it: its changes merge, nothing asked.
  const same = rig && linked.rig.id && crewIds().includes(rigIdBytes(linked.rig.id).join())
    && fixtures.length === rig.fixtures.length
    && fixtures.every((f, i) => { const g = rig.fixtures[i]; return f.id === g.id && f.name === g.name && f.type === g.type && f.universe === g.universe && f.address === g.address; });
  if (same) {
    SayMerged(await Learn([...linkedLog]));
    return;
  }
  const how = rig ? await AskUpdate(texts.linkAsk(rig.fixtures.length, ticks.size, fixtures.length)) : 'yes';
  if (how === 'no') return;
  // Updated from the link, this phone joins the link's crew: its own
  // changes stay, the link's merge in.
  if (how === 'update') await UpdateRig(fixtures, linkedLog, linked.banks, linked.rig.id);
  else {
    await ReplaceRig({ serial: newSerial(), ...linked.rig }, linkedLog, linked.banks);
    announcer.textContent = t().read_(fixtures.length, problems.length);
  }
  // A rig handed on is a job to walk: it opens on the job, its tools folded.
  toolsShown = { patch: false, handOn: false };
  RenderFolds();
}
// A rig, ticks, or a code of a sequence of them, as a link's fragment
// brings them, or the scanner read them off the camera: a rig's link closes
// the scanner and opens as the link would; ticks merge, each phone's said
// in the scanner's list, and it reads on (a laptop gathering the crew's); a
// sequence's progress shows as its codes go by.
function OpenHanded(hash, scanner = null) {
  const at = hash.indexOf('=') + 1;
  const [mark, data] = [hash.slice(0, at), hash.slice(at)];
  if (mark === links.LINK_MARK) {
    scanner?.close();
    return OpenLink(data);
  }
  if (mark === links.TICKS_MARK) return OpenTicks(data, scanner?.say);
  return OpenPart(data, scanner?.say, (whole) => OpenHanded(whole, scanner));
}

// One code of a sequence, gathered with those read before (parts.js).
async function OpenPart(data, say = ShowMessage, open = OpenHanded) {
  const { takePart } = await import('../handon/parts.js');
  return takePart(data, { ask: Ask, say, open, language: ApplyLanguage });
}

// Codes read off the camera, one after another.
async function ScanCodes() {
  const { openScanner } = await import('../handon/scanner.js');
  openScanner(OpenHanded);
}

// The log a link carries: its changes by its fixtures' identities, and its
// banks as the earliest changes where it has no later one of them.
function LinkedLog(linked) {
  const { fixtures } = linked.rig;
  const ids = merging.identities(fixtures);
  const changes = new Map();
  for (const [type, flags] of linked.banks) if (flags || banks.get(type)) changes.set(merging.BANK + type, { flags, time: 0 });
  for (const { index, set, time, at } of linked.changes) {
    const fixture = fixtures[index];
    changes.set(ids[index], { set, time, at: at ?? [fixture.universe, fixture.address, linked.banks.get(fixture.type) ?? 0] });
  }
  for (const { type, kind, value, time } of linked.typeChanges) {
    changes.set((kind ? merging.COUNT : merging.BANK) + type, kind ? { channels: value, time } : { flags: value, time });
  }
  return changes;
}

// The rig as the sheet prints it.
const sheetRig = () => ({
  name: rig.name, fixtures: rig.fixtures, order, set: ticks.size, isSet: (i) => ticks.has(i), settingOf, positionOf: placeOf, texts: t(),
  bankOf: (fixture) => core.readBank(flagsOf(fixture)),
  problems: problems.map(ProblemText), notPatched: [...unpatchedList.children].map((item) => item.textContent),
});


// The sheet made anew, with the link's QR code in its header, or its
// sequence of codes at the end, and printed.
async function PrintSheet() {
  const link = await RigLink();
  let qr = null;
  if (link && new TextEncoder().encode(link).length <= CODE_BYTES) qr = { codes: [await qrModules(link)] };
  else if (link) {
    const { splitLink, sequenceTexts } = await import('../handon/parts.js');
    const codes = splitLink(link, rig.id, document.documentElement.lang);
    const texts = sequenceTexts();
    qr = { codes: await Promise.all(codes.map(qrModules)), title: texts.codesTitle(codes.length), captionOf: (n) => texts.codeOf(n + 1, codes.length) };
  }
  document.getElementById('Labels')?.remove(); // labels a browser never said were printed
  sheet.buildSheet(sheetRig(), qr, qrSvg);
  print();
}
// Printed from the browser's menu: the sheet as it can be made at once,
// without the QR code where the link is not made yet.
addEventListener('beforeprint', () => {
  if (!view.hidden && order.length && !document.getElementById('Sheet') && !document.getElementById('Labels')) sheet.buildSheet(sheetRig(), null, qrSvg);
});
document.addEventListener('keydown', (event) => {
  if (view.hidden || !(event.ctrlKey || event.metaKey) || event.shiftKey || event.altKey || event.key.toLowerCase() !== 'p') return;
  event.preventDefault();
  if (order.length) Dispatch(PrintSheet)();
});

// Labels for the fixtures, all, those not set or those the list's search
// finds, on a sheet of labels (handon/labels.js, loaded on use).
async function PrintLabels() {
  const { printLabels } = await import('../handon/labels.js');
  await printLabels({
    fixtures: rig.fixtures, order, isSet: (i) => ticks.has(i), searched: rows.searched(), settingOf, positionOf: placeOf, texts: t(),
  });
}

// Every fixture as listed, those not patched last, for a spreadsheet.
async function DownloadCsv() {
  const unpatched = rig.fixtures.flatMap((fixture, i) => (fixture.address ? [] : [i]));
  const rows = [...order, ...unpatched].map((i) => {
    const fixture = rig.fixtures[i];
    return { fixture, bank: core.bankText(flagsOf(fixture)), setting: fixture.address ? settingOf(fixture) : null, set: ticks.has(i) };
  });
  const base = rig.name.replace(/\.[a-z]{2,4}$/i, '').replace(/[\\/:*?"<>|\x00-\x1f]/g, '_') || 'rig';
  download(`${base}.csv`, rigCsv(rows), 'text/csv;charset=utf-8');
}

// The rig's link, or null where it is larger than a link may carry, which
// is said now, not on the phone that would open it.
async function RigLink() {
  try {
    const crew = {
      changes: rig.fixtures.flatMap((_, i) => (log.has(keys[i]) ? [[i, log.get(keys[i])]] : [])),
      typeChanges: [...new Set(rig.fixtures.map((fixture) => fixture.type))].flatMap((type) => [[merging.BANK, 0, 'flags'], [merging.COUNT, 1, 'channels']]
        .flatMap(([mark, kind, field]) => (log.has(mark + type) ? [[type, kind, log.get(mark + type)[field], log.get(mark + type).time]] : []))),
    };
    return await links.rigLink(rig, crew, flagsOfType, document.documentElement.lang);
  } catch (error) {
    if (!(error instanceof links.LinkError)) throw error;
    await ShowMessage(handOnTexts().linkTooLarge);
    return null;
  }
}

async function ShareLink() {
  const link = await RigLink();
  if (link) await showShareBox(link, rig.name, undefined, rig.id);
}

// Over a rig with ticks, a patch read anew may update it (first, and the
// focus on it), replace it ('yes'), or be left ('no', and Escape), in the
// page's modal box.
function AskUpdate(question) {
  const texts = t();
  return Ask(question, [['update', texts.update], ['yes', texts.replace], ['no', texts.keep]]);
}
// A question in the page's modal box: the first answer has the focus;
// Escape answers `cancel`, the last unless told.
function Ask(question, answers, cancel = answers.at(-1)[0]) {
  const box = make('dialog', { className: 'ask' },
    make('form', { method: 'dialog' }, make('p', {}, question),
      ...answers.map(([value, text], i) => make('button', { value, autofocus: i === 0 }, text))));
  document.body.append(box);
  box.showModal();
  return new Promise((resolve) => box.addEventListener('close', () => {
    box.remove();
    resolve(box.returnValue || cancel);
  }, { once: true }));
}

// The rig revised by a patch read anew: what still stands kept, the ticks
// the patch or link brings added. Its name and order stay the rig's.
async function UpdateRig(fixtures, patchLog, patchBanks, joining = null, notes = []) {
  const { updateRig } = await import('./update.js');
  const nextLog = new Map([...log, ...merging.merged(log, patchLog)]);
  // A type's bank after: the crew's latest, else the patch's, else this device's.
  const ownBank = (type) => nextLog.get(merging.BANK + type)?.flags ?? patchBanks.get(type) ?? banks.get(type);
  const { fixtures: kept, removed, counts, carried, lost } = updateRig(
    { fixtures: rig.fixtures, ticks, bankOf: flagsOfType }, { fixtures, bankOf: ownBank });
  // A renamed type's bank, carried to its new name, is a change of the crew's.
  for (const [type, flags] of carried) nextLog.set(merging.BANK + type, merging.change(nextLog, merging.BANK + type, { flags }));
  const positioned = kept.some((fixture) => fixture.position);
  const id = joining ?? rig.id;
  const also = [...new Set([...(rig.also ?? []), rig.id])].filter((each) => each !== id);
  const next = { serial: newSerial(), id, also, name: rig.name, sortBy: positioned ? rig.sortBy ?? 'position' : 'address', fixtures: kept, removed };
  await ReplaceRig(next, nextLog, patchBanks);
  Say({ kind: 'updated', counts, lost, notes });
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
printButton.addEventListener('click', Dispatch(PrintSheet));
labelsButton.addEventListener('click', Dispatch(PrintLabels));
csvButton.addEventListener('click', Dispatch(DownloadCsv));
shareButton.addEventListener('click', Dispatch(ShareLink));
ticksButton.addEventListener('click', Dispatch(ShareTicks));
for (const button of scanButtons) button.addEventListener('click', Dispatch(ScanCodes));
walkButton.addEventListener('click', Dispatch(() => walk.openFirstUnset()));
// Find by switches in place of the list, as the walk is.
findButton.addEventListener('click', Dispatch(OpenFind));
// Back to the calculator as the browser's back button would go, in an entry
// of its own where the rig was opened first.
calculatorButton.addEventListener('click', () => {
  history.pushState(null, '', location.pathname + location.search);
  ShowRig(false);
});

// What another tab of the page did.
tabs.addEventListener('message', Dispatch(async ({ data }) => {
  if (data.serial !== undefined) {
    if (data.serial !== rig?.serial) return;
    log.set(data.key, data.entry);
    const i = indexOf.get(data.key);
    if (i !== undefined) ShowTick(i, merging.isSet(rig.fixtures[i], data.entry, sameSetting));
    return;
  }
  ({ rig, banks, log } = await store.load());
  Recompute();
  Render();
}));

// The page's language, whenever the calculator's buttons change it.
new MutationObserver(() => {
  if (!view.hidden) LanguageShown();
  Render();
}).observe(document.documentElement, { attributes: true, attributeFilter: ['lang'] });

let before;
({ rig, banks, log, language: chosenLanguage, before } = await store.load());
// Kept in the browser's local storage before, and taken over from there:
// German there was most often the page's first language, kept unchosen.
if (chosenLanguage === null) {
  let kept = null;
  try { kept = localStorage.getItem('dipswitch-rig-language'); } catch { /* none kept */ }
  if (kept !== 'de' && LANGUAGES.some(([lang]) => lang === kept)) await KeepLanguage(kept);
}
// A rig kept by the page before: its ticks and its log, by each fixture's
// place then, become the crew's log; a rig that had no ID is known by what
// it holds, as the same patch read on another phone is.
if (before) {
  const { legacyKey } = await import('../handon/ticks.js');
  const ids = merging.identities(rig.fixtures);
  rig.fixtures.forEach((fixture, i) => {
    const entry = before.log.get(legacyKey(fixture, flagsOf(fixture))) ?? (before.ticks.has(i) ? { set: true, time: 0 } : null);
    if (entry && fixture.address) log.set(ids[i], { set: entry.set, time: entry.time, at: atOf(fixture) });
  });
  rig = { ...rig, id: rig.id ?? contentId(rig.fixtures) };
  await store.replace(rig, log).catch(() => {});
}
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
    if (chosenLanguage !== null && document.documentElement.lang === 'de' && chosenLanguage !== 'de') calculatorLanguage(chosenLanguage);
  }
  if (shown) LanguageShown();
  // A link's rig is taken once: a reload or the back button does not ask again.
  const handed = shown && /^#(rig|ticks|part)=/.test(location.hash) ? location.hash : null;
  if (handed) history.replaceState(null, '', '#rig');
  const calculator = document.querySelector('main:not(#Rig)');
  const [appearing, going, focus] = shown ? [view, calculator, calculatorButton] : [calculator, view, null];
  const frames = async (count) => {
    for (let frame = 0; frame < count; ++frame) await new Promise(requestAnimationFrame);
  };
  going.classList.add('unseen');
  appearing.classList.remove('unseen');
  appearing.hidden = false;
  await frames(2);
  if (turn !== showing) return;
  (focus ?? document.getElementById('Edit2')).focus();
  if (shown) scrollTo(0, 0);
  if (handed) Dispatch(OpenHanded)(handed);
  // The going view leaves the screen reader's tree a few frames after the
  // focus moved: hidden at once, Firefox may tell of both together, the
  // view gone first, and Orca, its place in a view that is gone, says
  // nothing of the focus.
  await frames(4);
  if (turn !== showing) return;
  going.hidden = true;
  going.classList.remove('unseen');
  if (!shown) {
    walk.close();
    document.getElementById('Sheet')?.remove();
  }
}
