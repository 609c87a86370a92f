// The rig kept on the device, in IndexedDB: the rig itself, each tick as a
// record of its own (so two tabs that tick different fixtures never write
// over each other), each fixture type's switch bank, kept across rigs, and
// the log of the rig's changes made here or learned from the crew's phones
// (each under the rig's ID and the fixture's key), and the language chosen
// in the rig. Every write waits until the browser says it is on disk.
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

export async function openRigStore() {
  // Version 2 added the log; a store kept from version 1 stays as it was.
  const request = indexedDB.open(DATABASE, 2);
  request.onupgradeneeded = () => {
    const db = request.result;
    for (const name of ['rig', 'ticks', 'banks', 'log']) if (!db.objectStoreNames.contains(name)) db.createObjectStore(name);
  };
  const db = await done(request);

  return {
    // { rig: { serial, id, name, fixtures }, ticks: Set of indexes, banks:
    // Map type -> flags, log: Map fixture key -> { set, time }, language:
    // 'en', 'de', 'fr' or null }
    async load() {
      const transaction = db.transaction(['rig', 'ticks', 'banks', 'log']);
      const rig = await done(transaction.objectStore('rig').get('current'));
      const language = await done(transaction.objectStore('rig').get('language'));
      const tickKeys = await done(transaction.objectStore('ticks').getAllKeys());
      const bankKeys = await done(transaction.objectStore('banks').getAllKeys());
      const bankFlags = await done(transaction.objectStore('banks').getAll());
      const logKeys = await done(transaction.objectStore('log').getAllKeys());
      const logEntries = await done(transaction.objectStore('log').getAll());
      return {
        rig: rig ?? null,
        ticks: new Set(tickKeys.filter(([serial]) => serial === rig?.serial).map(([, index]) => index)),
        banks: new Map(bankKeys.map((type, i) => [type, bankFlags[i]])),
        log: new Map(logKeys.flatMap(([id, key], i) => (id === rig?.id ? [[key, logEntries[i]]] : []))),
        language: language ?? null,
      };
    },
    // The rig and its ticks (and switch banks, where they come with it)
    // replace the one kept, in one transaction: the old rig stays whole
    // until the new one is written whole.
    replace(rig, ticks, banks = new Map(), log = new Map()) {
      // From the first rig on, the store is worth keeping through storage
      // pressure: asked for where the browser has it (some ask the user).
      navigator.storage?.persist?.().catch(() => {});
      const transaction = db.transaction(['rig', 'ticks', 'banks', 'log'], 'readwrite', STRICT);
      transaction.objectStore('rig').put(rig, 'current');
      for (const [type, flags] of banks) transaction.objectStore('banks').put(flags, type);
      const store = transaction.objectStore('ticks');
      store.clear();
      for (const index of ticks) store.put(true, [rig.serial, index]);
      const changes = transaction.objectStore('log');
      changes.clear();
      for (const [key, entry] of log) changes.put(entry, [rig.id, key]);
      return committed(transaction);
    },
    // The rig changed in place (fixtures added, a channel count given): its ticks stay.
    save(rig) {
      const transaction = db.transaction('rig', 'readwrite', STRICT);
      transaction.objectStore('rig').put(rig, 'current');
      return committed(transaction);
    },
    // Ticks set or taken off, and the log's entries they make or learned,
    // in one write: [{ index, set }], [[key, entry]].
    tick(rig, changes, learned) {
      const transaction = db.transaction(['ticks', 'log'], 'readwrite', STRICT);
      const store = transaction.objectStore('ticks');
      for (const { index, set } of changes) {
        if (set) store.put(true, [rig.serial, index]);
        else store.delete([rig.serial, index]);
      }
      for (const [key, entry] of learned) transaction.objectStore('log').put(entry, [rig.id, key]);
      return committed(transaction);
    },
    // Kept beside the rig, not with it: a new rig keeps the language.
    keepLanguage(language) {
      const transaction = db.transaction('rig', 'readwrite', STRICT);
      transaction.objectStore('rig').put(language, 'language');
      return committed(transaction);
    },
    setBank(type, flags) {
      const transaction = db.transaction('banks', 'readwrite', STRICT);
      transaction.objectStore('banks').put(flags, type);
      return committed(transaction);
    },
  };
}
