// The scanner against its camera: frames decoded a second by ZXing's
// reader in Chromium (a laptop's 1280 × 800 frame of the share box) against
// the camera's frame rate, and the time to gather the 1,000-fixture rig
// from its sequence off Chromium's fake camera against the time the
// sequence takes to go by once.
//   node tests/bench/web/scan.mjs   (after scripts/web --build)
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openSite } from '../../web/site.mjs';
import { openRig, paste } from '../../web/rigpage.mjs';
import { FPS, HOLD, LAPTOP, camera, shots } from '../../web/camera.mjs';

const folder = await mkdtemp(join(tmpdir(), 'dipswitch-scan-bench-'));
const site = await openSite('chromium', LAPTOP);
try {
  const { page } = site;
  await page.tap('#Button2');
  await openRig(page);
  const rows = Array.from({ length: 1000 }, (_, i) => `${101 + i},Aura ${i + 1},Martin MAC Aura XB (Mode 14),${1 + Math.floor(i / 36)},${1 + (i % 36) * 14},14,Truss ${1 + Math.floor(i / 12)},${1 + (i % 12)}`);
  await paste(page, `ID,Name,Type,Universe,Address,Channels,Position,Unit Number\n${rows.join('\n')}\n`);
  const codes = await shots(page, folder);
  // Decoding alone: one frame, 30 times.
  const perFrame = await page.evaluate(async (base, png) => {
    const image = await createImageBitmap(new Blob([Uint8Array.from(atob(png), (ch) => ch.charCodeAt(0))], { type: 'image/png' }));
    const canvas = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height });
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { readCode } = await import(`${base}scanner.js`);
    const frame = context.getImageData(0, 0, image.width, image.height);
    await readCode(frame);
    const start = performance.now();
    for (let n = 0; n < 30; ++n) await readCode(frame);
    return (performance.now() - start) / 30;
  }, await page.evaluate(() => performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('/rig/view.js')).name.replace('rig/view.js', 'handon/')),
  codes[0].toString('base64'));
  console.log(`decoding: ${perFrame.toFixed(1)} ms a frame, ${(1000 / perFrame).toFixed(1)} frames a second, against a camera's 30 (${(1000 / perFrame / 30).toFixed(2)} times its rate)`);
  // Gathering: the sequence off the fake camera, until the rig opens.
  const receiver = await camera(folder, codes, 'bench');
  try {
    await receiver.goto(site.server.url);
    await receiver.waitFor(() => !document.getElementById('Edit2').readOnly);
    await receiver.tap('#Button2');
    await openRig(receiver);
    const start = Date.now();
    await receiver.tap('#PatchScan');
    await receiver.raw.waitForFunction(() => !document.getElementById('ScanBox') && document.querySelectorAll('#RigTable tbody tr').length > 0, { timeout: 600000, polling: 100 });
    const took = (Date.now() - start) / 1000;
    const once = (codes.length * HOLD) / FPS;
    console.log(`gathering ${codes.length} codes (${HOLD} frames each at ${FPS} a second, ${once.toFixed(1)} s a pass): ${took.toFixed(1)} s, ${(took / once).toFixed(2)} passes`);
  } finally {
    await receiver.close();
  }
} finally {
  await site.stop();
  await rm(folder, { recursive: true, force: true });
}
