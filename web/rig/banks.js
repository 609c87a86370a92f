// Each fixture type's address setting, kept on the device for the next
// rig: a switch bank (a preset, or which switches carry the address, their
// order, what they count and where ON is), rotary dials or a display. And
// each type's channel count, to be given where the patch does not give it,
// and corrected wherever it is wrong.
//   makeBanks(rig) -> { view, render() }
// rig: what the view knows of the rig: fixtures(), flagsOf(type), core,
// texts(), setBank(type, flags) (any setting's), setChannels(type, count).
import { Dispatch } from '../calculator/forms.js';
import { make } from './dom.js';

const SWITCH_COUNT = 10;

export function makeBanks(rig) {
  const bankList = make('div', { id: 'BankList' });
  const view = make('details', { id: 'Banks' }, make('summary', { dataset: { text: 'settings' } }), bankList);
  // The switch banks offered ready-made, by their texts; any other is custom.
  const PRESETS = [
    ['bankTen', {}], ['bankNine', { last: 9 }], ['bankLessOne', { lessOne: true }], ['bankOnDown', { onDown: true }],
    ['bankReversed', { reversed: true }], ['bankBlocks', { first: 4, reversed: true, lessOne: true, step: 4 }],
  ].map(([text, settings]) => [text, rig.core.bankFlags(settings)]);
  // Dials and displays, each kind as the CSV names it.
  const OTHERS = [
    ['kindDials', ['dials 3', 'dials 3 address-1', 'dials hex 2', 'dials hex 2 address-1', 'dials hex 3', 'dials hex 3 address-1']],
    ['kindDisplay', ['display 000', 'display A000', 'display d000', 'display d.000', 'display 0000', 'display A0000', 'display d0000', 'display d.0000']],
  ].map(([kind, texts]) => [kind, texts.map((text) => rig.core.readBankText(text))]);

  function render() {
    const texts = rig.texts();
    const fixtures = rig.fixtures();
    const types = [...new Set(fixtures.map((fixture) => fixture.type))];
    const countsOf = new Map(types.map((type) => [type, new Set()]));
    for (const fixture of fixtures) countsOf.get(fixture.type).add(fixture.channels);
    bankList.replaceChildren(...types.map((type) => {
      const flags = rig.flagsOf(type);
      const bank = rig.core.readBank(flags);
      // A bank's fields start from the plain bank where the type has none.
      const fields = bank.kind === 'switches' ? bank : rig.core.readBank(0);
      const switchPresets = make('optgroup', { label: texts.kindSwitches },
        ...PRESETS.map(([text, value]) => make('option', { value, selected: value === flags }, texts[text])));
      if (bank.kind === 'switches' && !PRESETS.some(([, value]) => value === flags)) {
        switchPresets.append(make('option', { value: flags, selected: true }, texts.bankCustom));
      }
      const preset = make('select', {}, switchPresets, ...OTHERS.map(([kind, values]) => make('optgroup', { label: texts[kind] },
        ...values.map((value) => make('option', { value, selected: value === flags }, texts.preset(rig.core.readBank(value)))))));
      preset.setAttribute('aria-label', `${texts.settings}: ${type}`);
      const number = (value, min, max) => make('input', { type: 'number', inputMode: 'numeric', value, min, max, required: true });
      const first = number(fields.first, 1, SWITCH_COUNT);
      const last = number(fields.last, 1, SWITCH_COUNT);
      const step = number(fields.step, 1, 512);
      const box = (checked) => make('input', { type: 'checkbox', checked });
      const lessOne = box(fields.lessOne);
      const onDown = box(fields.onDown);
      const reversed = box(fields.reversed);
      preset.addEventListener('change', Dispatch(() => rig.setBank(type, Number(preset.value))));
      const changed = Dispatch(() => {
        const chosen = rig.core.bankFlags({
          first: first.valueAsNumber, last: last.valueAsNumber, reversed: reversed.checked,
          lessOne: lessOne.checked, step: step.valueAsNumber, onDown: onDown.checked,
        });
        // A run backwards or out of S1-S10 is no bank: said at the field, kept from the rig.
        last.setCustomValidity(chosen === null ? texts.bankCustom : '');
        if (chosen !== null) return rig.setBank(type, chosen);
      });
      for (const input of [first, last, step, lessOne, onDown, reversed]) input.addEventListener('change', changed);
      // A bank's own settings, for switches alone.
      const own = make('div', { className: 'own', hidden: bank.kind !== 'switches' },
        make('label', { className: 'tick' }, lessOne, texts.lessOne),
        make('label', { className: 'tick' }, onDown, texts.onDown),
        make('label', { className: 'tick' }, reversed, texts.reversed),
        make('div', { className: 'run' }, make('label', {}, texts.runFrom, first), make('label', {}, texts.runTo, last),
          make('label', {}, texts.step, step)));
      const row = make('fieldset', {}, make('legend', {}, type), preset, own);
      // The count the type's fixtures share, empty where it is not known or
      // they differ. What the patch lists but does not give for certain
      // (grandMA2's channels, its virtual ones among them; a GDTF mode whose
      // geometry cannot be followed) is said, to be confirmed with one tap.
      const counts = countsOf.get(type);
      const known = counts.size === 1 && !counts.has(0) ? [...counts][0] : '';
      const count = make('input', { type: 'number', inputMode: 'numeric', min: 1, max: 512, className: 'channels', value: known });
      count.addEventListener('change', Dispatch(() => rig.setChannels(type, Number(count.value))));
      row.append(make('label', {}, texts.typeChannels(type), count));
      const listed = counts.has(0) && fixtures.find((fixture) => fixture.type === type && !fixture.channels && fixture.listedChannels)?.listedChannels;
      if (listed) {
        const take = make('button', { type: 'button', className: 'take', onclick: Dispatch(() => rig.setChannels(type, listed)) }, texts.confirmListed(listed));
        row.append(make('p', { className: 'listed' }, texts.listed(listed)), take);
      }
      return row;
    }));
  }

  return { view, render };
}
