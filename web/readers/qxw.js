// The fixtures of a QLC+ workspace: Workspace/Engine/Fixture, whose universe
// and address count from 0 in the file.
import { LIMITS, PatchError, childText } from './error.js';

export function readWorkspace(document, file) {
  const fixtures = [];
  for (const fixture of document.getElementsByTagName('Fixture')) {
    if (fixture.parentElement?.localName !== 'Engine') continue;
    if (fixtures.length === LIMITS.fixtures) throw new PatchError('tooManyFixtures', { file });
    const name = childText(fixture, 'Name');
    const universe = childText(fixture, 'Universe');
    const address = childText(fixture, 'Address');
    const channels = childText(fixture, 'Channels');
    if (!/^\d{1,5}$/.test(universe) || !/^\d{1,3}$/.test(address) || !/^\d{0,4}$/.test(channels)) {
      throw new PatchError('badAddress', { file, fixture: name });
    }
    fixtures.push({
      id: childText(fixture, 'ID'),
      name,
      type: `${childText(fixture, 'Manufacturer')} ${childText(fixture, 'Model')}`.trim() || name,
      address: `${Number(universe) + 1}.${Number(address) + 1}`,
      channels: Number(channels),
      set: false,
    });
  }
  return { fixtures };
}
