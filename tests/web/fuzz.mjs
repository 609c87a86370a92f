// The patch readers and the links' readers (the rig's, the ticks') against hostile input, in node:
// every input must end, within a time, in a rig or in the readers' own
// error (PatchError, LinkError, TicksError). Any other exception, or a hang, fails, and
// the input is kept as a seed in tests/fuzz/corpus-readers/.
//   node tests/web/fuzz.mjs SECONDS     fast-check's inputs for that long (tests/fuzz/run)
//   node tests/web/fuzz.mjs             the seeds replayed (the quick tier)
// The readers run in a worker, watched from here: a reader stuck in a loop
// cannot be interrupted from its own thread.
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';

const SEEDS = fileURLToPath(new URL('../fuzz/corpus-readers/', import.meta.url));
const TIME_LIMIT_MS = 10000; // for one input; the largest a reader meets inflates 64 MiB

// A seed's name tells which reader it is for: link-* are the link's data.
const readSeeds = () => readdirSync(SEEDS).sort().map((name) => ({ name, bytes: readFileSync(join(SEEDS, name)) }));

if (isMainThread) {
  const seconds = Number(process.argv[2] ?? 0);
  const seeds = readSeeds();
  const worker = new Worker(fileURLToPath(import.meta.url), { workerData: { seconds, seeds } });
  let current = null; // { bytes, link, since }
  let runs = 0;
  let rigs = 0;
  const keep = (kind, { bytes, link }) => {
    mkdirSync(SEEDS, { recursive: true });
    const name = `${link ? 'link-' : ''}${kind}-${createHash('sha256').update(bytes).digest('hex').slice(0, 12)}`;
    writeFileSync(join(SEEDS, name), bytes);
    return name;
  };
  const fail = (message) => {
    console.error(`fuzz: ${message}`);
    process.exitCode = 1;
    clearInterval(watch);
    worker.terminate();
  };
  const watch = setInterval(() => {
    if (current && Date.now() - current.since > TIME_LIMIT_MS) {
      fail(`an input took more than ${TIME_LIMIT_MS / 1000} s; kept as ${keep('hang', current)}`);
    }
  }, 200);
  worker.on('message', (message) => {
    if (message.start) {
      current = { bytes: Buffer.from(message.start), link: message.link, since: Date.now() };
    } else if (message.done) {
      current = null;
      ++runs;
      if (message.rig) ++rigs;
    } else if (message.failure) {
      fail(`${message.failure}\nkept as ${keep('crash', { bytes: Buffer.from(message.bytes), link: message.link })}`);
    } else if (message.finished) {
      clearInterval(watch);
      // The plain closing line test runners read.
      console.log(`fuzz: ${runs} inputs (${seeds.length} of them seeds): ${rigs} rigs, ${runs - rigs} refused by the readers`);
      console.log(`${runs} passed, 0 failed`);
    }
  });
  worker.on('error', (error) => fail(error.stack));
} else {
  await runWorker(workerData);
}

