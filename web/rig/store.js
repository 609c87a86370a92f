// The rig kept on the device, in IndexedDB: the rig itself, the crew's log
// of its changes (merge.js), each change a record of its own (so two tabs
// that tick different fixtures never write over each other), each fixture
// type's switch bank as this device last set it, kept across rigs, and the
// language chosen in the rig. Every write waits until the browser says it
// is on disk.
const DATABASE = 'dipswitch-rig';
const STRICT = { durability: 'strict' };

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
const committed = (transaction) => new Promise((resolve, reject) => {
  transaction.oncomplete = resolve;
  transaction.onabort = transaction.onerror = () => reject(transaction.error);
});

// blocked(): another tab holds the store in the layout before (a page not
// yet reloaded) and does not give way; the store opens once it is closed.
export async function openRigStore(blocked) {
  // Version 2 added a log under the rig's ID and the fixture's place;
  // version 3 the crew's log, by what each change is for, which the
  // first load fills from the stores before.
  const request = indexedDB.open(DATABASE, 3);
  request.onupgradeneeded = () => {
    const db = request.result;
    for (const name of ['rig', 'ticks', 'banks', 'log', 'crew']) if (!db.objectStoreNames.contains(name)) db.createObjectStore(name);
  };
  request.onblocked = blocked;
  const db = await done(request);
  // A later page asks for the store: this one gives way, and is reloaded.
  db.onversionchange = () => {
    db.close();
    location.reload();
  };

  return {
    // { rig: { serial, id, name, fixtures }, log: Map key -> change,
    //   banks: Map type -> flags, language: 'en', 'de', 'fr' or null,
    //   before: { ticks: Set of indexes, log: Map old key -> { set, time } }
    //   where the stores before hold a rig's ticks and the crew's log none }
    async load() {
      const transaction = db.transaction(['rig', 'ticks', 'banks', 'log', 'crew']);
      const get = (name, key) => done(transaction.objectStore(name).get(key));
      const all = async (name) => {
        const keys = await done(transaction.objectStore(name).getAllKeys());
        const values = await done(transaction.objectStore(name).getAll());
        return keys.map((key, i) => [key, values[i]]);
      };
      // One request after another, not all at once: read at once, the rig
      // opened so soon after its view was made that Orca in Firefox had not
      // taken the view in, and said nothing of the focus (one walk in two).
      const rig = await get('rig', 'current');
      const language = await get('rig', 'language');
      const crew = await all('crew');
      const banks = await all('banks');
      const ticks = await all('ticks');
      const log = await all('log');
      return {
        rig: rig ?? null,
        log: new Map(crew),
        banks: new Map(banks),
        language: language ?? null,
        before: crew.length === 0 && rig && (ticks.length || log.length || !rig.id) ? {
          ticks: new Set(ticks.filter(([[serial]]) => serial === rig.serial).map(([[, index]]) => index)),
          log: new Map(log.flatMap(([[id, key], entry]) => (id === rig.id ? [[key, entry]] : []))),
        } : null,
      };
    },
    // The rig and its log replace the ones kept, with the switch banks that
    // come with it, in one transaction: the old rig stays whole until the
    // new one is written whole.
    replace(rig, log, banks = new Map()) {
      // From the first rig on, the store is worth keeping through storage
      // pressure: asked for where the browser has it (some ask the user).
      navigator.storage?.persist?.().catch(() => {});
      const transaction = db.transaction(['rig', 'ticks', 'banks', 'log', 'crew'], 'readwrite', STRICT);
      transaction.objectStore('rig').put(rig, 'current');
      for (const [type, flags] of banks) transaction.objectStore('banks').put(flags, type);
      for (const name of ['ticks', 'log', 'crew']) transaction.objectStore(name).clear();
      for (const [key, entry] of log) transaction.objectStore('crew').put(entry, key);
      return committed(transaction);
    },
    // The rig changed in place (fixtures added, renamed): its log stays.
    save(rig) {
      const transaction = db.transaction('rig', 'readwrite', STRICT);
      transaction.objectStore('rig').put(rig, 'current');
      return committed(transaction);
    },
    // Changes made or learned ([key, change]), with the rig where they
    // change it and the banks this device sets, in one write.
    record(changes, { rig, banks = [] } = {}) {
      // Only the stores written: a tick never waits on a write of the rig.
      const transaction = db.transaction(['crew', ...(rig ? ['rig'] : []), ...(banks.length ? ['banks'] : [])], 'readwrite', STRICT);
      for (const [key, entry] of changes) transaction.objectStore('crew').put(entry, key);
      if (rig) transaction.objectStore('rig').put(rig, 'current');
      for (const [type, flags] of banks) transaction.objectStore('banks').put(flags, type);
      return committed(transaction);
    },
    // Kept beside the rig, not with it: a new rig keeps the language.
    keepLanguage(language) {
      const transaction = db.transaction('rig', 'readwrite', STRICT);
      transaction.objectStore('rig').put(language, 'language');
      return committed(transaction);
    },
  };
}
