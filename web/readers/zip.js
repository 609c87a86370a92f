// A zip archive read where it lies: its directory from the end, and only the
// entries asked for, each unpacked by the browser's own DecompressionStream.
// An archive in memory (small files, and archives inside archives) is read
// there; a large file is read piece by piece. What an archive may unpack to
// is counted across all its entries (and the archives inside it), so a small
// file that inflates without end is stopped early.
import { LIMITS, PatchError } from './error.js';

const fromUtf8 = new TextDecoder();
// Files up to this size are read whole at once: one read instead of one per
// piece, where each read of a file is a trip through the browser.
const READ_WHOLE = 32 * 1024 * 1024;

// The bytes from start to end of a file or of bytes in memory.
function pieces(source) {
  return source instanceof Uint8Array
    ? async (start, end) => source.subarray(start, end)
    : async (start, end) => new Uint8Array(await source.slice(start, end).arrayBuffer());
}
const view = (bytes) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);

// The archive's entries by name: { name, method, packed, size, offset }.
// source: a File or Blob, or the archive's bytes. budget: { left } bytes that
// unpacking may still produce, shared by every archive read from one file.
export async function openZip(source, file, budget = { left: LIMITS.inflatedBytes }) {
  if (!(source instanceof Uint8Array) && source.size <= READ_WHOLE) source = new Uint8Array(await source.arrayBuffer());
  const size = source instanceof Uint8Array ? source.length : source.size;
  const read = pieces(source);
  const damaged = () => new PatchError('damagedZip', { file });
  // The end record lies in the last 22 bytes, or before a comment of up to 64 KiB.
  const tailStart = Math.max(0, size - 22 - 65535);
  const tail = view(await read(tailStart, size));
  let end = -1;
  for (let at = tail.byteLength - 22; at >= 0; --at) {
    if (tail.getUint32(at, true) === 0x06054b50) { end = at; break; }
  }
  if (end < 0) throw damaged();
  const count = tail.getUint16(end + 10, true);
  const directorySize = tail.getUint32(end + 12, true);
  const directoryStart = tail.getUint32(end + 16, true);
  if (directoryStart + directorySize > tailStart + end) throw damaged();
  const directory = view(await read(directoryStart, directoryStart + directorySize));
  const entries = new Map();
  let at = 0;
  for (let index = 0; index < count; ++index) {
    if (at + 46 > directory.byteLength || directory.getUint32(at, true) !== 0x02014b50) throw damaged();
    const nameLength = directory.getUint16(at + 28, true);
    if (at + 46 + nameLength > directory.byteLength) throw damaged(); // a name past the directory's end
    const name = fromUtf8.decode(new Uint8Array(directory.buffer, directory.byteOffset + at + 46, nameLength));
    entries.set(name, {
      name,
      encrypted: (directory.getUint16(at + 8, true) & 1) !== 0,
      method: directory.getUint16(at + 10, true),
      packed: directory.getUint32(at + 20, true),
      size: directory.getUint32(at + 24, true),
      offset: directory.getUint32(at + 42, true),
    });
    at += 46 + nameLength + directory.getUint16(at + 30, true) + directory.getUint16(at + 32, true);
  }
  return {
    names: () => [...entries.keys()],
    has: (name) => entries.has(name),
    // The entry's bytes, unpacked.
    async read(name) {
      const entry = entries.get(name);
      if (entry.encrypted || (entry.method !== 0 && entry.method !== 8)) throw damaged();
      if (entry.size > budget.left) throw new PatchError('tooLarge', { file });
      const local = view(await read(entry.offset, entry.offset + 30));
      if (local.byteLength < 30 || local.getUint32(0, true) !== 0x04034b50) throw damaged();
      const start = entry.offset + 30 + local.getUint16(26, true) + local.getUint16(28, true);
      const packed = await read(start, start + entry.packed);
      if (packed.length !== entry.packed) throw damaged();
      if (entry.method === 0) {
        budget.left -= entry.packed;
        return packed;
      }
      // The sizes the directory claims are not trusted: what comes out is counted.
      const input = new ReadableStream({ start(controller) { controller.enqueue(packed); controller.close(); } });
      const reader = input.pipeThrough(new DecompressionStream('deflate-raw')).getReader();
      const chunks = [];
      let size = 0;
      try {
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          size += value.length;
          budget.left -= value.length;
          if (budget.left < 0) {
            reader.cancel().catch(() => {});
            throw new PatchError('tooLarge', { file });
          }
          chunks.push(value);
        }
      } catch (error) {
        throw error instanceof PatchError ? error : damaged();
      }
      const bytes = new Uint8Array(size);
      let offset = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, offset);
        offset += chunk.length;
      }
      return bytes;
    },
  };
}
