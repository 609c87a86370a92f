// Each fixture type's switch bank, kept on the device for the next rig: a
// preset, or which switches carry the address, their order, what they
// count and where ON is. And each type's channel count, to be given where
// the patch does not give it, and corrected wherever it is wrong.
//   makeBanks(rig) -> { view, render() }
// rig: what the view knows of the rig: fixtures(), flagsOf(type), core,
// texts(), setBank(type, flags), setChannels(type, count).
import { Dispatch } from '../calculator/forms.js';
import { make } from './dom.js';

const SWITCH_COUNT = 10;

export function makeBanks(rig) {
  const bankList = make('div', { id: 'BankList' });
  const view = make('details', { id: 'Banks' }, make('summary', { dataset: { text: 'banks' } }), bankList);
  // The switch banks offered ready-made, by their texts; any other is custom.
  const PRESETS = [
    ['bankTen', {}], ['bankNine', { last: 9 }], ['bankLessOne', { lessOne: true }], ['bankOnDown', { onDown: true }],
    ['bankReversed', { reversed: true }], ['bankBlocks', { first: 4, reversed: true, lessOne: true, step: 4 }],
  ].map(([text, settings]) => [text, rig.core.bankFlags(settings)]);

  function render() {
    const texts = rig.texts();
    const fixtures = rig.fixtures();
    const types = [...new Set(fixtures.map((fixture) => fixture.type))];
    const countsOf = new Map(types.map((type) => [type, new Set()]));
    for (const fixture of fixtures) countsOf.get(fixture.type).add(fixture.channels);
    bankList.replaceChildren(...types.map((type) => {
      const flags = rig.flagsOf(type);
      const bank = rig.core.readBank(flags);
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
