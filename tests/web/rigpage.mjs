// The rig's page as its tests drive it: opening the rig, patches pasted or
// chosen as files, the message box, and the rig read back as shown.
import { openSite } from './site.mjs';

// The switches ON for an address on ten switches, as the rig lists them.
export const switches = (value) => [...Array(10).keys()].filter((bit) => value & (1 << bit)).map((bit) => `S${bit + 1}`).join(' ');
// A row of the rig as the table shows it.
export const row = (id, name, universe, address, channels, { on = switches(address), set = false } = {}) =>
  [id, name, universe, address, `${channels} (${address}–${address + channels - 1})`, on, set];

// One view in place of the other, the change over ended: the other hidden,
// the rig scrolled to its top. A tap sooner may land where the view is
// about to scroll from.
export const rigShown = () => {
  const view = document.getElementById('Rig');
  return !!view && !view.hidden && document.querySelector('main:not(#Rig)').hidden;
};
export const calculatorShown = () => !document.querySelector('main:not(#Rig)').hidden
  && (document.getElementById('Rig')?.hidden ?? true);

// A phone (320 px; WebKitGTK's driver 360) and a laptop's width, as a day
// with the rig is tested at: [width, height].
export const RIG_SIZES = (engine) => [[engine === 'webkit' ? 360 : 320, 740], [1280, 800]];
// The site in the engine at that size, in English, the rig open.
export async function openRigSite(engine, width, height) {
  const site = await openSite(engine, { width, height });
  await site.page.tap('#Button2');
  await openRig(site.page);
  return site;
}

export async function openRig(page) {
  await page.tap('#RigButton');
  await page.waitFor(rigShown);
}

// Waits until reading a patch has ended: in a message, a question, or what
// the rig announces.
export const settled = (page) => page.waitFor(() => document.getElementById('MessageBox').open
  || !!document.querySelector('dialog.ask[open]') || document.getElementById('RigAnnouncer').textContent !== '');

// Rows pasted and read; where the rig on the device has ticks, the question
// whether to replace it answered (yes unless told).
export async function paste(page, text, { replace = true } = {}) {
  await page.evaluate((text) => {
    document.getElementById('RigAnnouncer').textContent = '';
    document.getElementById('PatchText').value = text;
  }, text);
  await tapTool(page, '#ReadPatch');
  await settled(page);
  if (await page.evaluate(() => !!document.querySelector('dialog.ask[open]'))) {
    await page.tap(`dialog.ask button[value=${replace ? 'yes' : 'no'}]`);
    await page.waitFor(() => !document.querySelector('dialog.ask'));
    if (replace) await settled(page);
  }
}

// A file chosen in the file input, as the file picker hands it over.
export async function openFile(page, name, bytes) {
  await page.evaluate((name, base64) => {
    document.getElementById('RigAnnouncer').textContent = '';
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0))], name));
    const input = document.getElementById('PatchFile');
    input.files = transfer.files;
    input.dispatchEvent(new Event('change'));
  }, name, Buffer.from(bytes).toString('base64'));
  await settled(page);
}

// The message shown, closed with its OK button; null where there is none.
export async function takeMessage(page) {
  const text = await page.evaluate(() => (document.getElementById('MessageBox').open
    ? document.getElementById('MessageText').textContent : null));
  if (text !== null) {
    await page.tap('#MessageBox button');
    await page.waitFor(() => !document.getElementById('MessageBox').open);
  }
  return text;
}

// The columns shown: the position's only where the patch gives positions.
export const readRig = (page) => page.evaluate(() => [...document.querySelectorAll('#RigTable tbody tr')].map((tr) => {
  const shown = [...tr.cells].filter((cell) => !cell.hidden);
  const cells = shown.map((cell) => cell.textContent);
  return [cells[0], shown[1].firstElementChild.textContent, Number(cells[2]), Number(cells[3]), cells[4], cells[5],
    shown[6].querySelector('input').checked, ...cells.slice(7)];
}));
export const readProblems = (page) => page.evaluate(() => [...document.querySelectorAll('#Problems li')].map((item) => item.textContent));
export const announced = (page) => page.evaluate(() => document.getElementById('RigAnnouncer').textContent);

