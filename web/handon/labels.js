// Labels to stick on what is hung, so that the next crew reads a fixture's
// ID, name, universe.address, where it hangs and its setting from the
// floor. Asked in the page's box: for which fixtures (all, those not set,
// those of the list's search), on which sheet of labels, and how many
// labels of a half-used sheet are gone already. Then printed alone: the
// page is the sheet, without margins, each label where the sheet has it, so
// printing at 100 % with the browser's margins at none puts it there.
//   printLabels(rig): rig: { fixtures, order (patched fixtures' indexes as
//   listed), isSet(i), searched (indexes, or null), settingOf, positionOf,
//   texts (the rig's own) }
import { drawSwitches } from './sheet.js';
import { drawShown } from '../rig/setting.js';
import { loadStyle, make } from '../rig/dom.js';
import { place } from '../rig/texts.js';

await loadStyle(new URL('labels.css', import.meta.url));

// The box's texts, in the page's three languages: loaded with it.
const TEXTS = {
  en: {
    printLabels: 'Print labels',
    labelsFor: 'Labels for',
    labelsAll: (n) => `every fixture (${n})`,
    labelsUnset: (n) => `those not set (${n})`,
    labelsSearched: (n) => `those the list's search finds (${n})`,
    labelSheet: 'Sheet of labels',
    sheetOf: { a4: 'A4, 24 labels of 63.5 × 33.9 mm', letter: 'US Letter, 30 labels of 2⅝ × 1 in' },
    labelsSkip: 'Labels already used on the first sheet',
    labelsHow: 'In the print dialog, set the scale to 100 % (“Actual size”, not “Fit to page”) and the margins to “None”: each label then lands on its own.',
    labelsCount: (labels, sheets) => `${labels === 1 ? '1 label' : `${labels} labels`} on ${sheets === 1 ? '1 sheet' : `${sheets} sheets`}.`,
    cancel: 'Cancel',
  },
  de: {
    printLabels: 'Etiketten drucken',
    labelsFor: 'Etiketten für',
    labelsAll: (n) => `alle Geräte (${n})`,
    labelsUnset: (n) => `die nicht gesetzten (${n})`,
    labelsSearched: (n) => `die, die die Suche der Liste findet (${n})`,
    labelSheet: 'Etikettenbogen',
    sheetOf: { a4: 'A4, 24 Etiketten zu 63,5 × 33,9 mm', letter: 'US Letter, 30 Etiketten zu 2⅝ × 1 in' },
    labelsSkip: 'Auf dem ersten Bogen schon verbrauchte Etiketten',
    labelsHow: 'Im Druckdialog die Skalierung auf 100 % stellen („Tatsächliche Größe“, nicht „An Seite anpassen“) und die Ränder auf „Keine“: Dann sitzt jedes Etikett auf seinem Platz.',
    labelsCount: (labels, sheets) => `${labels === 1 ? '1 Etikett' : `${labels} Etiketten`} auf ${sheets === 1 ? '1 Bogen' : `${sheets} Bögen`}.`,
    cancel: 'Abbrechen',
  },
  fr: {
    printLabels: 'Imprimer des étiquettes',
    labelsFor: 'Étiquettes pour',
    labelsAll: (n) => `tous les projecteurs (${n})`,
    labelsUnset: (n) => `ceux qui ne sont pas réglés (${n})`,
    labelsSearched: (n) => `ceux que trouve la recherche de la liste (${n})`,
    labelSheet: 'Planche d’étiquettes',
    sheetOf: { a4: 'A4, 24 étiquettes de 63,5 × 33,9 mm', letter: 'US Letter, 30 étiquettes de 2⅝ × 1 po' },
    labelsSkip: 'Étiquettes déjà utilisées sur la première planche',
    labelsHow: 'Dans la boîte d’impression, réglez l’échelle sur 100 % (« Taille réelle », pas « Ajuster à la page ») et les marges sur « Aucune » : chaque étiquette tombe alors à sa place.',
    labelsCount: (labels, sheets) => `${labels > 1 ? `${labels} étiquettes` : `${labels} étiquette`} sur ${sheets > 1 ? `${sheets} planches` : `${sheets} planche`}.`,
    cancel: 'Annuler',
  },
};

// The two most common sheets, in mm: A4 of 24 (as Avery L7159) and US
// Letter of 30 (as Avery 5160); no gap between rows on either.
const SHEETS = {
  a4: { columns: 3, rows: 8, width: 63.5, height: 33.9, side: 7.25, top: 12.9, gap: 2.5 },
  letter: { columns: 3, rows: 10, width: 66.675, height: 25.4, side: 4.7625, top: 12.7, gap: 3.175 },
};
const perSheet = (kind) => SHEETS[kind].columns * SHEETS[kind].rows;
// The sheet where labels are printed on Letter; A4 elsewhere.
const LETTER_REGIONS = ['US', 'CA', 'MX', 'PH', 'CL', 'CO', 'VE'];
const usualSheet = () => (LETTER_REGIONS.includes(navigator.language.split('-')[1]?.toUpperCase()) ? 'letter' : 'a4');

