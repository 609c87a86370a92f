// "Scan a code": the camera's picture read for the page's codes, as a phone
// shows them (a rig's link, a ticks link, a code of a sequence), without
// leaving the page or the installed app. The browser's BarcodeDetector
// where it reads QR codes, else ZXing-C++'s reader compiled to
// WebAssembly, fetched the first time and kept offline from then on.
//   openScanner(take) -> the box; take(hash, scanner) handles a code read
//   readCode(image) -> the text of the QR code in an ImageData, or null
import { make } from '../rig/dom.js';

const TEXTS = {
  en: {
    title: 'Scan a code',
    hint: 'Hold the other device’s code in the camera’s view. For a sequence, let its codes go by.',
    starting: 'Starting the camera…',
    notSecure: 'The camera works only on a page opened over HTTPS: open the link instead, or read the patch file.',
    denied: 'The camera is not allowed for this page: allow it in the browser’s settings for this site, or open the link instead, or read the patch file.',
    noCamera: 'This device has no camera the page can use: open the link instead, or read the patch file.',
    notOurs: 'This code is not a link of this page.',
    close: 'Close',
  },
  de: {
    title: 'Code scannen',
    hint: 'Den Code des anderen Geräts vor die Kamera halten. Bei einer Folge die Codes durchlaufen lassen.',
    starting: 'Die Kamera startet …',
    notSecure: 'Die Kamera geht nur auf einer über HTTPS geöffneten Seite: stattdessen den Link öffnen oder die Patch-Datei lesen.',
    denied: 'Die Kamera ist für diese Seite nicht erlaubt: in den Einstellungen des Browsers für diese Website erlauben, oder stattdessen den Link öffnen oder die Patch-Datei lesen.',
    noCamera: 'Dieses Gerät hat keine Kamera, die die Seite nutzen kann: stattdessen den Link öffnen oder die Patch-Datei lesen.',
    notOurs: 'Dieser Code ist kein Link dieser Seite.',
    close: 'Schließen',
  },
  fr: {
    title: 'Scanner un code',
    hint: 'Présentez le code de l’autre appareil à la caméra. Pour une suite, laissez défiler ses codes.',
    starting: 'La caméra démarre…',
    notSecure: 'La caméra ne fonctionne que sur une page ouverte en HTTPS : ouvrez plutôt le lien, ou lisez le fichier de patch.',
    denied: 'La caméra n’est pas autorisée pour cette page : autorisez-la dans les réglages du navigateur pour ce site, ou ouvrez plutôt le lien, ou lisez le fichier de patch.',
    noCamera: 'Cet appareil n’a pas de caméra que la page puisse utiliser : ouvrez plutôt le lien, ou lisez le fichier de patch.',
    notOurs: 'Ce code n’est pas un lien de cette page.',
    close: 'Fermer',
  },
};

// ZXing's reader, its module from this page's own folder (never its CDN).
let zxing = null;
async function decoder() {
  zxing ??= import('./zxing/reader/index.js').then((reader) => {
    reader.prepareZXingModule({
      overrides: { locateFile: (path, prefix) => (path.endsWith('.wasm') ? new URL(`zxing/reader/${path}`, import.meta.url).href : prefix + path) },
    });
    return reader;
  });
  return zxing;
}
export async function readCode(image) {
  const { readBarcodes } = await decoder();
  const [found] = await readBarcodes(image, { formats: ['QRCode'], tryHarder: true, maxNumberOfSymbols: 1 });
  return found?.isValid ? found.text : null;
}

// A frame's code, by the browser's own detector where it reads QR codes.
async function frameReader(video) {
  if ('BarcodeDetector' in window && (await BarcodeDetector.getSupportedFormats().catch(() => [])).includes('qr_code')) {
    const detector = new BarcodeDetector({ formats: ['qr_code'] });
    return async () => (await detector.detect(video))[0]?.rawValue ?? null;
  }
  const canvas = make('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  return () => {
    canvas.width = video.videoWidth;
    canvas.height = video.videoHeight;
    context.drawImage(video, 0, 0);
    return readCode(context.getImageData(0, 0, canvas.width, canvas.height));
  };
}

// The scanner's box: the camera's picture, what was read, and Close. The
// camera runs only while the box is open and the page is shown.
export function openScanner(take) {
  const texts = TEXTS[document.documentElement.lang] ?? TEXTS.en;
  const video = make('video', { id: 'ScanVideo', muted: true, playsInline: true });
  const status = make('p', { id: 'ScanStatus', textContent: texts.starting });
  status.setAttribute('role', 'status');
  const log = make('ul', { id: 'ScanLog' });
  const close = make('button', { value: 'close', textContent: texts.close, autofocus: true });
  const box = make('dialog', { id: 'ScanBox' },
    make('form', { method: 'dialog' }, make('h2', { id: 'ScanTitle', textContent: texts.title }), make('p', { textContent: texts.hint }),
      video, status, log, close));
  box.setAttribute('aria-labelledby', 'ScanTitle');
  document.body.append(box);

  let stream = null;
  let last = null; // the code in view: read once, however many frames show it
  const scanner = {
    box,
    // What a code read did: the progress of a sequence in sight, a merge
    // kept in the list, one line for each phone's ticks.
    say: (text, kept = false) => {
      status.textContent = text;
      if (kept) log.append(make('li', {}, text));
    },
    close: () => box.close(),
    frames: 0, // frames read, for the benchmarks
  };
  const stop = () => {
    for (const track of stream?.getTracks() ?? []) track.stop();
    stream = null;
    video.srcObject = null;
  };
  const start = async () => {
    if (!isSecureContext || !navigator.mediaDevices?.getUserMedia) return scanner.say(texts.notSecure);
    try {
      stream = await navigator.mediaDevices.getUserMedia({ video: { facingMode: 'environment' }, audio: false });
    } catch (error) {
      return scanner.say(['NotAllowedError', 'SecurityError'].includes(error.name) ? texts.denied : texts.noCamera);
    }
    if (!box.open || document.hidden) return stop();
    video.srcObject = stream;
    await video.play().catch(() => {});
    const read = await frameReader(video);
    status.textContent = '';
    const next = () => (video.requestVideoFrameCallback ? video.requestVideoFrameCallback(frame) : requestAnimationFrame(frame));
    const frame = async () => {
      if (!stream || video.srcObject !== stream) return;
      const text = video.readyState >= 2 ? await read().catch(() => null) : null;
      ++scanner.frames;
      if (text && text !== last) {
        last = text;
        const at = text.indexOf('#');
        const page = `${location.origin}${location.pathname}`;
        if (at < 0 || text.slice(0, at) !== page || !/^#(rig|ticks|part)=/.test(text.slice(at))) scanner.say(texts.notOurs);
        else await take(text.slice(at), scanner);
      }
      if (box.open) next();
    };
    return next();
  };
  const shown = () => {
    if (document.hidden) stop();
    else if (!stream) start();
  };
  document.addEventListener('visibilitychange', shown);
  box.addEventListener('close', () => {
    document.removeEventListener('visibilitychange', shown);
    stop();
    box.remove();
  }, { once: true });
  box.showModal();
  start();
  return scanner;
}
