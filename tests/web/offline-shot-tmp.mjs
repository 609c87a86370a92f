import { openPage } from './engines.mjs';
import { serve } from './serve.mjs';
import { SITE, typeAddress } from './site.mjs';
for (const engine of ['chromium', 'firefox', 'webkit']) {
  const server = await serve(SITE);
  const page = await openPage(engine, { dark: engine === 'firefox' });
  await page.goto(server.url);
  await page.waitFor(() => navigator.serviceWorker?.controller || navigator.serviceWorker.ready.then(() => true));
  await new Promise((r) => setTimeout(r, 1500));
  await server.close();
  await page.reload();
  await page.waitFor(() => !document.getElementById('Edit2').readOnly);
  await page.evaluate(() => document.getElementById('Button4').click());
  await typeAddress(page, '$1FF');
  await page.screenshot(`/tmp/shots/offline-${engine}.png`);
  await page.close();
}
