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

// Whether the text is such a file: its first record, past comments,
// starts a show file (Ident) or a patch. Only the first: a CSV may hold a
// fixture named "Patch 1" on any line but its header.
const FIRST_RECORDS = /^[ \t]*(ident\s|\$patch\s|clear[\s,/<>=@]+patch\b|patch[\s,/<>=@]+\d)/i;
export function isUsitt(text) {
  for (const line of text.split(/\r\n?|\n/, 200)) {
    const record = line.replace(/!.*/, '').trim();
    if (record !== '') return FIRST_RECORDS.test(record);
  }
  return false;
}

export function readUsitt(text, file) {
  const dimmers = []; // the conventional patch's, which Clear Patch forgets
  const fixtures = []; // Eos' own
  const personalities = new Map(); // id -> { maker, model, footprint }
  const personalityOf = []; // per fixture of Eos' patch: its personality's id
  const dimmersOf = new Map(); // a conventional channel -> how many dimmers it has
  let personality = null; // the $Personality block being read
  let patched = null; // the $Patch record whose sub-lines follow
  let labelled = false; // whether that record's label is its Unicode form
  const idOf = (id) => (NUMBER.test(id ?? '') ? String(Number(id)) : id);
  const room = () => {
    if (dimmers.length + fixtures.length === LIMITS.fixtures) throw new PatchError('tooManyFixtures', { file });
  };
  const lines = text.split(/\r\n?|\n/);
  for (let index = 0; index < lines.length; ++index) {
    const line = index + 1;
    const bang = lines[index].indexOf('!');
    const record = (bang < 0 ? lines[index] : lines[index].slice(0, bang)).trim();
    if (record === '') continue;
    const fields = record.split(DELIMITERS); // the keyword first
    const keyword = fields[0].toLowerCase();
    if (keyword === 'enddata') break;
    // A record of a block's lines ($$Manuf, Text ...) belongs to the block
    // before it; any other record ends the block.
    if (!keyword.startsWith('$$') && keyword !== 'text') personality = patched = null;
    const rest = () => record.slice(fields[0].length).replace(/^[\s,/<>=@]+/, '');
    switch (keyword) {
      case 'clear':
        // Clear Patch: the conventional patch before it is gone.
        if (fields[1]?.toLowerCase() === 'patch') {
          dimmers.length = 0;
          dimmersOf.clear();
        }
        break;
      case 'patch': {
        // The page, then channel, address and level, again and again.
        if (!NUMBER.test(fields[1] ?? '') || fields.length < 5 || (fields.length - 2) % 3 !== 0) throw new PatchError('badRecord', { file, line });
        for (let at = 2; at < fields.length; at += 3) {
          const [channel, address, level] = [fields[at], fields[at + 1], fields[at + 2]];
          if (!NUMBER.test(channel)) throw new PatchError('badRecord', { file, line });
          if (!NUMBER.test(address)) throw new PatchError('badAddress', { file, line });
          if (!/^(h[0-9a-f]{1,2}|\d{1,3}%?)$/i.test(level)) throw new PatchError('badRecord', { file, line });
          // A channel on several dimmers: each its own, told apart.
          const seen = (dimmersOf.get(channel) ?? 0) + 1;
          dimmersOf.set(channel, seen);
          room();
          dimmers.push({
            id: seen > 1 ? `${channel} (${seen})` : channel, name: `Dimmer ${address}`, type: 'Dimmer',
            address: address === '0' ? '' : address, channels: 1, set: false, line,
          });
        }
        break;
      }
      case '$patch': {
        const [, channel, id, address, , part = '1'] = fields;
        if (!NUMBER.test(channel ?? '') || !NUMBER.test(part)) throw new PatchError('badRecord', { file, line });
        if (!NUMBER.test(address ?? '')) throw new PatchError('badAddress', { file, line });
        // A part above 1 is a cell of the channel's fixture, not a fixture.
        if (part !== '1') break;
        room();
        patched = { id: channel, name: '', type: '', address: address === '0' ? '' : address, channels: 0, set: false, line };
        labelled = false;
        fixtures.push(patched);
        personalityOf.push(idOf(id));
        break;
      }
      case '$personality':
        personality = { maker: '', model: '', footprint: 0 };
        personalities.set(idOf(fields[1]), personality);
        break;
      case '$$manuf':
        if (personality) personality.maker = rest();
        break;
      case '$$model':
        if (personality) personality.model = rest();
        break;
      case '$$footprint':
        if (personality) {
          if (!/^\d{1,3}$/.test(fields[1] ?? '') || Number(fields[1]) > LIMITS.channels) throw new PatchError('badChannels', { file, line });
          personality.footprint = Number(fields[1]);
        }
        break;
      case 'text':
        if (patched && !labelled) patched.name = rest();
        break;
      case '$$utext':
        if (patched) {
          patched.name = rest();
          labelled = true;
        }
        break;
      case '$$position': {
        const x = Number(fields[1]);
        if (patched && fields[1] !== undefined && Number.isFinite(x)) patched.x = x;
        break;
      }
      default: // another console's record, or one this reader does not need
    }
  }
  // Each fixture's type and channels from its personality, wherever in the
  // file that is.
  fixtures.forEach((fixture, i) => {
    const found = personalities.get(personalityOf[i]);
    if (!found) throw new PatchError('noPersonality', { file, line: fixture.line });
    fixture.type = `${found.maker} ${found.model}`.trim() || `Personality ${personalityOf[i]}`;
    fixture.name ||= fixture.type;
    fixture.channels = found.footprint;
  });
  // A channel both patched as a dimmer and as Eos' fixture at the same
  // address is one fixture: Eos' own, which knows its personality.
  if (dimmers.length === 0) return { fixtures };
  const own = new Set(fixtures.map((fixture) => `${fixture.id} ${fixture.address}`));
  return { fixtures: [...dimmers.filter((dimmer) => !own.has(`${dimmer.id} ${dimmer.address}`)), ...fixtures] };
}
