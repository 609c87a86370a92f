// The rig kept on the device, in IndexedDB: the rig itself, each tick as a
// record of its own (so two tabs that tick different fixtures never write
// over each other), and each fixture type's switch bank, kept across rigs.
// Every write waits until the browser says it is on disk.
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
  const request = indexedDB.open(DATABASE, 1);
  request.onupgradeneeded = () => {
    const db = request.result;
    db.createObjectStore('rig');
    db.createObjectStore('ticks');
    db.createObjectStore('banks');
  };
  const db = await done(request);

  return {
    // { rig: { serial, name, fixtures }, ticks: Set of indexes, banks: Map type -> flags }
    async load() {
      const transaction = db.transaction(['rig', 'ticks', 'banks']);
      const rig = await done(transaction.objectStore('rig').get('current'));
      const tickKeys = await done(transaction.objectStore('ticks').getAllKeys());
      const bankKeys = await done(transaction.objectStore('banks').getAllKeys());
      const bankFlags = await done(transaction.objectStore('banks').getAll());
      return {
        rig: rig ?? null,
        ticks: new Set(tickKeys.filter(([serial]) => serial === rig?.serial).map(([, index]) => index)),
        banks: new Map(bankKeys.map((type, i) => [type, bankFlags[i]])),
      };
    },
    // The rig and its ticks (and switch banks, where they come with it)
    // replace the one kept, in one transaction: the old rig stays whole
    // until the new one is written whole.
    replace(rig, ticks, banks = new Map()) {
      // From the first rig on, the store is worth keeping through storage
      // pressure: asked for where the browser has it (some ask the user).
      navigator.storage?.persist?.().catch(() => {});
      const transaction = db.transaction(['rig', 'ticks', 'banks'], 'readwrite', STRICT);
      transaction.objectStore('rig').put(rig, 'current');
      for (const [type, flags] of banks) transaction.objectStore('banks').put(flags, type);
      const store = transaction.objectStore('ticks');
      store.clear();
      for (const index of ticks) store.put(true, [rig.serial, index]);
      return committed(transaction);
    },
    // The rig changed in place (fixtures added, a channel count given): its ticks stay.
    save(rig) {
      const transaction = db.transaction('rig', 'readwrite', STRICT);
      transaction.objectStore('rig').put(rig, 'current');
      return committed(transaction);
    },
    tick(serial, index, set) {
      const transaction = db.transaction('ticks', 'readwrite', STRICT);
      const store = transaction.objectStore('ticks');
      if (set) store.put(true, [serial, index]);
      else store.delete([serial, index]);
      return committed(transaction);
    },
    setBank(type, flags) {
      const transaction = db.transaction('banks', 'readwrite', STRICT);
      transaction.objectStore('banks').put(flags, type);
      return committed(transaction);
    },
  };
}
