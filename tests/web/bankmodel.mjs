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
