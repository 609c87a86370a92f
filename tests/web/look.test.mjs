// The page on a phone: everything fits from 320 CSS px up, every switch cell
// and button is big enough for a finger, taps neither zoom nor select, the
// field's keyboard types every address form; light and dark.
//   DIPSWITCH_WEB_SCREENSHOTS=DIR keeps a screenshot of each engine and scheme.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { ENGINES } from './engines.mjs';
import { openSite, typeAddress } from './site.mjs';

const SCREENSHOTS = process.env.DIPSWITCH_WEB_SCREENSHOTS;

// Sizes in CSS pixels of what a finger meets, and the page's width.
const measure = () => {
  const size = (element) => {
    const box = element.getBoundingClientRect();
    return { id: element.id || element.textContent, width: box.width, height: box.height };
  };
  return {
    cells: [...document.querySelectorAll('#StringGrid1 td')].map(size),
    buttons: [...document.querySelectorAll('main button')].map(size),
    pageWidth: document.documentElement.scrollWidth,
    viewWidth: innerWidth,
  };
};

// Relative luminance of the page's background and text.
const scheme = () => {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
  };
  const body = getComputedStyle(document.body);
  return { background: luminance(body.backgroundColor), text: luminance(body.color) };
};

for (const engine of ENGINES) {
  // The narrowest phones; WebKitGTK's window is no narrower than 334 px.
  const width = engine === 'webkit' ? 360 : 320;
  for (const dark of [false, true]) {
    describe(`${engine}, ${dark ? 'dark' : 'light'}`, () => {
      let site;
      before(async () => {
        site = await openSite(engine, { width, height: 640, dark });
      });
      after(() => site?.stop());

      test(`fits ${width} px with finger-sized switches and buttons`, async () => {
        const { cells, buttons, pageWidth, viewWidth } = await site.page.evaluate(measure);
        assert.equal(viewWidth, width);
        assert.ok(pageWidth <= viewWidth, `the page is ${pageWidth} px wide`);
        assert.equal(cells.length, 20);
        for (const cell of cells) assert.ok(cell.width >= 30 && cell.height >= 44, JSON.stringify(cell));
        for (const button of buttons) assert.ok(button.height >= 44, JSON.stringify(button));
      });

      test('taps neither zoom nor select; the keyboard has letters and signs', async () => {
        assert.deepEqual(await site.page.evaluate(() => {
          const field = document.getElementById('Edit2');
          const style = getComputedStyle(document.body);
          return {
            touch: style.touchAction,
            select: style.userSelect || style.webkitUserSelect,
            keyboard: field.inputMode,
            // Smaller text makes iOS zoom into a field it focuses.
            fieldText: parseFloat(getComputedStyle(field).fontSize) >= 16,
          };
        }), { touch: 'manipulation', select: 'none', keyboard: 'text', fieldText: true });
      });

      test(`the ${dark ? 'dark' : 'light'} scheme`, async () => {
        const { background, text } = await site.page.evaluate(scheme);
        if (dark) assert.ok(background < 0.2 && text > 0.8, `background ${background}, text ${text}`);
        else assert.ok(background > 0.8 && text < 0.2, `background ${background}, text ${text}`);
        if (SCREENSHOTS) {
          await site.page.tap('#Button2');
          await typeAddress(site.page, '517');
          await site.page.screenshot(join(SCREENSHOTS, `${engine}-${dark ? 'dark' : 'light'}.png`));
          await typeAddress(site.page, '51 7');
          await site.page.screenshot(join(SCREENSHOTS, `${engine}-${dark ? 'dark' : 'light'}-error.png`));
        }
      });
    });
  }
}