// A type's switch bank set as the technician sets it: a preset where one
// fits, else each setting.
export async function setBank(page, type, { nine = false, lessOne = false, down = false, first, last, reversed = false, step = 1 }) {
  await page.evaluate((type, settings) => {
    const set = [...document.querySelectorAll('#BankList fieldset')].find((field) => field.querySelector('legend').textContent === type);
    const [less, onDown, backwards] = set.querySelectorAll('input[type=checkbox]');
    const [from, to, steps] = set.querySelectorAll('input[type=number]');
    from.value = settings.first ?? 1;
    to.value = settings.last ?? (settings.nine ? 9 : 10);
    steps.value = settings.step;
    less.checked = settings.lessOne;
    onDown.checked = settings.down;
    backwards.checked = settings.reversed;
    set.dataset.changed = '';
    to.dispatchEvent(new Event('change'));
  }, type, { nine, lessOne, down, first, last, reversed, step });
  // Kept on the device, then shown: the type's settings drawn anew.
  await page.waitFor((type) => {
    const set = [...document.querySelectorAll('#BankList fieldset')].find((field) => field.querySelector('legend').textContent === type);
    return set && !('changed' in set.dataset);
  }, type);
}

// The list's order chosen: 'address' or 'position'.
export async function chooseOrder(page, order) {
  await page.evaluate((order) => {
    const select = document.getElementById('RigOrder');
    select.value = order;
    select.dispatchEvent(new Event('change'));
  }, order);
  await page.waitFor((order) => document.getElementById('RigTable').dataset.order === order, order);
}

// A control of the folded tools (reading a patch, handing the rig on),
// tapped as a user does: the tools unfolded first where they are folded.
export async function tapTool(page, selector) {
  const folded = await page.evaluate((selector) => document.querySelector(selector).closest('.tools')?.hidden ?? false, selector);
  if (folded) {
    const fold = await page.evaluate((selector) => `#${document.querySelector(`[aria-controls="${document.querySelector(selector).closest('.tools').id}"]`).id}`, selector);
    await page.tap(fold);
    await page.waitFor((selector) => !document.querySelector(selector).closest('.tools').hidden, selector);
  }
  await page.tap(selector);
}

// Downloads caught as the page makes them, instead of saved: the page's
// policy lets it fetch none but its own files, a download's blob neither.
export const catchDownloads = (page) => page.evaluate(() => {
  window.downloads = [];
  const blobs = new Map();
  const make = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = make(blob);
    blobs.set(url, blob);
    return url;
  };
  HTMLAnchorElement.prototype.click = function save() {
    // Its bytes as they are, a byte order mark kept.
    window.downloads.push(blobs.get(this.href).arrayBuffer()
      .then((bytes) => ({ name: this.download, text: new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes) })));
  };
});
// The nth download: { name, text }.
export async function takeDownload(page, n = 0) {
  await page.waitFor((n) => window.downloads.length > n, n);
  return page.evaluate((n) => window.downloads[n], n);
}

// The link a share box shows (the rig's, or its ticks'), the box closed again.
export async function sharedLink(page, button = '#RigShare') {
  await tapTool(page, button);
  await page.waitFor(() => (document.getElementById('ShareBox')?.open && document.getElementById('ShareStatus').textContent)
    || document.getElementById('MessageBox').open);
  if (await page.evaluate(() => document.getElementById('MessageBox').open)) throw new Error(await takeMessage(page));
  const link = await page.evaluate(() => document.getElementById('ShareLink').value);
  await page.evaluate(() => document.querySelector('#ShareBox button[value=close]').click());
  await page.waitFor(() => !document.getElementById('ShareBox'));
  return link;
}
