// The patch of a USITT ASCII show file ("ASCII Text Representation for
// Lighting Console Data", 3.0), as ETC Eos, Strand and others write it, and
// Vectorworks' ASCII patch:
//   Patch <page> <channel> <address> <level> ...   a conventional patch: each
//                                                   address a one-channel dimmer
//   $Patch <channel> <personality> <address> <address mode> <part>
//     Text <label> / $$UText <label> / $$Position <x y z>   (its sub-lines)
//   $Personality <id>
//     $$Manuf <maker> / $$Model <model> / $$Footprint <channels>
// Addresses are flat, (universe - 1) * 512 + address; 0 is not patched.
//   readUsitt(text, file) -> { fixtures: [...] }
import { LIMITS, PatchError } from './error.js';

// Within a record these all part fields alike.
const DELIMITERS = /[\s,/<>=@]+/;
const NUMBER = /^\d{1,9}$/;

// Whether the text is such a file: one of its records starts a show file
// (Ident) or a patch.
export const isUsitt = (text) => /^[ \t]*(ident\s|\$patch\s|clear[\s,/<>=@]+patch\b|patch[\s,/<>=@]+\d)/im.test(text);

export function readUsitt(text, file) {
  const fixtures = [];
  const personalities = new Map(); // id -> { maker, model, footprint }
  let personality = null; // the $Personality block being read
  let patched = null; // the $Patch record whose sub-lines follow
  const dimmers = new Map(); // a conventional channel -> how many dimmers it has
  const idOf = (id) => (NUMBER.test(id ?? '') ? String(Number(id)) : id);
  const add = (record) => {
    if (fixtures.length === LIMITS.fixtures) throw new PatchError('tooManyFixtures', { file });
    fixtures.push(record);
    return record;
  };
  const lines = text.split(/\r?\n/);
  for (let index = 0; index < lines.length; ++index) {
    const line = index + 1;
    const bang = lines[index].indexOf('!');
    const record = (bang < 0 ? lines[index] : lines[index].slice(0, bang)).trim();
    if (record === '') continue;
    const [word, ...fields] = record.split(DELIMITERS);
    const keyword = word.toLowerCase();
    if (keyword === 'enddata') break;
    // A record of a block's lines ($$Manuf, Text ...) belongs to the block
    // before it; any other record ends the block.
    const sub = keyword.startsWith('$$') || keyword === 'text';
    if (!sub) personality = patched = null;
    const rest = () => record.slice(word.length).replace(/^[\s,/<>=@]+/, '');
    switch (keyword) {
      case 'clear':
        // Clear Patch: what was patched before is gone.
        if (fields[0]?.toLowerCase() === 'patch') {
          fixtures.splice(0, fixtures.length, ...fixtures.filter((f) => !f.conventional));
          dimmers.clear();
        }
        break;
      case 'patch': {
        // The page, then channel, address and level, again and again.
        const [page, ...triples] = fields;
        if (!NUMBER.test(page ?? '') || triples.length === 0 || triples.length % 3 !== 0) throw new PatchError('badRecord', { file, line });
        for (let at = 0; at < triples.length; at += 3) {
          const [channel, address, level] = triples.slice(at, at + 3);
          if (!NUMBER.test(channel)) throw new PatchError('badRecord', { file, line });
          if (!NUMBER.test(address)) throw new PatchError('badAddress', { file, line });
          if (!/^(h[0-9a-f]{1,2}|\d{1,3}%?)$/i.test(level)) throw new PatchError('badRecord', { file, line });
          // A channel on several dimmers: each its own, told apart.
          const seen = (dimmers.get(channel) ?? 0) + 1;
          dimmers.set(channel, seen);
          add({
            id: seen > 1 ? `${channel} (${seen})` : channel, name: `Dimmer ${address}`, type: 'Dimmer',
            address: address === '0' ? '' : address, channels: 1, set: false, line, conventional: true,
          });
        }
        break;
      }
      case '$patch': {
        const [channel, id, address, , part = '1'] = fields;
        if (!NUMBER.test(channel ?? '') || !NUMBER.test(part)) throw new PatchError('badRecord', { file, line });
        if (!NUMBER.test(address ?? '')) throw new PatchError('badAddress', { file, line });
        // A part above 1 is a cell of the channel's fixture, not a fixture.
        if (part !== '1') break;
        patched = add({ id: channel, name: '', type: '', address: address === '0' ? '' : address, channels: 0, set: false, line, personality: idOf(id) });
        break;
      }
      case '$personality':
        personality = { maker: '', model: '', footprint: 0 };
        personalities.set(idOf(fields[0]), personality);
        break;
      case '$$manuf':
        if (personality) personality.maker = rest();
        break;
      case '$$model':
        if (personality) personality.model = rest();
        break;
      case '$$footprint':
        if (personality) {
          if (!/^\d{1,4}$/.test(fields[0] ?? '')) throw new PatchError('badChannels', { file, line });
          personality.footprint = Number(fields[0]);
        }
        break;
      case 'text':
        if (patched && !patched.unicode) patched.name = rest();
        break;
      case '$$utext':
        if (patched) { patched.name = rest(); patched.unicode = true; }
        break;
      case '$$position': {
        const x = Number(fields[0]);
        if (patched && fields[0] !== undefined && Number.isFinite(x)) patched.x = x;
        break;
      }
      default: // another console's record, or one this reader does not need
    }
  }
  // Each fixture's type and channels from its personality, wherever in the
  // file that is.
  return {
    fixtures: fixtures.map(({ conventional, personality: id, unicode, ...fixture }) => {
      if (id === undefined) return fixture;
      const found = personalities.get(id);
      if (!found) throw new PatchError('noPersonality', { file, line: fixture.line });
      const type = `${found.maker} ${found.model}`.trim() || `Personality ${id}`;
      return { ...fixture, name: fixture.name || type, type, channels: found.footprint };
    }),
  };
}