// The pages of labels, skip cells of the first left empty.
function buildLabels(rig, indexes, kind, skip) {
  const sheet = SHEETS[kind];
  const pages = [];
  indexes.forEach((i, n) => {
    const cell = (skip + n) % perSheet(kind);
    if (n === 0 || cell === 0) pages.push(make('section', { className: `sheet ${kind}` }));
    const fixture = rig.fixtures[i];
    const setting = rig.settingOf(fixture);
    const drawing = !setting ? make('span', { className: 'cannot' }, rig.texts.note[3])
      : setting.on ? drawSwitches(setting.on, setting.bank) : drawShown(setting);
    const where = [place(fixture), rig.positionOf(fixture)].filter(Boolean).join(' · ');
    const column = cell % sheet.columns;
    const row = Math.floor(cell / sheet.columns);
    pages.at(-1).append(make('div', {
      className: 'label',
      style: `left: ${sheet.side + column * (sheet.width + sheet.gap)}mm; top: ${sheet.top + row * sheet.height}mm; `
        + `width: ${sheet.width}mm; height: ${sheet.height}mm`,
    }, make('p', { className: 'head' }, make('b', {}, fixture.id), ` ${fixture.name}`), make('p', { className: 'where' }, where),
    make('div', { className: 'setting' }, drawing)));
  });
  return make('div', { id: 'Labels', lang: document.documentElement.lang }, ...pages);
}

export function printLabels(rig) {
  const texts = TEXTS[document.documentElement.lang] ?? TEXTS.en;
  const unset = rig.order.filter((i) => !rig.isSet(i));
  const choices = [['all', rig.order, texts.labelsAll], ['unset', unset, texts.labelsUnset], ['searched', rig.searched ?? [], texts.labelsSearched]];
  const which = choices.map(([value, indexes, text], k) => make('label', { className: 'tick' },
    make('input', { type: 'radio', name: 'LabelsFor', value, checked: k === 0, disabled: indexes.length === 0 }), text(indexes.length)));
  const sheet = make('select', { id: 'LabelsSheet' }, ...Object.keys(SHEETS).map((kind) =>
    make('option', { value: kind, selected: kind === usualSheet() }, texts.sheetOf[kind])));
  const skip = make('input', { id: 'LabelsSkip', type: 'number', inputMode: 'numeric', value: 0, min: 0, max: perSheet(sheet.value) - 1, required: true });
  const count = make('p', { id: 'LabelsCount', role: 'status' });
  const printButton = make('button', { value: 'print', id: 'LabelsPrint', autofocus: true }, texts.printLabels);
  const box = make('dialog', { id: 'LabelsBox' }, make('form', { method: 'dialog' },
    make('h2', { id: 'LabelsTitle' }, texts.printLabels),
    make('fieldset', {}, make('legend', {}, texts.labelsFor), ...which),
    make('label', {}, texts.labelSheet, sheet), make('label', {}, texts.labelsSkip, skip),
    make('p', { className: 'how' }, texts.labelsHow), count,
    make('div', { className: 'actions' }, printButton, make('button', { value: 'cancel' }, texts.cancel))));
  box.setAttribute('aria-labelledby', 'LabelsTitle');
  const chosen = () => choices.find(([value]) => value === box.querySelector('input[name=LabelsFor]:checked').value)[1];
  const skipped = () => Math.min(Math.max(0, Math.floor(skip.valueAsNumber) || 0), perSheet(sheet.value) - 1);
  const counted = () => {
    skip.max = perSheet(sheet.value) - 1;
    const labels = chosen().length;
    count.textContent = texts.labelsCount(labels, Math.ceil((skipped() + labels) / perSheet(sheet.value)));
  };
  box.addEventListener('input', counted);
  counted();
  document.body.append(box);
  box.showModal();
  return new Promise((resolve) => box.addEventListener('close', () => {
    box.remove();
    if (box.returnValue === 'print') {
      // Alone on paper: the switch sheet made before goes, the labels go
      // once printed, and the browser's menu prints the sheet again.
      document.getElementById('Sheet')?.remove();
      document.getElementById('Labels')?.remove();
      document.body.append(buildLabels(rig, chosen(), sheet.value, skipped()));
      addEventListener('afterprint', () => document.getElementById('Labels')?.remove(), { once: true });
      print();
    }
    resolve();
  }, { once: true }));
}
