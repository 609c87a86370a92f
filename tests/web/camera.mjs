// A camera for Chromium's fake capture device: the share box's codes as
// screenshots (PNG), the frames of a Y4M video, each held for a number of
// frames, played to a receiving browser's camera.
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { openPage } from './engines.mjs';
import { tapTool } from './rigpage.mjs';

export const LAPTOP = { width: 1280, height: 800 };
export const FPS = 10;
export const HOLD = 6; // frames a code is held in view

// A PNG as Chromium's screenshots write it (8 bits, RGB or RGBA, not
// interlaced) as its luma, row by row.
export function lumaOf(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
      if (body[8] !== 8 || body[12] !== 0 || ![2, 6].includes(body[9])) throw new Error('a PNG of another kind');
      channels = body[9] === 6 ? 4 : 3;
    }
    if (type === 'IDAT') data.push(body);
    at += length + 12;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + x] = (line[x] + predicted) & 255;
    }
  }
  const luma = Buffer.alloc(width * height);
  for (let i = 0; i < width * height; ++i) {
    const [r, g, b] = [pixels[i * channels], pixels[i * channels + 1], pixels[i * channels + 2]];
    luma[i] = Math.round(0.299 * r + 0.587 * g + 0.114 * b);
  }
  return { width, height, luma };
}

// The frames as a Y4M video at fps frames a second, grey (no colour): each
// { png, hold } shown for hold frames. Chromium plays it round and round.
export async function writeVideo(path, frames, fps = 10) {
  const pictures = frames.map(({ png, hold }) => ({ ...lumaOf(png), hold }));
  const { width, height } = pictures[0];
  const chroma = Buffer.alloc((width / 2) * (height / 2) * 2, 128);
  const parts = [Buffer.from(`YUV4MPEG2 W${width} H${height} F${fps}:1 Ip A1:1 C420jpeg\n`)];
  for (const { luma, hold } of pictures) {
    for (let n = 0; n < hold; ++n) parts.push(Buffer.from('FRAME\n'), luma, chroma);
  }
  await writeFile(path, Buffer.concat(parts));
}

// Each code the share box shows, as a screenshot: paused, stepped through
// once, the box closed again.
export async function shots(page, folder, tool = '#RigShare') {
  await tapTool(page, tool);
  await page.waitFor(() => document.getElementById('ShareBox')?.open && document.getElementById('ShareStatus').textContent);
  const count = await page.evaluate(() => Number(document.getElementById('ShareStep')?.textContent.match(/(\d+)$/)[1] ?? 1));
  if (count > 1) await page.tap('#SharePlay');
  const pictures = [];
  for (let n = 1; n <= count; ++n) {
    if (count > 1) {
      await page.waitFor((at) => document.getElementById('ShareCode').getAttribute('aria-label').endsWith(` ${at} of ${document.getElementById('ShareStep').textContent.split(' of ')[1]}`), n);
    }
    const file = join(folder, `shot-${Date.now()}-${n}.png`);
    await page.screenshot(file);
    pictures.push(await readFile(file));
    if (count > 1) await page.tap('#ShareNext');
  }
  const link = await page.evaluate(() => document.getElementById('ShareLink').value);
  await page.tap('#ShareBox button[value=close]');
  await page.waitFor(() => !document.getElementById('ShareBox'));
  return Object.assign(pictures, { link });
}

// A receiving browser whose camera plays the pictures in this order.
export async function camera(folder, pictures, name) {
  const video = join(folder, `${name}.y4m`);
  await writeVideo(video, pictures.map((png) => ({ png, hold: HOLD })), FPS);
  return openPage('chromium', { ...LAPTOP, args: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-video-capture=${video}`] });
}
