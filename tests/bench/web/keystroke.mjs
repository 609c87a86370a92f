// A keystroke in the address field until the switches are painted, at a CPU
// four times slower (Chromium's own throttling), read from Chromium's
// performance timeline: from the key's dispatch to the end of the first paint
// after its input event. 100 keys; median and slowest. Then how much of a
// keystroke the switch bank's calls take (parse, clear, show) on a plain grid.
//   node tests/bench/web/keystroke.mjs      (after tests/scripts/web --build)
import { openPage } from '../../web/engines.mjs';
import { serve } from '../../web/serve.mjs';
import { SITE } from '../../web/site.mjs';

const KEYS = 100;
const server = await serve(SITE);
const page = await openPage('chromium');
try {
  await page.goto(server.url);
  await page.waitFor(() => !document.getElementById('Edit2').readOnly);
  const tab = page.raw;
  const cdp = await tab.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await tab.focus('#Edit2');
  await tab.tracing.start({ categories: ['devtools.timeline'] });
  // Addresses typed and wiped in turn, each key in a frame of its own.
  const typed = '517 $3FF 1023 0x2A ';
  for (let key = 0; key < KEYS; ++key) {
    const character = typed[key % typed.length];
    if (character === ' ' && key % 2) await tab.keyboard.press('Backspace');
    else await tab.keyboard.type(character);
    await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 30))));
  }
  const trace = JSON.parse(Buffer.from(await tab.tracing.stop()).toString());
  const events = trace.traceEvents.filter((event) => event.ph === 'X');
  const keydowns = events.filter((event) => event.name === 'EventDispatch' && event.args.data?.type === 'keydown');
  const inputs = events.filter((event) => event.name === 'EventDispatch' && event.args.data?.type === 'input');
  const paints = events.filter((event) => event.name === 'Paint').sort((a, b) => a.ts - b.ts);
  const latencies = keydowns.map((keydown) => {
    const input = inputs.find((event) => event.ts >= keydown.ts);
    const from = input ? input.ts + input.dur : keydown.ts + keydown.dur;
    const paint = paints.find((event) => event.ts >= from);
    return (paint.ts + paint.dur - keydown.ts) / 1000;
  }).sort((a, b) => a - b);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const core = await tab.evaluate(async (rounds) => {
    const files = document.querySelector('script[type=module]').src;
    const { LoadSwitchBank } = await import(new URL('switchbank.js', files));
    const cells = Array.from({ length: 4 }, () => Array(10).fill(''));
    const bank = await LoadSwitchBank(fetch(new URL('core.wasm', files)),
      { Cells: (col, row) => cells[row][col], SetCells: (col, row, text) => { cells[row][col] = text; } });
    const texts = ['517', '$3FF', '1023', '0x2A', '5', '51'];
    const start = performance.now();
    for (let round = 0; round < rounds; ++round) {
      const value = bank.ParseIntegerText(texts[round % texts.length]);
      bank.Clear();
      bank.ShowAddress(value);
    }
    return (performance.now() - start) / rounds;
  }, 2000);
  const median = latencies[Math.floor(latencies.length / 2)];
  console.log(`keys measured: ${latencies.length} (CPU 4x slower)`);
  console.log(`key to switches painted: median ${median.toFixed(2)} ms, slowest ${latencies.at(-1).toFixed(2)} ms (one frame: 16.7 ms)`);
  console.log(`the switch bank's calls of one keystroke (parse, clear, show; plain cells): ${(core * 1000).toFixed(1)} µs`);
} finally {
  await page.close();
  await server.close();
}
