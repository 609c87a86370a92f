// The fixtures of an MVR file (My Virtual Rig, DIN SPEC 15801): the scene's
// every Fixture, wherever it is nested, with its channel count from the
// mode of its GDTF file (DIN SPEC 15800) in the same archive.
import { openZip } from './zip.js';
import { LIMITS, PatchError, childText, readXml } from './error.js';

const SCENE = 'GeneralSceneDescription.xml';
const fromUtf8 = new TextDecoder();

// A GDTF file's fixture type as its maker names it ("Testwerk Wash"),
// and the channel count of each of its modes, on the first DMX break:
// { channels } where the file gives it for certain, else { listed }, a
// count to be confirmed. No modes where the file cannot be read.
async function readType(archive, gdtfFile, budget) {
  const none = { name: '', modes: new Map() };
  const name = gdtfFile && [gdtfFile, `${gdtfFile}.gdtf`].find((candidate) => archive.has(candidate));
  if (!name) return none;
  const gdtf = await openZip(await archive.read(name), name, budget);
  if (!gdtf.has('description.xml')) return none;
  const description = readXml(fromUtf8.decode(await gdtf.read('description.xml')), `${name}/description.xml`);
  const type = [...description.getElementsByTagName('FixtureType')][0];
  const named = (attribute) => type?.getAttribute(attribute)?.trim() ?? '';
  const model = named('LongName') || named('Name');
  const geometries = readGeometries(description);
  const modes = new Map();
  for (const mode of description.getElementsByTagName('DMXMode')) {
    const { count, certain } = footprint(mode, geometries);
    modes.set(mode.getAttribute('Name'), count > LIMITS.channels || !certain ? { listed: count } : { channels: count });
  }
  // A maker's name that its model repeats is said once.
  const maker = named('Manufacturer');
  return { name: model && maker && !model.startsWith(maker) ? `${maker} ${model}` : model || maker, modes };
}

// The fixture type's geometry trees: for each geometry by name, the top
// one it belongs to; for each top geometry, the references in its tree
// by the top geometry they repeat.
function readGeometries(description) {
  const topOf = new Map();
  const references = new Map(); // top geometry -> Map(referenced top geometry -> [GeometryReference])
  const holder = [...description.getElementsByTagName('Geometries')][0];
  for (const top of holder?.children ?? []) {
    const name = top.getAttribute('Name');
    const inTree = new Map();
    references.set(name, inTree);
    const walk = (element) => {
      topOf.set(element.getAttribute('Name'), name);
      for (const child of element.children) {
        if (child.localName === 'GeometryReference') {
          const repeated = child.getAttribute('Geometry');
          inTree.set(repeated, [...(inTree.get(repeated) ?? []), child]);
          topOf.set(child.getAttribute('Name'), name);
        } else if (child.localName !== 'Break') walk(child);
      }
    };
    walk(top);
  }
  return { topOf, references };
}

// A mode's channels on break 1 (DIN SPEC 15800): its highest offset. A
// channel of a geometry that the mode's tree repeats by GeometryReference
// counts once per reference, moved by that reference's Break DMXOffset;
// where the channel's DMXBreak is "Overwrite", the reference's last Break
// gives break and offset both. A virtual channel (no offset) counts for
// none. Uncertain where the tree cannot be followed: a geometry the file
// does not have, an Overwrite with no reference to say where.
function footprint(mode, { topOf, references }) {
  const inTree = references.get(mode.getAttribute('Geometry')) ?? new Map();
  let count = 0;
  let certain = references.has(mode.getAttribute('Geometry')) || references.size === 0;
  const breakOf = (element) => {
    const value = element.getAttribute('DMXBreak') ?? '1';
    return /^\d+$/.test(value) ? Number(value) : value;
  };
  for (const channel of mode.getElementsByTagName('DMXChannel')) {
    const offsets = (channel.getAttribute('Offset') ?? '').split(',').filter((offset) => /^\s*\d+\s*$/.test(offset)).map(Number);
    if (offsets.length === 0) continue;
    const highest = Math.max(...offsets);
    const own = breakOf(channel);
    const geometry = channel.getAttribute('Geometry');
    const top = topOf.get(geometry);
    if (geometry && top === undefined && references.size) certain = false;
    const repeats = top === undefined ? [] : inTree.get(top) ?? [];
    if (repeats.length === 0) {
      if (own === 1) count = Math.max(count, highest);
      else if (own === 'Overwrite') certain = false;
      continue;
    }
    for (const reference of repeats) {
      const breaks = [...reference.children].filter((child) => child.localName === 'Break');
      const given = own === 'Overwrite' ? breaks.at(-1) : breaks.find((each) => breakOf(each) === own);
      if (!given && own === 'Overwrite') { certain = false; continue; }
      const at = given ? breakOf(given) : own;
      const base = Number(given?.getAttribute('DMXOffset') ?? '1');
      if (!Number.isInteger(base) || base < 1) { certain = false; continue; }
      if (at === 1) count = Math.max(count, highest + base - 1);
    }
  }
  return { count, certain };
}

