// The three browser engines the page is tested in, behind one small driver:
// Chromium (DevTools protocol) and Firefox ESR (WebDriver BiDi) through
// puppeteer-core, and WebKitGTK, Safari's engine family, through its own
// WebDriver (webkit.mjs). Each page is phone-sized with touch.
//   DIPSWITCH_WEB_ENGINES=chromium,firefox picks some.
import puppeteer from 'puppeteer-core';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openWebKit } from './webkit.mjs';

export const ENGINES = (process.env.DIPSWITCH_WEB_ENGINES ?? 'chromium,firefox,webkit').split(',');

export const PHONE = { width: 360, height: 740 };

// Chromium lets go of a closed tab's place among its service worker's pages
// a moment after the tab is gone; a visit made in that moment still counts
// the worker in use, and a new version waiting behind it may not get its
// turn. A user's next visit comes later: the tab is closed, and the next
// one waits (watching through the DevTools protocol) until no worker has a
// page left.
async function closeLettingGo(tab, next) {
  const session = await next.createCDPSession();
  const versions = new Map();
  let changed = () => {};
  session.on('ServiceWorker.workerVersionUpdated', (event) => {
    for (const version of event.versions) versions.set(version.versionId, version);
    changed();
  });
  await session.send('ServiceWorker.enable');
  await tab.close();
  const released = () => [...versions.values()].every((version) => version.controlledClients.length === 0);
  let timedOut = false;
  const deadline = setTimeout(() => { timedOut = true; changed(); }, 10000);
  try {
    while (!released()) {
      if (timedOut) throw new Error('the closed tab still counts as a page of its service worker after 10 s');
      await new Promise((resolve) => { changed = resolve; });
    }
  } finally {
    clearTimeout(deadline);
    await session.detach();
  }
}

// openPage(engine, { width, height, dark, profile, language }): a browser
// with one page; a fresh profile, or the folder given (which is then left in
// place, for the browser to be started again on it); the languages it asks
// pages for set to the one given ('fr'), else as it finds them. (WebKitGTK
// takes them from the system's locale, of which a test machine may have
// none but C: it is given none.)
export async function openPage(engine, { width = PHONE.width, height = PHONE.height, scale = 1, dark = false, profile: kept, language, args = [] } = {}) {
  if (engine === 'webkit') return openWebKit({ width, height, dark });
  const profile = kept ?? await mkdtemp(join(tmpdir(), `dipswitch-${engine}-`));
  const browser = await puppeteer.launch(engine === 'chromium'
    ? {
      browser: 'chrome',
      executablePath: '/usr/bin/chromium',
      userDataDir: profile,
      // This machine has no way out: Chromium's own connections stay off.
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--no-first-run',
        '--disable-features=Translate,MediaRouter,OptimizationHints', ...(language ? [`--accept-lang=${language}`] : []), ...args],
    }
    : {
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      userDataDir: profile,
      extraPrefsFirefox: {
        'layout.css.prefers-color-scheme.content-override': dark ? 0 : 1,
        'dom.serviceWorkers.testing.enabled': true,
        ...(language ? { 'intl.accept_languages': language } : {}),
      },
    });
  let page;
  async function newTab() {
    const tab = await browser.newPage();
    await tab.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: true, isMobile: engine === 'chromium' });
    if (dark && engine === 'chromium') {
      await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    }
    return tab;
  }
  page = await newTab();
  return {
    engine,
    goto: (url) => page.goto(url, { waitUntil: 'load' }),
    reload: () => page.reload({ waitUntil: 'load' }),
    // The tab closed and a new one opened in the same browser, at url: a
    // user's next visit.
    async revisit(url) {
      const next = await newTab();
      if (engine === 'chromium') await closeLettingGo(page, next);
      else await page.close();
      page = next;
      await page.goto(url, { waitUntil: 'load' });
    },
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    waitFor: (fn, ...args) => page.waitForFunction(fn, { timeout: 10000, polling: 50 }, ...args),
    // Keys as the keyboard sends them, one by one, to the focused element.
    type: (text) => page.keyboard.type(text),
    // "Enter", "ArrowUp", "Control+Home"
    async press(keys) {
      const parts = keys.split('+');
      const key = parts.pop();
      for (const modifier of parts) await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
    },
    tap: (selector) => page.tap(selector),
    click: (selector) => page.click(selector),
    screenshot: (path) => page.screenshot({ path }),
    pdf: (path) => page.pdf({ path, format: 'A4', printBackground: true }),
    closed: async () => page.isClosed(),
    // Another tab of the same browser, at url, with this one's driver.
    async newTab(url) {
      const tab = await newTab();
      await tab.goto(url, { waitUntil: 'load' });
      return tab;
    },
    // The browser's processes killed at once, as a phone's dying battery or
    // the system ending it would: nothing is closed in order.
    async kill() {
      const child = browser.process();
      const exited = new Promise((resolve) => { child.once('exit', resolve); });
      child.kill('SIGKILL');
      await exited;
    },
    get raw() {
      return page;
    },
    async close() {
      if (browser.connected) await browser.close();
      if (!kept) await rm(profile, { recursive: true, force: true });
    },
  };
}