async function runWorker({ seconds, seeds }) {
  const { JSDOM } = await import('jsdom');
  globalThis.DOMParser = new JSDOM('').window.DOMParser;
  await import('./deflateraw.mjs');
  const { PatchError, readPatchFile } = await import('../../web/readers/patch.js');
  const { LinkError, readLinkData, readRigLink } = await import('../../web/handon/link.js');
  const { TicksError, unpackTicks } = await import('../../web/handon/ticks.js');

  // One input through its reader: what it gives must be a rig's records.
  const check = async (bytes, link) => {
    parentPort.postMessage({ start: bytes, link });
    let rig = false;
    // A link's data goes through the ticks link's reader too: it must end
    // in changes, or in its own error.
    if (link) {
      try {
        const shared = unpackTicks(await readLinkData(Buffer.from(bytes).toString('latin1')));
        const times = shared.entries ? shared.entries.map(([, change]) => change.time) : shared.hashes.map(({ time }) => time);
        if (!times.every(Number.isSafeInteger)) throw new Error('a change at no time');
      } catch (error) {
        if (!(error instanceof LinkError || error instanceof TicksError)) {
          parentPort.postMessage({ failure: String(error?.stack ?? error), bytes, link });
          throw error;
        }
      }
    }
    try {
      if (link) {
        const linked = await readRigLink(Buffer.from(bytes).toString('latin1'));
        if (!Array.isArray(linked.rig.fixtures) || linked.rig.fixtures.length === 0) throw new Error('a link read as no fixtures');
        rig = true;
      } else {
        const { fixtures } = await readPatchFile(new Blob([bytes]), 'fuzz');
        for (const record of fixtures) {
          if (typeof record.address !== 'string' || typeof record.id !== 'string' || typeof record.name !== 'string'
            || typeof record.type !== 'string' || !Number.isInteger(record.channels) || record.channels < 0) {
            throw new Error(`a record that is none: ${JSON.stringify(record)}`);
          }
        }
        rig = true;
      }
    } catch (error) {
      if (!(error instanceof (link ? LinkError : PatchError))) {
        parentPort.postMessage({ failure: String(error?.stack ?? error), bytes, link });
        throw error;
      }
    }
    parentPort.postMessage({ done: true, rig });
  };

  for (const { name, bytes } of seeds) await check(new Uint8Array(bytes), name.startsWith('link-'));
  if (seconds > 0) {
    const fc = (await import('fast-check')).default;
    const { zip } = await import('./patchfiles.mjs');
    const { deflateSync } = await import('node:zlib');
    const patchSeeds = seeds.filter(({ name }) => !name.startsWith('link-')).map(({ bytes }) => new Uint8Array(bytes));
    const linkSeeds = seeds.filter(({ name }) => name.startsWith('link-')).map(({ bytes }) => new Uint8Array(bytes));
    const utf8 = (text) => new TextEncoder().encode(text);
    // Pieces of every format the readers take, put together any way.
    const WORDS = ['Ident 3:0\n', '$Patch ', 'PATCH 1 ', 'Clear Patch\n', '$Personality ', '  $$Manuf ', '  $$Model ',
      '  $$Footprint ', '  Text ', '  $$UText ', '  $$Position ', 'EndData\n', '<', '@', 'H', 'FF', '%', '!',
      ',', ';', '\t', '\n', '\r\n', '"', ' ', '/', ':', '-', '.', '=', '>', '0', '1', '7', '512', '513', '65535', '99999999999',
      'ID', 'Fix ID', 'Ch ID', 'Name', 'Type', 'Universe', 'Address', 'Channels', 'Patch', 'Dmxno', 'Headno', 'Position',
      'Unit Number', 'Switch bank', 'Set', 'yes', 'S4-S10 reversed address-1 step 4', 'S1-S11', '\ufeff',
      '<?xml version="1.0"?>', '<MA xmlns="http://schemas.malighting.de/grandma2/xml/MA">', '</MA>', '<Layer name="L">',
      '</Layer>', '<Fixture name="F" fixture_id="1" channel_id="2">', '</Fixture>', '<FixtureType name="3 T"><No>3</No></FixtureType>',
      '<SubFixture>', '</SubFixture>', '<Patch><Address>', '</Address></Patch>', '<Channel index="0"/>',
      '<AbsolutePosition><Location x="1.5" y="0" z="0"/></AbsolutePosition>', '<Workspace>', '</Workspace>', '<Engine>',
      '</Engine>', '<Fixture>', '<Universe>', '</Universe>', '<Channels>', '</Channels>', '<!ENTITY a "b">', '&amp;',
      '<GeneralSceneDescription><Scene><Layers><Layer name="S"><ChildList>', '</ChildList></Layer></Layers></Scene></GeneralSceneDescription>',
      '<Fixture name="M"><GDTFSpec>T.gdtf</GDTFSpec><GDTFMode>M</GDTFMode><Addresses><Address break="0">', '</Address></Addresses>',
      '<FixtureID>', '</FixtureID>', '<Matrix>{1,0,0}{0,1,0}{0,0,1}{', '}</Matrix>', '<DMXMode Name="M">', '<DMXChannel Offset="',
      '" DMXBreak="1"/>', '</DMXMode>'];
    const text = fc.array(fc.oneof(fc.constantFrom(...WORDS), fc.string({ maxLength: 4 })), { maxLength: 80 }).map((parts) => parts.join(''));
    // A seed with bytes changed, put in, taken out or doubled here and there.
    const mutated = (from) => fc.tuple(fc.constantFrom(...from), fc.array(fc.tuple(fc.nat(), fc.nat(255), fc.nat(3)), { minLength: 1, maxLength: 16 }))
      .map(([seed, edits]) => {
        let bytes = Array.from(seed);
        for (const [at, value, kind] of edits) {
          const i = bytes.length ? at % bytes.length : 0;
          if (kind === 0) bytes[i] = value;
          else if (kind === 1) bytes.splice(i, 0, value);
          else if (kind === 2) bytes.splice(i, 1);
          else bytes = [...bytes.slice(0, i), ...bytes.slice(i, i + 64), ...bytes.slice(i)];
        }
        return Uint8Array.from(bytes);
      });
    const archive = fc.array(fc.record({
      name: fc.constantFrom('GeneralSceneDescription.xml', 'T.gdtf', 'description.xml', 'x'),
      data: fc.oneof(text, fc.uint8Array({ maxLength: 200 })),
      stored: fc.boolean(),
    }), { maxLength: 4 }).map((entries) => new Uint8Array(zip(entries)));
    const patch = fc.oneof(fc.uint8Array({ maxLength: 400 }), text.map(utf8), mutated(patchSeeds), archive);
    const linkData = fc.oneof(fc.string({ maxLength: 200 }).map(utf8), mutated(linkSeeds),
      fc.jsonValue({ maxDepth: 3 }).map((value) => utf8(deflateSync(JSON.stringify(value)).toString('base64url'))),
      fc.tuple(fc.string({ maxLength: 8 }), fc.array(fc.string({ maxLength: 8 }), { maxLength: 3 }), fc.array(fc.integer(), { maxLength: 3 }),
        fc.array(fc.array(fc.oneof(fc.string({ maxLength: 4 }), fc.integer({ min: -2, max: 70000 })), { maxLength: 7 }), { maxLength: 4 }),
        fc.array(fc.integer({ min: -1, max: 5 }), { maxLength: 3 }))
        .map(([name, types, flags, rows, ticks]) => utf8(deflateSync(JSON.stringify([1, name, types, flags, rows, ticks])).toString('base64url'))));
    const budget = { interruptAfterTimeLimit: seconds * 500, markInterruptAsFailure: false, numRuns: Number.MAX_SAFE_INTEGER };
    await fc.assert(fc.asyncProperty(patch, (bytes) => check(bytes, false)), budget);
    await fc.assert(fc.asyncProperty(linkData, (bytes) => check(bytes, true)), budget);
  }
  parentPort.postMessage({ finished: true });
}
