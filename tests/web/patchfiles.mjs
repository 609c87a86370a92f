// Patch files made from the public formats, for the rig's tests: zip
// archives, GDTF fixture types (DIN SPEC 15800), MVR scenes (DIN SPEC
// 15801), QLC+ workspaces and CSV. Nothing here comes from another program.
import { deflateRawSync } from 'node:zlib';

// Each entry's CRC-32 (the zip's polynomial), worked out here: node:zlib
// has one only from Node 20.15, and Debian 12's Node is 18.
const CRC_TABLE = Array.from({ length: 256 }, (_, byte) => {
  let crc = byte;
  for (let bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  return crc;
});
const crc32 = (bytes) =>
  (bytes.reduce((crc, byte) => CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8), 0xffffffff) ^ 0xffffffff) >>> 0;

const escapeXml = (text) => String(text).replace(/[<>&"]/g, (ch) => `&#${ch.charCodeAt(0)};`);

// A zip archive of [{ name, data, stored }], deflated unless stored.
export function zip(entries) {
  const locals = [];
  const directory = [];
  let offset = 0;
  for (const { name, data, stored = false } of entries) {
    const bytes = Buffer.from(data);
    const packed = stored ? bytes : deflateRawSync(bytes);
    const fileName = Buffer.from(name);
    const header = Buffer.alloc(30);
    header.writeUInt32LE(0x04034b50, 0);
    header.writeUInt16LE(20, 4);
    header.writeUInt16LE(0x0800, 6); // UTF-8 names
    header.writeUInt16LE(stored ? 0 : 8, 8);
    header.writeUInt32LE(crc32(bytes), 14);
    header.writeUInt32LE(packed.length, 18);
    header.writeUInt32LE(bytes.length, 22);
    header.writeUInt16LE(fileName.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    header.copy(central, 8, 6, 30); // flags to name length, as in the local header
    central.writeUInt32LE(offset, 42);
    locals.push(header, fileName, packed);
    directory.push(central, fileName);
    offset += header.length + fileName.length + packed.length;
  }
  const size = directory.reduce((sum, part) => sum + part.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(size, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, ...directory, end]);
}

// A GDTF file whose modes are { name: [offset, ...] }, each offset a
// channel's Offset attribute ('' for a virtual channel); a channel of a
// second DMX break is added to every mode, which must not count.
export function gdtfDescription(name, modes) {
  const mode = ([modeName, offsets]) => `
      <DMXMode Name="${escapeXml(modeName)}" Geometry="Body">
        <DMXChannels>${offsets.map((offset, i) => `
          <DMXChannel DMXBreak="1" Offset="${offset}" Highlight="None" Geometry="Body">
            <LogicalChannel Attribute="Dimmer${i}"/>
          </DMXChannel>`).join('')}
          <DMXChannel DMXBreak="2" Offset="40" Highlight="None" Geometry="Body"/>
        </DMXChannels>
      </DMXMode>`;
  return `<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<GDTF DataVersion="1.2">
  <FixtureType Name="${escapeXml(name)}" ShortName="${escapeXml(name)}" LongName="${escapeXml(name)}" Manufacturer="Testwerk" Description="" FixtureTypeID="00000000-0000-0000-0000-000000000001" RefFT="" Thumbnail="">
    <AttributeDefinitions/>
    <DMXModes>${Object.entries(modes).map(mode).join('')}
    </DMXModes>
  </FixtureType>
</GDTF>`;
}

export function gdtf(name, modes, padding = 0) {
  // Models and pictures make a real fixture type large; stored bytes stand in for them.
  const entries = [{ name: 'description.xml', data: gdtfDescription(name, modes) }];
  if (padding) entries.push({ name: 'models/3ds/body.3ds', data: Buffer.alloc(padding, 7), stored: true });
  return zip(entries);
}

// An MVR file's scene: fixtures [{ name, id, gdtfFile, mode, address, in,
// numericId, customId, unit, x, uuid, multipatch }] where "in" is 'layer' (default),
// 'group' or 'truss' (nested in those objects' child lists), and
// multipatch the uuid of the fixture this one copies.
export function mvrScene(fixtures) {
  let uuid = 0;
  const nextUuid = () => `00000000-0000-0000-0000-${String(++uuid).padStart(12, '0')}`;
  const fixture = (f) => `
          <Fixture name="${escapeXml(f.name)}" uuid="${f.uuid ?? nextUuid()}">
            <Matrix>{1,0,0}{0,1,0}{0,0,1}{${f.x ?? 0},0,0}</Matrix>
            <GDTFSpec>${escapeXml(f.gdtfFile)}</GDTFSpec>
            <GDTFMode>${escapeXml(f.mode)}</GDTFMode>
            <Addresses>${f.address === undefined ? '' : `
              <Address break="0">${f.address}</Address>`}
            </Addresses>
            <FixtureID>${escapeXml(f.id ?? '')}</FixtureID>
            <FixtureIDNumeric>${f.numericId ?? 0}</FixtureIDNumeric>
            <UnitNumber>${f.unit ?? 0}</UnitNumber>${f.customId === undefined ? '' : `
            <CustomId>${escapeXml(f.customId)}</CustomId>`}${f.multipatch ? `
            <Multipatch>${f.multipatch}</Multipatch>` : ''}
          </Fixture>`;
  const where = (place) => fixtures.filter((f) => (f.in ?? 'layer') === place).map(fixture).join('');
  return `<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<GeneralSceneDescription verMajor="1" verMinor="6" provider="dipswitch tests" providerVersion="1">
  <UserData/>
  <Scene>
    <AUXData/>
    <Layers>
      <Layer name="Stage" uuid="${nextUuid()}">
        <ChildList>${where('layer')}
          <GroupObject name="Front" uuid="${nextUuid()}">
            <ChildList>${where('group')}
              <Truss name="Truss 1" uuid="${nextUuid()}">
                <GDTFSpec>Truss.gdtf</GDTFSpec>
                <ChildList>${where('truss')}
                </ChildList>
              </Truss>
            </ChildList>
          </GroupObject>
        </ChildList>
      </Layer>
    </Layers>
  </Scene>
</GeneralSceneDescription>`;
}

// An MVR file: the scene of the fixtures (or none), types { file name: gdtf
// bytes } and extra entries as they are.
export function mvr(fixtures, types, { scene = true, extra = [] } = {}) {
  const entries = scene ? [{ name: 'GeneralSceneDescription.xml', data: mvrScene(fixtures) }] : [];
  for (const [gdtfFile, bytes] of Object.entries(types)) entries.push({ name: gdtfFile, data: bytes, stored: true });
  return zip([...entries, ...extra]);
}

// A QLC+ workspace of fixtures [{ id, name, manufacturer, model, mode,
// universe, address, channels }], universe and address from 0 as the file
// has them; with the namespace and doctype of newer files, or without.
export function qxw(fixtures, { namespace = true } = {}) {
  const fixture = (f) => `
  <Fixture>
   <Manufacturer>${escapeXml(f.manufacturer ?? 'Generic')}</Manufacturer>
   <Model>${escapeXml(f.model ?? 'Generic')}</Model>
   <Mode>${escapeXml(f.mode ?? '1 Channel')}</Mode>
   <ID>${f.id}</ID>
   <Name>${escapeXml(f.name)}</Name>
   <Universe>${f.universe}</Universe>
   <Address>${f.address}</Address>
   <Channels>${f.channels}</Channels>
  </Fixture>`;
  return `<?xml version="1.0" encoding="UTF-8"?>
${namespace ? '<!DOCTYPE Workspace>\n<Workspace xmlns="http://www.qlcplus.org/Workspace" CurrentWindow="FixtureManager">' : '<Workspace CurrentWindow="FixtureManager">'}
 <Creator>
  <Name>Q Light Controller Plus</Name>
  <Version>4.12.7</Version>
 </Creator>
 <Engine>
  <InputOutputMap>
   <Universe Name="Universe 1" ID="0"/>
  </InputOutputMap>${fixtures.map(fixture).join('')}
  <FixtureGroup ID="0"><Name>All</Name><Size X="2" Y="1"/><Head X="0" Y="0" Fixture="0">0</Head></FixtureGroup>
 </Engine>
 <VirtualConsole/>
</Workspace>
`;
}

// grandMA2's XML export of fixture layers: layers [{ name, fixtures: [{ name,
// fixtureId, channelId, type: [number, name], subs: [{ address, channels, x }] }] }],
// with the byte order mark and stylesheet instruction the console writes.
export function ma2(layers) {
  const sub = (s, i) => `
      <SubFixture index="${i}" react_to_grandmaster="true" color="ffffff">
        ${s.address === undefined ? '' : `<Patch><Address>${s.address}</Address></Patch>`}
        <AbsolutePosition><Location x="${s.x ?? 0}" y="0" z="5"/><Rotation x="0" y="0" z="0"/></AbsolutePosition>
        ${Array.from({ length: s.channels ?? 1 }, (_, c) => `<Channel index="${c}"/>`).join('')}
      </SubFixture>`;
  const fixture = (f, i) => `
    <Fixture index="${i}" name="${escapeXml(f.name)}"${f.fixtureId ? ` fixture_id="${f.fixtureId}"` : ''}${f.channelId ? ` channel_id="${f.channelId}"` : ''}>
      ${f.type ? `<FixtureType name="${escapeXml(`${f.type[0]} ${f.type[1]}`)}"><No>${f.type[0]}</No></FixtureType>` : ''}
      ${(f.subs ?? []).map(sub).join('')}
    </Fixture>`;
  return `\ufeff<?xml version="1.0" encoding="utf-8"?>
<?xml-stylesheet type="text/xsl" href="styles/layers@html@default.xsl"?>
<?xml-stylesheet type="text/xsl" href="styles/layers@executorsheet.xsl" alternate="yes"?>
<MA xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns="http://schemas.malighting.de/grandma2/xml/MA" xsi:schemaLocation="http://schemas.malighting.de/grandma2/xml/MA http://schemas.malighting.de/grandma2/xml/3.9.60/MA.xsd" major_vers="3" minor_vers="9" stream_vers="60">
  <Info datetime="2027-01-03T10:00:00" showfile="test show"/>${layers.map((layer, i) => `
  <Layer index="${i}" name="${escapeXml(layer.name)}">${layer.fixtures.map(fixture).join('')}
  </Layer>`).join('')}
</MA>
`;
}
