//# allFunctionsCalledOnLoad
// (A hint: the engine compiles this file whole while it streams in, beside
// the page, instead of each function on the page's thread at its first call.)
// The window as a page: its controls, and its handlers under the window's
// names. The address lives in the field's text and the switches in the
// grid's cells; the handlers read them again each time.
import { Dispatch, SetCaption, ShowMessage, TEdit, TStringGrid } from './forms.js';
import { LoadSwitchBank } from './switchbank.js';

const HEADER_ROW = 0;
const ON_ROW = 1;
const OFF_ROW = 2;
const PARKING_ROW = 3;
const SWITCH_COUNT = 10;

const byId = (id) => document.getElementById(id);
const Label1 = byId('Label1');
const Label2 = byId('Label2');
const Label3 = byId('Label3');
const Label4 = byId('Label4');
const Edit2 = new TEdit(byId('Edit2'));
const StringGrid1 = new TStringGrid(byId('StringGrid1'), byId('announcer'));
const SpeedButton1 = byId('SpeedButton1');
const Button1 = byId('Button1');
const Button2 = byId('Button2');
const Button3 = byId('Button3');
const Button4 = byId('Button4');
const RigButton = byId('RigButton');
let bank;
// A switch bank that cannot be loaded is reported as any error is; the
// page then takes no input.
await Dispatch(async () => {
  bank = await LoadSwitchBank(fetch(new URL('core.wasm', import.meta.url)), StringGrid1);
})();

function FormCreate() {
  // Parking the current cell runs the grid's click handling once, which
  // writes the address of the (empty) ON row into the field: "0".
  StringGrid1.SetRow(PARKING_ROW);
  bank.LabelHeader();
  for (let col = 0; col < SWITCH_COUNT; ++col) StringGrid1.SetCells(col, OFF_ROW, 'OFF');
}

function ShowError(shown) {
  // Its text only while it shows, so it is announced as it appears and
  // describes the field only then.
  Label3.textContent = shown ? 'ERROR!' : '';
}

function Edit2Change() {
  ShowError(false);
  const address = bank.ParseIntegerText(Edit2.Text);
  if (address === null) {
    // The switches keep showing the last address that could be read.
    ShowError(true);
    return;
  }
  bank.Clear();
  let x = address;
  if (x > bank.MaxAddress) {
    x = bank.MaxAddress;
    Edit2.SetText(bank.FormatAddress(bank.MaxAddress));
  }
  bank.ShowAddress(x);
}

async function Edit2KeyPress(Key) {
  if (Key !== '\r') return;
  bank.Clear();
  let x = bank.ParseIntegerText(Edit2.Text);
  if (x === null) {
    await ShowMessage('Only integer values from 1 to 1023 !');
    Edit2.SetText('1');
    x = 1;
  }
  // Already clamped by Edit2Change on its way into the field.
  bank.ShowAddress(x);
}

function Edit2Click() {
  StringGrid1.SetRow(PARKING_ROW);
}

function StringGrid1Click() {
  const row = StringGrid1.Row;
  const col = StringGrid1.Col;
  bank.SetSwitch(col, row);
  const total = bank.ReadAddress();
  Edit2.SetText(bank.FormatAddress(total));
  // Park again, so no switch cell stays marked and the next tap on any
  // switch is a move of the current cell.
  StringGrid1.SetRow(PARKING_ROW);
  if (row === ON_ROW || row === OFF_ROW) AnnounceSwitch(col);
}

function AnnounceSwitch(col) {
  // The switch as it is now and the address the switches give, named as
  // the field's label names it ("S4 ON, DMX-Adresse: 520").
  const state = StringGrid1.Cells(col, ON_ROW) === 'ON' ? 'ON' : 'OFF';
  StringGrid1.Announce(`${StringGrid1.Cells(col, HEADER_ROW)} ${state}, ${Label1.textContent} ${Edit2.Text}`);
}

function SetCaptions(language, address, switchSettings, exit, rig) {
  document.title = 'Velkaro';
  document.documentElement.lang = language;
  Label1.textContent = address;
  Label2.textContent = switchSettings;
  SetCaption(Button1, exit);
  RigButton.textContent = rig;
}

function SetAccessibleNames(print, switches) {
  SpeedButton1.setAttribute('aria-label', print);
  StringGrid1.table.setAttribute('aria-label', switches);
}

function Button2Click() {
  SetCaptions('en', 'DMX Address:', 'DIP Switch Settings', 'E&nd', 'Rig');
  SetAccessibleNames('Print', 'DIP switches');
}

function Button3Click() {
  SetCaptions('de', 'DMX-Adresse:', 'DIP-Schalter-Einstellungen:', 'E&nde', 'Rig');
  SetAccessibleNames('Drucken', 'DIP-Schalter');
}

function Button4Click() {
  SetCaptions('fr', 'Adresse DMX:', 'Réglage Interrupteurs DIP', '&Quitter', 'Parc');
  SetAccessibleNames('Imprimer', 'Interrupteurs DIP');
}

function Button1Click() {
  // An installed app's window, or one a script opened, closes. A tab the
  // user opened may not be closed by its page: there the tool starts over,
  // as a new start would, and nothing is kept.
  window.close();
  if (!window.closed) location.reload();
}

function Label4Click() {
  return ShowMessage('Programmiert 2026 vom dipswitch-Team für Velkaro.');
}

function SpeedButton1Click() {
  window.print();
}

// The rig: a view of its own at #rig (so the back button and the installed
// app's start reach it), its code loaded when first shown; #rig=, #ticks=,
// #part= hand on a rig, ticks, a code.
const rigAsked = () => /^#(rig(=|$)|ticks=|part=)/.test(location.hash);
async function ShowView() {
  const rig = rigAsked();
  if (rig || byId('Rig')) (await import('../rig/view.js')).ShowRig(rig);
}

if (bank) {
  StringGrid1.OnClick = Dispatch(StringGrid1Click);
  Edit2.OnChange = Dispatch(Edit2Change);
  Edit2.OnClick = Dispatch(Edit2Click);
  Edit2.OnKeyPress = Dispatch(Edit2KeyPress);
  Label4.addEventListener('click', Dispatch(Label4Click));
  SpeedButton1.addEventListener('click', Dispatch(SpeedButton1Click));
  Button1.addEventListener('click', Dispatch(Button1Click));
  Button2.addEventListener('click', Dispatch(Button2Click));
  Button3.addEventListener('click', Dispatch(Button3Click));
  Button4.addEventListener('click', Dispatch(Button4Click));
  // A history entry of its own, without the fragment navigation setting
  // the hash would start: a screen reader takes that for a new page.
  RigButton.addEventListener('click', Dispatch(() => {
    history.pushState(null, '', '#rig');
    return ShowView();
  }));
  addEventListener('hashchange', Dispatch(ShowView));
  FormCreate();
  // Typing waits for the handlers, so no keystroke goes unseen. The field
  // holds the focus at opening, its text selected: given two frames after
  // it takes typing, where nothing else took the focus meanwhile. Focused
  // in the same task, Firefox may tell a screen reader of the focus before
  // it tells of the field's new state, and Orca says "read only" of a field
  // that takes typing.
  Edit2.element.readOnly = false;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    if ((document.activeElement ?? document.body) === document.body) Edit2.element.focus();
  }));
  if (rigAsked()) Dispatch(ShowView)();
}

if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js');
