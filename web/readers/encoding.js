// Text that is not UTF-8 throughout: Windows-1252 (Excel's CSV in German
// or French Windows), or a UTF-8 file with a few lines pasted in from a
// Windows-1252 one, which stays UTF-8: only the bytes that are no UTF-8 are
// read as Windows-1252, and the lines they are on are told.
//   decodeMixed(bytes) -> { text, mixed: [line numbers] }
export function decodeMixed(bytes) {
  const { strays, multibyte } = strayBytes(bytes);
  const ansi = new TextDecoder('windows-1252');
  // No UTF-8 letter in it at all: a Windows-1252 file.
  if (!multibyte) return { text: ansi.decode(bytes), mixed: [] };
  const utf8 = new TextDecoder('utf-8');
  let text = '';
  let from = 0;
  const lines = new Set();
  let line = 1;
  let counted = 0;
  for (const at of strays) {
    for (; counted < at; ++counted) if (bytes[counted] === 0x0a || (bytes[counted] === 0x0d && bytes[counted + 1] !== 0x0a)) ++line;
    lines.add(line);
    text += utf8.decode(bytes.subarray(from, at)) + ansi.decode(bytes.subarray(at, at + 1));
    from = at + 1;
  }
  return { text: text + utf8.decode(bytes.subarray(from)), mixed: [...lines] };
}

// The offsets of the bytes that begin no well-formed UTF-8 sequence
// (Unicode's table 3-7), and whether any sequence of two bytes or more is.
function strayBytes(bytes) {
  const strays = [];
  let multibyte = false;
  const within = (i, low = 0x80, high = 0xbf) => i < bytes.length && bytes[i] >= low && bytes[i] <= high;
  for (let i = 0; i < bytes.length;) {
    const lead = bytes[i];
    let length = 0;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xc2 && lead <= 0xdf) length = within(i + 1) ? 2 : 0;
    else if (lead >= 0xe0 && lead <= 0xef) {
      const [low, high] = lead === 0xe0 ? [0xa0, 0xbf] : lead === 0xed ? [0x80, 0x9f] : [0x80, 0xbf];
      length = within(i + 1, low, high) && within(i + 2) ? 3 : 0;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      const [low, high] = lead === 0xf0 ? [0x90, 0xbf] : lead === 0xf4 ? [0x80, 0x8f] : [0x80, 0xbf];
      length = within(i + 1, low, high) && within(i + 2) && within(i + 3) ? 4 : 0;
    }
    if (length === 0) {
      strays.push(i);
      i += 1;
    } else {
      multibyte ||= length > 1;
      i += length;
    }
  }
  return { strays, multibyte };
}
