// A keystroke in the address field until the switches are painted, at a CPU
// four times slower (Chromium's own throttling), read from Chromium's
// performance timeline: from the key's dispatch to the end of the first paint
// after its input event, and the key's own work, the main thread busy from
// the key to that paint (handlers, the field's editing, style, layout,
// paint), which must fit in one frame; the keys come at phases spread evenly
// over a frame, as a person's do. Side by side in the same run, in turns of
// 20 keys, the same keys in a bare text field of the same size: what the
// browser itself takes for a keystroke on this machine. 100 keys each,
// after a first turn of each that is not counted; median and slowest. Then
// how much of a keystroke the switch bank's calls take (parse, clear, show)
// on a plain grid.
//   node tests/bench/web/keystroke.mjs      (after scripts/web --build)
import { openPage } from '../../web/engines.mjs';
import { serve } from '../../web/serve.mjs';
import { SITE } from '../../web/site.mjs';

const KEYS = 100;
const TURN = 20;
const FRAME = 1000 / 60;
const BARE = `data:text/html,${encodeURIComponent('<!doctype html><meta name="viewport" '
  + 'content="width=device-width, initial-scale=1"><input id="Edit2" value="0" '
  + 'style="font: 20px system-ui; width: 21rem; min-height: 44px">')}`;
const server = await serve(SITE);
const page = await openPage('chromium');
const middle = (values) => values[Math.floor(values.length / 2)];
const sorted = (values) => values.sort((a, b) => a - b);

// Types keys first to first + count - 1 of the run's sequence into the open
// page's field; each key's time to its paint and its own work, in ms.
async function typeKeys(tab, first, count) {
  await tab.tracing.start({ categories: ['devtools.timeline', 'toplevel'] });
  // Addresses typed and wiped in turn, each key in a frame of its own, the
  // k-th at k times the golden ratio of a frame after a frame begins.
  const typed = '517 $3FF 1023 0x2A ';
  for (let key = first; key < first + count; ++key) {
    const character = typed[key % typed.length];
    if (character === ' ' && key % 2) await tab.keyboard.press('Backspace');
    else await tab.keyboard.type(character);
    const phase = 2 * FRAME + ((key * 0.6180339887) % 1) * FRAME;
    await tab.evaluate((pause) => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, pause))), phase);
  }
  const trace = JSON.parse(Buffer.from(await tab.tracing.stop()).toString());
  const events = trace.traceEvents.filter((event) => event.ph === 'X');
  const keydowns = events.filter((event) => event.name === 'EventDispatch' && event.args.data?.type === 'keydown');
  const inputs = events.filter((event) => event.name === 'EventDispatch' && event.args.data?.type === 'input');
  const paints = events.filter((event) => event.name === 'Paint').sort((a, b) => a.ts - b.ts);
  const tasks = events.filter((event) => event.tid === keydowns[0].tid && event.name === 'ThreadControllerImpl::RunTask');
  return keydowns.map((keydown) => {
    const input = inputs.find((event) => event.ts >= keydown.ts);
    const from = input ? input.ts + input.dur : keydown.ts + keydown.dur;
    const paint = paints.find((event) => event.ts >= from);
    const end = paint.ts + paint.dur;
    // The tasks that ran from the key to its paint, as far as they did.
    const busy = tasks.reduce((sum, task) =>
      sum + Math.max(0, Math.min(end, task.ts + task.dur) - Math.max(keydown.ts, task.ts)), 0);
    return { latency: (end - keydown.ts) / 1000, work: busy / 1000 };
  });
}

try {
  const tab = page.raw;
  const cdp = await tab.createCDPSession();
  const measured = { page: [], bare: [] };
  // A first turn of each is not counted: the browser's first page and first
  // typing ever (its own start-up, a second or so of keys at up to 40 ms
  // here, whichever page comes first) are not the page's.
  for (let turn = -1; turn < KEYS / TURN; ++turn) {
    const first = Math.max(0, turn) * TURN;
    for (const [name, url] of [['page', server.url], ['bare', BARE]]) {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await page.goto(url);
      await page.waitFor(() => !document.getElementById('Edit2').readOnly);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await tab.focus('#Edit2');
      await tab.evaluate(() => document.getElementById('Edit2').select());
      const keys = await typeKeys(tab, first, TURN);
      if (turn >= 0) measured[name].push(...keys);
    }
  }
  await page.goto(server.url);
  await page.waitFor(() => !document.getElementById('Edit2').readOnly);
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
  console.log(`keys measured: ${KEYS} in the page, ${KEYS} in a bare field, in turns of ${TURN} (CPU 4x slower)`);
  const medianWork = {};
  for (const [name, what] of [['page', 'the page'], ['bare', 'a bare field']]) {
    const latencies = sorted(measured[name].map((key) => key.latency));
    const work = sorted(measured[name].map((key) => key.work));
    medianWork[name] = middle(work);
    // Each turn opens the page anew: its first key meets what the browser
    // does only once (the field's editing set up, the first layout of what
    // the key changes).
    const firsts = measured[name].filter((key, index) => index % TURN === 0).map((key) => key.latency.toFixed(1));
    const later = sorted(measured[name].filter((key, index) => index % TURN !== 0).map((key) => key.latency));
    console.log(`${what}: key to paint median ${middle(latencies).toFixed(2)} ms, slowest ${latencies.at(-1).toFixed(2)} ms;`
      + ` the key's own work median ${medianWork[name].toFixed(2)} ms, slowest ${work.at(-1).toFixed(2)} ms (one frame: ${FRAME.toFixed(1)} ms);`
      + ` the first key after opening ${firsts.join(', ')} ms, the slowest other key ${later.at(-1).toFixed(2)} ms`);
  }
  console.log(`the page's work per key over a bare field's: ${(medianWork.page / medianWork.bare).toFixed(2)}`);
  console.log(`the switch bank's calls of one keystroke (parse, clear, show; plain cells): ${(core * 1000).toFixed(1)} µs`);
} finally {
  await page.close();
  await server.close();
}
