// The rig's rules, compiled from the same C++ as every view of a rig:
//   LoadRigRules(fetch(url)) -> { readAddress, switchesOn, shown, findProblems, place,
//                                bankFault, bankFlags, readBank, bankText, readBankText }
// A type's setting is one number, "flags": a switch bank's, dials' or a display's.
const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder();

export async function LoadRigRules(source) {
  const imports = {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: { proc_exit(code) { throw new Error(`rig rules stopped (${code})`); } },
  };
  const { instance } = await WebAssembly.instantiateStreaming(source, imports);
  const core = instance.exports;
  core._initialize();
  // A buffer's place first, then the view of memory: asking for a buffer may
  // grow the memory, which detaches every view of it made before.
  const writeText = (text) => {
    const encoded = utf8.encode(text);
    const at = core.textBuffer(encoded.length);
    new Uint8Array(core.memory.buffer, at, encoded.length).set(encoded);
  };
  const out = (length) => {
    const at = core.outBuffer();
    return new Int32Array(core.memory.buffer, at, length);
  };
  const writeFixtures = (fixtures, banks) => {
    const at = core.fixtureBuffer(fixtures.length);
    const records = new Int32Array(core.memory.buffer, at, fixtures.length * 4);
    fixtures.forEach((fixture, i) => {
      records.set([fixture.universe, fixture.address, fixture.channels, banks.get(fixture.type) ?? 0], i * 4);
    });
  };
  return {
    // { universe, address } (both 0: not patched), or null where the text is no address.
    readAddress(text) {
      writeText(text);
      return core.readPatchAddress() ? { universe: core.readUniverse(), address: core.readAddress() } : null;
    },
    // The switches ON as numbers from 1, or null where the bank cannot set the address.
    switchesOn(address, flags) {
      const on = core.switchesOn(address, flags);
      if (on < 0) return null;
      const switches = [];
      for (let bit = 0; bit < 10; ++bit) if (on & (1 << bit)) switches.push(bit + 1);
      return switches;
    },
    // What dials ("033") or a display ("A033") show for the address, or
    // null where they cannot show it or the setting is a bank.
    shown(address, flags) {
      const length = core.shownSetting(address, flags);
      return length < 0 ? null : fromUtf8.decode(new Uint8Array(core.memory.buffer, core.textData(), length));
    },
    // The kind of problem a setting has with an address (3 past its end, 6 off
    // its steps), or 0 where it can set it.
    bankFault: (address, flags) => core.bankFault(address, flags),
    // A switch bank's number from its settings, or null where they make none.
    bankFlags({ first = 1, last = 10, reversed = false, lessOne = false, step = 1, onDown = false }) {
      const flags = core.bankFlags(first, last, reversed, lessOne, step, onDown);
      return flags < 0 ? null : flags;
    },
    // { kind: 'switches', first, last, reversed, lessOne, step, onDown, largest },
    // { kind: 'dials', count, hex, lessOne, largest }, { kind: 'display',
    // prefix ('', 'A', 'd' or 'd.'), digits }, or null where the number is none.
    readBank(flags) {
      const kind = Number.isInteger(flags) ? core.readBank(flags) : 0;
      if (kind === 1) {
        const [first, last, reversed, lessOne, step, onDown, largest] = out(7);
        return { kind: 'switches', first, last, reversed: !!reversed, lessOne: !!lessOne, step, onDown: !!onDown, largest };
      }
      if (kind === 2) {
        const [count, hex, lessOne, largest] = out(4);
        return { kind: 'dials', count, hex: !!hex, lessOne: !!lessOne, largest };
      }
      if (kind === 3) {
        const [prefix, digits] = out(2);
        return { kind: 'display', prefix: ['', 'A', 'd', 'd.'][prefix], digits };
      }
      return null;
    },
    // The setting as the CSV writes it ("S4-S10 reversed address-1 step 4",
    // "dials hex 2", "display A000"), and back (null: none).
    bankText(flags) {
      const length = core.bankText(flags);
      const at = core.textData();
      return fromUtf8.decode(new Uint8Array(core.memory.buffer, at, length));
    },
    readBankText(text) {
      writeText(text);
      const flags = core.readBankText();
      return flags < 0 ? null : flags;
    },
    // [{ kind, fixture, other }] by fixture index.
    findProblems(fixtures, banks) {
      writeFixtures(fixtures, banks);
      writeText(fixtures.map((fixture) => fixture.id.replaceAll('\n', ' ')).join('\n'));
      const count = core.findProblems();
      const triples = out(count * 3);
      return Array.from({ length: count }, (_, i) =>
        ({ kind: triples[i * 3], fixture: triples[i * 3 + 1], other: triples[i * 3 + 2] }));
    },
    // Where count fixtures patched by hand go: [{ universe, address }].
    place(fixtures, banks, { count, channels, universe, address, gap }) {
      writeFixtures(fixtures, banks);
      const placed = core.placeFixtures(count, channels, universe, address, gap);
      const pairs = out(placed * 2);
      return Array.from({ length: placed }, (_, i) => ({ universe: pairs[i * 2], address: pairs[i * 2 + 1] }));
    },
  };
}
