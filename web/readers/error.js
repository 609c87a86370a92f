// What the patch readers share: the one kind of error they report (a code
// the rig's view says in the page's language, and where), the limits they
// keep to, and XML read safely.

export class PatchError extends Error {
  // code: what is wrong; where: { file, line, fixture }, as far as known.
  constructor(code, where = {}) {
    super(code);
    this.code = code;
    this.where = where;
  }
}

export const LIMITS = {
  textBytes: 16 * 1024 * 1024, // a CSV or workspace larger than this is no patch
  inflatedBytes: 64 * 1024 * 1024, // what one archive may unpack to, in all
  fixtures: 20 * 512, // twenty full universes of one-channel fixtures
  channels: 512, // a fixture's channels: one universe
};

// A text a spreadsheet would run as a formula (=, +, -, @, a tab or a
// carriage return first, as OWASP lists them), or one that reads as such
// a text guarded ("'=1"): the rig's CSV writes it after an apostrophe, and
// reads its own back without one.
export const FORMULA_START = /^'*[=+\-@\t\r]/;

// A document from XML text. Entity declarations are refused before parsing:
// no patch needs them, and they are how XML is made to grow without end.
export function readXml(text, file) {
  if (/<!ENTITY/i.test(text)) throw new PatchError('entities', { file });
  const document = new DOMParser().parseFromString(text, 'application/xml');
  const error = document.querySelector('parsererror');
  if (error) {
    // Each engine words it otherwise, but every one names the line.
    const line = error.textContent.match(/line\s*(?:number\s*)?(\d+)/i)?.[1];
    throw new PatchError('xml', { file, line: line && Number(line) });
  }
  return document;
}

// A direct child element's text, trimmed; '' where there is none.
export function childText(element, name) {
  for (const child of element.children) if (child.localName === name) return child.textContent.trim();
  return '';
}
