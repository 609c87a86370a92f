// The share box: a link with its QR code, copied or handed to the device's
// share sheet. A link too large for one code goes as a sequence of codes
// (parts.js), shown one after another.
import { CODE_BYTES, qrModules, qrSvg } from './code.js';
import { handOnTexts } from './texts.js';
import { make } from '../rig/dom.js';
// A module's most CSS pixels: more only makes the code harder to frame.
const MOST_PX = 8;

// The code's side in CSS pixels for its modules within room CSS pixels: a
// whole number of device pixels a module, so that no edge blurs. A code of
// version 20 in the room a 320-px phone leaves has modules of 3 CSS pixels,
// which a phone's camera reads off a laptop at 100 %.
function codeSide(modules, room, scale = devicePixelRatio) {
  return (Math.max(1, Math.floor((Math.min(room, modules * MOST_PX) * scale) / modules)) * modules) / scale;
}

// The link shown in a modal box with its code, or its codes one after
// another, and handed to the device's share sheet where it has one, else
// copied. heading: the box's own, the rig's link's unless told; rigId:
// what names the rig in each code of a sequence.
export async function showShareBox(link, title, heading, rigId) {
  const texts = handOnTexts();
  const parts = new TextEncoder().encode(link).length > CODE_BYTES && await import('./parts.js');
  const codes = parts ? parts.splitLink(link, rigId, document.documentElement.lang) : [link];
  const drawn = new Map(); // a code's modules, made when first shown
  const modulesOf = async (n) => drawn.get(n) ?? drawn.set(n, await qrModules(codes[n])).get(n);
  const field = make('input', { id: 'ShareLink', readOnly: true, value: link });
  field.setAttribute('aria-labelledby', 'ShareTitle');
  const status = make('p', { id: 'ShareStatus' });
  status.setAttribute('role', 'status');
  const copy = make('button', { type: 'button', id: 'ShareCopy', textContent: texts.copy });
  const close = make('button', { value: 'close', textContent: texts.close, autofocus: true });
  const frame = make('button', { type: 'button', id: 'ShareFrame', className: 'code', title: texts.fullScreen });
  const side = make('div', { className: 'side' }, make('h2', { id: 'ShareTitle', textContent: heading ?? texts.shareTitle }));
  side.append(field, status, make('div', { className: 'actions' }, copy, close));
  const box = make('dialog', { id: 'ShareBox' }, make('form', { method: 'dialog' }, frame, side));
  box.setAttribute('aria-labelledby', 'ShareTitle');
  document.body.append(box);

  // The code as large as the screen leaves it room, beside the rest where
  // the screen is wide, above it where it is tall; the whole screen's once
  // tapped.
  const fit = () => {
    const code = frame.firstElementChild;
    if (!code) return;
    const wide = matchMedia('(min-aspect-ratio: 5/4)').matches;
    const style = getComputedStyle(box);
    const edges = (...sides) => sides.reduce((sum, name) => sum + parseFloat(style[name]), 0);
    const rest = side.getBoundingClientRect();
    const gap = 8; // the form's, between the code and the rest
    // The screen less the page's scroll bars, where they take room.
    const { clientWidth: width, clientHeight: height } = document.documentElement;
    const room = box.classList.contains('full') ? Math.min(width, height)
      : Math.min(width - edges('borderLeftWidth', 'borderRightWidth', 'paddingLeft', 'paddingRight') - (wide ? rest.width + gap : 0),
        height - edges('borderTopWidth', 'borderBottomWidth', 'paddingTop', 'paddingBottom') - (wide ? 0 : rest.height + gap));
    const size = `${codeSide(Number(code.dataset.modules), room)}px`;
    code.setAttribute('width', size);
    code.setAttribute('height', size);
  };
  let sequence = null;
  let latest = 0; // a code made late does not replace the one asked for since
  const show = async (n) => {
    const turn = ++latest;
    const modules = await modulesOf(n);
    if (turn !== latest) return;
    const code = qrSvg(modules);
    code.dataset.modules = modules.length;
    code.id = 'ShareCode';
    code.setAttribute('role', 'img');
    code.setAttribute('aria-label', sequence ? `QR: ${title}, ${sequence.label(n)}` : `QR: ${title}`);
    frame.replaceChildren(code);
    fit();
  };
  frame.addEventListener('click', () => {
    box.classList.toggle('full');
    fit();
  });
  if (parts) {
    sequence = parts.sequenceControls(codes.length, show);
    side.firstElementChild.after(...sequence.elements);
    await sequence.first();
  } else {
    await show(0);
  }

  // The screen kept awake while codes are shown, where the browser allows.
  let awake = null;
  const wake = async () => {
    if (document.visibilityState === 'visible' && box.isConnected) awake = await navigator.wakeLock?.request('screen').catch(() => null);
  };
  wake();
  addEventListener('resize', fit);
  document.addEventListener('visibilitychange', wake);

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
  box.addEventListener('close', () => {
    sequence?.stop();
    removeEventListener('resize', fit);
    document.removeEventListener('visibilitychange', wake);
    awake?.release().catch(() => {});
    box.remove();
  }, { once: true });
  box.showModal();
  fit();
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
