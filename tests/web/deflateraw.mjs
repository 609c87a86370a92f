// Every browser's DecompressionStream takes 'deflate-raw', node's only from
// 20.12 (Debian 12's is 18): there the zip reader gets zlib's own inflater,
// as a pair of web streams, in its place. Imported for that alone.
import { Duplex } from 'node:stream';
import { createInflateRaw } from 'node:zlib';

try {
  new DecompressionStream('deflate-raw');
} catch {
  const Native = DecompressionStream;
  globalThis.DecompressionStream = function DecompressionStream(format) {
    return format === 'deflate-raw' ? Duplex.toWeb(createInflateRaw()) : new Native(format);
  };
}
