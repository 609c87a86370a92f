// A zip archive read where it lies: its directory from the end of the file,
// and only the entries asked for, each unpacked by the browser's own
// DecompressionStream. What an archive may unpack to is counted across all
// its entries (and the archives inside it), so a small file that inflates
// without end is stopped early.
import { LIMITS, PatchError } from './patcherror.js';

const fromUtf8 = new TextDecoder();

async function bytesOf(blob, start, end) {
  return new DataView(await blob.slice(start, end).arrayBuffer());
}

// The archive's entries by name: { name, method, packed, size, offset }.
// budget: { left } bytes that unpacking may still produce, shared by every
// archive read from one file.
export async function openZip(blob, file, budget = { left: LIMITS.inflatedBytes }) {
  const damaged = () => new PatchError('damagedZip', { file });
  // The end record lies in the last 22 bytes, or before a comment of up to 64 KiB.
  const tailStart = Math.max(0, blob.size - 22 - 65535);
  const tail = await bytesOf(blob, tailStart, blob.size);
  let end = -1;
  for (let at = tail.byteLength - 22; at >= 0; --at) {
    if (tail.getUint32(at, true) === 0x06054b50) { end = at; break; }
  }
  if (end < 0) throw damaged();
  const count = tail.getUint16(end + 10, true);
  const directorySize = tail.getUint32(end + 12, true);
  const directoryStart = tail.getUint32(end + 16, true);
  if (directoryStart + directorySize > tailStart + end) throw damaged();
  const directory = await bytesOf(blob, directoryStart, directoryStart + directorySize);
  const entries = new Map();
  let at = 0;
  for (let index = 0; index < count; ++index) {
    if (at + 46 > directory.byteLength || directory.getUint32(at, true) !== 0x02014b50) throw damaged();
    const nameLength = directory.getUint16(at + 28, true);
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
      const local = await bytesOf(blob, entry.offset, entry.offset + 30);
      if (local.byteLength < 30 || local.getUint32(0, true) !== 0x04034b50) throw damaged();
      const start = entry.offset + 30 + local.getUint16(26, true) + local.getUint16(28, true);
      const packed = blob.slice(start, start + entry.packed);
      if (packed.size !== entry.packed) throw damaged();
      if (entry.method === 0) {
        budget.left -= entry.packed;
        return new Uint8Array(await packed.arrayBuffer());
      }
      // The sizes the directory claims are not trusted: what comes out is counted.
      const reader = packed.stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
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
