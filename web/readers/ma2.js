// The fixtures of grandMA2's XML export of its fixture layers: MA/Layer/
// Fixture, each with its type and the SubFixtures that carry its patch.
//   readMa2(document, file) -> { fixtures: [...] }
// The console lists one Channel per channel of an instance, its virtual
// dimmer among them, so their count is no DMX footprint: it is offered as
// the type's count for the technician to confirm, never taken as it is.
import { LIMITS, PatchError, childText } from './error.js';

const child = (element, name) => [...element.children].find((each) => each.localName === name) ?? null;
const children = (element, name) => [...element.children].filter((each) => each.localName === name);

export function readMa2(document, file) {
  const root = document.documentElement;
  if (root.localName !== 'MA') throw new PatchError('notPatch', { file }); // its namespace, patch.js has seen
  const fixtures = [];
  for (const layer of children(root, 'Layer')) {
    for (const fixture of children(layer, 'Fixture')) {
      if (fixtures.length === LIMITS.fixtures) throw new PatchError('tooManyFixtures', { file });
      const name = fixture.getAttribute('name') ?? '';
      const where = { file, fixture: name };
      // Fixture and channel IDs are two ranges: fixture 1 is not channel 1.
      const fixtureId = fixture.getAttribute('fixture_id') ?? '';
      const channelId = fixture.getAttribute('channel_id') ?? '';
      if (!/^\d*$/.test(fixtureId) || !/^\d*$/.test(channelId)) throw new PatchError('badId', where);
      const type = child(fixture, 'FixtureType');
      if (!type) throw new PatchError('noType', where);
      // "3 Mac 250+ Mode 2": the show's number for the type, then its name.
      const number = childText(type, 'No');
      const full = type.getAttribute('name') ?? '';
      const typeName = (/^\d+$/.test(number) && full.startsWith(`${number} `) ? full.slice(number.length + 1) : full) || name;
      // The fixture's address is its first patched instance's, as the
      // console's patch shows a fixture of several.
      let address = '';
      let channels = 0;
      let x = null;
      for (const sub of children(fixture, 'SubFixture')) {
        channels += children(sub, 'Channel').length;
        const patched = childText(child(sub, 'Patch') ?? sub, 'Address');
        if (patched !== '' && !/^\d{1,8}$/.test(patched)) throw new PatchError('badAddress', where);
        if (address === '' && Number(patched) > 0) address = patched;
        const location = child(child(sub, 'AbsolutePosition') ?? sub, 'Location');
        const along = Number(location?.getAttribute('x'));
        if (x === null && location?.hasAttribute('x') && Number.isFinite(along)) x = along;
      }
      const record = {
        id: fixtureId || (channelId && `Ch ${channelId}`),
        name,
        type: typeName,
        address,
        // One channel listed is one channel: the console adds no virtual
        // dimmer to a fixture of a single channel.
        channels: channels === 1 ? 1 : 0,
        listedChannels: channels,
        set: false,
      };
      const position = layer.getAttribute('name') ?? '';
      if (position) record.position = position;
      if (x !== null) record.x = x;
      fixtures.push(record);
    }
  }
  return { fixtures };
}
