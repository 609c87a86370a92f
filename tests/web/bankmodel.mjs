// A switch bank as a technician reads it, worked out here on its own, not by
// the rig's rules: the pattern of the bank's run whose weights, times the
// step, plus one where it counts address − 1, make the address.
//   switchesByModel('S4-S10 reversed address-1 step 4', 5)
//     -> { on: [10], first: 4, last: 10, down: false }, or null where no
//        pattern makes the address
export function switchesByModel(text, address) {
  const [, first, last] = text.match(/^S(\d+)-S(\d+)/).map(Number);
  const step = Number(text.match(/step (\d+)/)?.[1] ?? 1);
  const lessOne = text.includes('address-1') ? 1 : 0;
  for (let pattern = 0; pattern < 1 << (last - first + 1); ++pattern) {
    const on = [];
    let value = 0;
    for (let number = first; number <= last; ++number) {
      if (!(pattern & (1 << (number - first)))) continue;
      on.push(number);
      value += 1 << (text.includes('reversed') ? last - number : number - first);
    }
    if (value * step + lessOne === address) return { on, first, last, down: text.includes('ON down') };
  }
  return null;
}

// Dials and displays as a technician reads them, worked out here on their
// own: the dials' digits are the address (less one where they count it)
// written in their base, highest first, as many as there are dials; a
// display's text is its prefix, then the address to its digits.
//   shownByModel('dials hex 2 address-1', 34) -> '21'
//   shownByModel('display d.000', 33) -> 'd.033'; null where nothing shows it
export function shownByModel(text, address) {
  const dials = text.match(/^dials (hex )?(\d)( address-1)?$/);
  if (dials) {
    const value = address - (dials[3] ? 1 : 0);
    const digits = value.toString(dials[1] ? 16 : 10).toUpperCase().padStart(Number(dials[2]), '0');
    return value >= 0 && digits.length === Number(dials[2]) ? digits : null;
  }
  const [, prefix, zeros] = text.match(/^display (.*?)(0+)$/);
  return `${prefix}${String(address).padStart(zeros.length, '0')}`;
}
// What the list writes of a fixture's setting: its switches ON, its dials
// ("dials 0 · 3 · 3") or its display's text; null where it cannot be set.
export function settingShownByModel(text, address) {
  if (!/^(dials|display) /.test(text)) return switchesByModel(text, address)?.on.map((s) => `S${s}`).join(' ') ?? null;
  const shown = shownByModel(text, address);
  return shown === null ? null : text.startsWith('dials') ? `dials ${[...shown].join(' · ')}` : shown;
}
