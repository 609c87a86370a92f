//# allFunctionsCalledOnLoad
// (A compile hint, as in dip.js.)
// The switch bank, compiled from the desktop's own source: the address text
// rules and the switch table operations, working on the cells of a grid that
// gives Cells(col, row) and SetCells(col, row, text).
//   LoadSwitchBank(fetch(url) or the module's bytes, grid)

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder();

export async function LoadSwitchBank(source, grid) {
  let memory;
  let table = grid; // the cells the bank works on
  const bytes = (pointer, length) => new Uint8Array(memory.buffer, pointer, length);
  const imports = {
    page: {
      cell(col, row, pointer, capacity) {
        const text = utf8.encode(table.Cells(col, row));
        bytes(pointer, capacity).set(text.subarray(0, capacity));
        return text.length;
      },
      setCell(col, row, pointer, length) {
        table.SetCells(col, row, fromUtf8.decode(bytes(pointer, length)));
      },
    },
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: {
      proc_exit(code) {
        throw new Error(`switch bank stopped (${code})`);
      },
    },
  };
  const { instance } = await (source instanceof Promise
    ? WebAssembly.instantiateStreaming(source, imports)
    : WebAssembly.instantiate(source, imports));
  const core = instance.exports;
  memory = core.memory;
  core._initialize();

  const bank = {
    MaxAddress: core.maxAddress(),
    // The value of a text (or of its UTF-8 bytes), or null where it is not
    // an integer text.
    ParseIntegerText(text) {
      const encoded = typeof text === 'string' ? utf8.encode(text) : text;
      bytes(core.textBuffer(encoded.length), encoded.length).set(encoded);
      return core.parseText() ? core.parsedValue() : null;
    },
    FormatAddress(address) {
      const start = core.formatAddress(address);
      const all = new Uint8Array(memory.buffer);
      return fromUtf8.decode(all.subarray(start, all.indexOf(0, start)));
    },
    LabelHeader: () => core.labelHeader(),
    Clear: () => core.clear(),
    ShowAddress: (address) => core.showAddress(address),
    SetSwitch: (col, row) => core.setSwitch(col, row),
    ReadAddress: () => core.readAddress(),
  };
  // The engine compiles each WebAssembly function when it is first called:
  // every operation, and every form of address text, is called once on cells
  // of its own, in a task after the page's start, so neither the start nor
  // the first key or tap waits for that.
  setTimeout(() => {
    const scratch = Array.from({ length: 4 }, () => Array(10).fill(''));
    table = { Cells: (col, row) => scratch[row][col], SetCells: (col, row, text) => { scratch[row][col] = text; } };
    try {
      bank.LabelHeader();
      for (const text of ['517', '$3FF', '0x2A', '-7', 'x']) bank.ShowAddress(bank.ParseIntegerText(text) ?? 1);
      bank.Clear();
      bank.SetSwitch(3, 1);
      bank.FormatAddress(bank.ReadAddress());
    } finally {
      table = grid;
    }
  });
  return bank;
}
