// WebKitGTK, Safari's engine family, driven through its own WebDriver
// (WebKitWebDriver, classic WebDriver over HTTP) with its MiniBrowser on an
// X server of its own. The same small driver as the other engines.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { closeSync, openSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { setTimeout as sleep } from 'node:timers/promises';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

function freePort() {
  return new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Classic WebDriver's key codes for the keys the tests press.
const KEYS = {
  Enter: '\uE007', Tab: '\uE004', Escape: '\uE00C', Control: '\uE009', Shift: '\uE008',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Backspace: '\uE003',
};

// An X server of its own, the size of the phone's screen, with a window
// manager to make the MiniBrowser full-screen on it: so the page's viewport
// is that size (the window's toolbar is wider than a phone).
function startScreen(width, height) {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    server.on('error', reject);
    server.stdio[3].once('data', (number) => {
      const display = `:${String(number).trim()}`;
      const manager = spawn('openbox', ['--sm-disable'], { stdio: 'ignore', env: { ...process.env, DISPLAY: display } });
      resolve({ display, stop: () => { manager.kill(); server.kill(); } });
    });
  });
}

export async function openWebKit({ width, height, dark }) {
  const screen = await startScreen(width, height);
  const { display } = screen;
  const port = await freePort();
  // DIPSWITCH_WEBKIT_LOG: the driver's and the browser's output, appended
  // to that file (where WebKit says "WebProcess CRASHED").
  const log = process.env.DIPSWITCH_WEBKIT_LOG ? openSync(process.env.DIPSWITCH_WEBKIT_LOG, 'a') : 'ignore';
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', log, log],
    env: { ...process.env, DISPLAY: display, WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
  });
  if (typeof log === 'number') closeSync(log);
  const base = `http://127.0.0.1:${port}`;
  async function call(method, path, body) {
    const response = await fetch(`${base}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${value?.error}: ${value?.message}`);
    return value;
  }
  let session;
  for (let tries = 0; !session; ++tries) {
    try {
      session = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
          binary: MINIBROWSER, args: ['--automation', '--full-screen', ...(dark ? ['--dark-mode'] : [])],
        } } },
      });
    } catch (error) {
      if (tries > 100 || !/ECONNREFUSED|fetch failed/.test(String(error.cause ?? error))) throw error;
      await sleep(100);
    }
  }
  const at = (path) => `/session/${session.sessionId}${path}`;
  const script = (fn, args) => call('POST', at('/execute/sync'), {
    script: `return (${fn}).apply(null, arguments)`, args,
  });
  const find = (selector) => call('POST', at('/element'), { using: 'css selector', value: selector });
  const keys = (sequence) => call('POST', at('/actions'), {
    actions: [{ type: 'key', id: 'keyboard', actions: sequence }],
  });

  const page = {
    engine: 'webkit',
    async goto(url) {
      await call('POST', at('/url'), { url });
    },
    async reload() {
      await call('POST', at('/refresh'), {});
    },
    // The window closed and a new one opened, at url: a user's next visit.
    async revisit(url) {
      const { handle } = await call('POST', at('/window/new'), { type: 'window' });
      await call('DELETE', at('/window'));
      await call('POST', at('/window'), { handle });
      await call('POST', at('/window/fullscreen'), {});
      await call('POST', at('/url'), { url });
    },
    // Functions go as their source, as puppeteer's do.
    evaluate: (fn, ...args) => script(fn.toString(), args),
    // A script's own source, run as the driver's body: the page's policy
    // refuses eval, even of a script the driver runs.
    run: (source) => call('POST', at('/execute/sync'), { script: source, args: [] }),
    async waitFor(fn, ...args) {
      const deadline = Date.now() + 10000;
      while (!(await script(fn.toString(), args))) {
        if (Date.now() > deadline) throw new Error(`not so within 10 s: ${fn}`);
        await sleep(50);
      }
    },
    async type(text) {
      await keys([...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]));
    },
    async press(combination) {
      const parts = combination.split('+').map((key) => KEYS[key] ?? key);
      await keys([...parts.map((value) => ({ type: 'keyDown', value })),
        ...parts.reverse().map((value) => ({ type: 'keyUp', value }))]);
    },
    async click(selector) {
      const element = await find(selector);
      await call('POST', at(`/element/${element[ELEMENT]}/click`), {});
    },
    // WebKitGTK's driver has no touch input; a tap arrives as the click it
    // ends in, which is what the page listens to.
    tap: (selector) => page.click(selector),
    closed: () => call('GET', at('/window')).then(() => false, () => true),
    async screenshot(path) {
      await writeFile(path, Buffer.from(await call('GET', at('/screenshot')), 'base64'));
    },
    async close() {
      await call('DELETE', at('')).catch(() => {});
      driver.kill();
      screen.stop();
    },
  };
  return page;
}
