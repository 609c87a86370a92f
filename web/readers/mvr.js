// The fixtures of an MVR file (My Virtual Rig, DIN SPEC 15801): the scene's
// every Fixture, wherever it is nested, with its channel count from the
// mode of its GDTF file (DIN SPEC 15800) in the same archive.
import { openZip } from './zip.js';
import { LIMITS, PatchError, childText, readXml } from './error.js';

const SCENE = 'GeneralSceneDescription.xml';
const fromUtf8 = new TextDecoder();

// The channel count of each mode of a GDTF file: the highest offset of the
// mode's first DMX break. None where the file cannot be read.
async function modeChannels(archive, gdtfFile, budget) {
  const name = [gdtfFile, `${gdtfFile}.gdtf`].find((candidate) => archive.has(candidate));
  if (!name) return new Map();
  const gdtf = await openZip(await archive.read(name), name, budget);
  if (!gdtf.has('description.xml')) return new Map();
  const description = readXml(fromUtf8.decode(await gdtf.read('description.xml')), `${name}/description.xml`);
  const modes = new Map();
  for (const mode of description.getElementsByTagName('DMXMode')) {
    let count = 0;
    for (const channel of mode.getElementsByTagName('DMXChannel')) {
      const dmxBreak = channel.getAttribute('DMXBreak') ?? '1';
      if (dmxBreak !== '1') continue;
      for (const offset of (channel.getAttribute('Offset') ?? '').split(',')) {
        if (/^\s*\d+\s*$/.test(offset)) count = Math.max(count, Number(offset));
      }
    }
    modes.set(mode.getAttribute('Name'), count);
  }
  return modes;
}

export async function readMvr(blob, file) {
  const budget = { left: LIMITS.inflatedBytes };
  const archive = await openZip(blob, file, budget);
  if (!archive.has(SCENE)) throw new PatchError('noScene', { file });
  const scene = readXml(fromUtf8.decode(await archive.read(SCENE)), SCENE);
  const all = scene.getElementsByTagName('Fixture');
  if (all.length > LIMITS.fixtures) throw new PatchError('tooManyFixtures', { file });
  const types = new Map(); // GDTF file -> its modes' channel counts
  const fixtures = [];
  for (const fixture of all) {
    const gdtfFile = childText(fixture, 'GDTFSpec');
    if (!types.has(gdtfFile)) types.set(gdtfFile, gdtfFile ? await modeChannels(archive, gdtfFile, budget) : new Map());
    let address = '';
    for (const child of fixture.children) {
      if (child.localName !== 'Addresses') continue;
      for (const candidate of child.children) {
        if ((candidate.getAttribute('break') ?? '0') === '0') { address = candidate.textContent.trim(); break; }
      }
    }
    const name = fixture.getAttribute('name') ?? '';
    const record = {
      id: childText(fixture, 'FixtureID'),
      name,
      type: gdtfFile.replace(/\.gdtf$/i, '') || name,
      address,
      channels: types.get(gdtfFile).get(childText(fixture, 'GDTFMode')) ?? 0,
      set: false,
    };
    const position = positionOf(fixture);
    if (position) record.position = position;
    const x = xOf(fixture);
    if (x !== null) record.x = x;
    fixtures.push(record);
  }
  return { fixtures };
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