// The file a user chose by mistake, named for what it is: a GDTF fixture
// type, or a spreadsheet (Excel's and LibreOffice's are zip archives too).
function notRig(archive, file) {
  if (archive.has('description.xml')) return new PatchError('gdtf', { file });
  if (archive.has('[Content_Types].xml') || archive.has('mimetype') || archive.has('content.xml')) return new PatchError('spreadsheet', { file });
  return new PatchError('noScene', { file });
}

export async function readMvr(blob, file) {
  const budget = { left: LIMITS.inflatedBytes };
  const archive = await openZip(blob, file, budget);
  if (!archive.has(SCENE)) throw notRig(archive, file);
  const scene = readXml(fromUtf8.decode(await archive.read(SCENE)), SCENE);
  const all = scene.getElementsByTagName('Fixture');
  if (all.length > LIMITS.fixtures) throw new PatchError('tooManyFixtures', { file });
  const types = new Map(); // GDTF file -> its type's name and modes
  const fixtures = [];
  // A multipatch is a copy of its main fixture, which names its type and
  // mode: the main fixtures by uuid, and how many copies each has so far.
  const byUuid = new Map([...all].map((fixture) => [fixture.getAttribute('uuid'), fixture]));
  const copies = new Map();
  for (const fixture of all) {
    const main = byUuid.get(childText(fixture, 'Multipatch')) ?? null;
    const own = (name) => childText(fixture, name) || (main ? childText(main, name) : '');
    const gdtfFile = own('GDTFSpec');
    if (!types.has(gdtfFile)) types.set(gdtfFile, await readType(archive, gdtfFile, budget));
    let address = '';
    for (const child of fixture.children) {
      if (child.localName !== 'Addresses') continue;
      for (const candidate of child.children) {
        if ((candidate.getAttribute('break') ?? '0') === '0') { address = candidate.textContent.trim(); break; }
      }
    }
    const name = fixture.getAttribute('name') || (main?.getAttribute('name') ?? '');
    // FixtureIDNumeric, else CustomId, where the fixture has no FixtureID;
    // 0 is none in each, as exporters write where a fixture has no ID. A
    // copy without an ID of its own is its main fixture's, told apart.
    const idOf = (element) => ['FixtureID', 'FixtureIDNumeric', 'CustomId']
      .map((name) => childText(element, name)).find((id) => id !== '' && !/^0+$/.test(id)) ?? '';
    let id = idOf(fixture);
    if (!id && main && idOf(main)) {
      const seen = (copies.get(main) ?? 1) + 1;
      copies.set(main, seen);
      id = `${idOf(main)} (${seen})`;
    }
    const type = types.get(gdtfFile);
    const modeName = own('GDTFMode');
    const mode = type.modes.get(modeName);
    // The type as its GDTF file names it, with the mode, which sets the
    // channels: the file's own name (Maker@Type@revision) only where it
    // cannot be read.
    const typeName = type.name ? `${type.name}${modeName ? ` (${modeName})` : ''}` : gdtfFile.replace(/\.gdtf$/i, '');
    const record = {
      id,
      name,
      type: typeName || name,
      // Its name before types came from their GDTF, where a switch bank may be kept.
      ...(type.name && gdtfFile ? { formerType: gdtfFile.replace(/\.gdtf$/i, '') } : {}),
      address,
      channels: mode?.channels ?? 0,
      set: false,
    };
    if (mode?.listed) record.listedChannels = mode.listed;
    // 0 is MVR's "none".
    const unit = childText(fixture, 'UnitNumber');
    if (unit && unit !== '0') record.unit = unit;
    const position = positionOf(fixture);
    if (position) record.position = position;
    const x = xOf(fixture);
    if (x !== null) record.x = x;
    fixtures.push(record);
  }
  // Said once for the file, not as each fixture's duplicate of the others.
  const withoutId = fixtures.filter((record) => record.id === '').length;
  return withoutId ? { fixtures, notes: [{ code: 'noIds', count: withoutId }] } : { fixtures };
}

// Where a fixture hangs: its layer, and the groups and trusses it sits in,
// outermost first, by name.
function positionOf(fixture) {
  const names = [];
  for (let parent = fixture.parentElement; parent; parent = parent.parentElement) {
    if (['Layer', 'GroupObject', 'Truss'].includes(parent.localName) && parent.getAttribute('name')) {
      names.unshift(parent.getAttribute('name'));
    }
  }
  return names.join(' / ');
}

// Its place along its position's x, in millimetres: the offset of its
// Matrix ({u}{v}{w}{o}), null where it has none.
function xOf(fixture) {
  const offset = childText(fixture, 'Matrix').match(/\{([^}]*)\}\s*$/)?.[1].split(',')[0];
  const x = Number(offset);
  return offset !== undefined && offset.trim() !== '' && Number.isFinite(x) ? x : null;
}
