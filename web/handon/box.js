// The share box: a link with its QR code, copied or handed to the device's
// share sheet.
import { qrModules, qrSvg } from './code.js';
import { handOnTexts } from './texts.js';

// The link shown in a modal box, with its QR code (or why there is none),
// and handed to the device's share sheet where it has one, else copied.
// downloadCsv: what the box offers instead when the rig is too large (none
// for ticks, which only a link carries).
// heading: the box's own, the rig's link's unless told.
export async function showShareBox(link, title, downloadCsv, downloadLabel, heading) {
  const texts = handOnTexts();
  const modules = await qrModules(link);
  const field = Object.assign(document.createElement('input'), { id: 'ShareLink', readOnly: true, value: link });
  field.setAttribute('aria-labelledby', 'ShareTitle');
  const status = Object.assign(document.createElement('p'), { id: 'ShareStatus' });
  status.setAttribute('role', 'status');
  const copy = Object.assign(document.createElement('button'), { type: 'button', id: 'ShareCopy', textContent: texts.copy });
  const close = Object.assign(document.createElement('button'), { value: 'close', textContent: texts.close, autofocus: true });
  const code = modules ? qrSvg(modules) : Object.assign(document.createElement('p'), { textContent: downloadCsv ? texts.tooLarge : texts.ticksTooLarge });
  code.id = 'ShareCode';
  if (modules) code.setAttribute('role', 'img');
  if (modules) code.setAttribute('aria-label', `QR: ${title}`);
  const form = Object.assign(document.createElement('form'), { method: 'dialog' });
  form.append(Object.assign(document.createElement('h2'), { id: 'ShareTitle', textContent: heading ?? texts.shareTitle }), code);
  if (!modules && downloadCsv) {
    const csv = Object.assign(document.createElement('button'), { type: 'button', textContent: downloadLabel });
    csv.addEventListener('click', downloadCsv);
    form.append(csv);
  }
  form.append(field, status, copy, close);
  const box = Object.assign(document.createElement('dialog'), { id: 'ShareBox' });
  box.setAttribute('aria-labelledby', 'ShareTitle');
  box.append(form);
  document.body.append(box);
  const copyLink = async () => {
    try {
      await navigator.clipboard.writeText(link);
      status.textContent = texts.copied;
    } catch {
      field.select();
      status.textContent = texts.copyByHand;
    }
  };
  copy.addEventListener('click', copyLink);
  box.addEventListener('close', () => box.remove(), { once: true });
  box.showModal();
  if (navigator.share) {
    try {
      await navigator.share({ title, url: link });
    } catch (error) {
      // Closed by the user: the box still shows the link. Refused: copied instead.
      if (error.name !== 'AbortError') await copyLink();
    }
  } else {
    await copyLink();
  }
  return box;
}
