// Dials and displays drawn as the fixture shows them, for the list, the
// walk, the sheet and the labels: each dial a ring with its pointer at its
// digit and the digit beneath, the highest dial first; a display its text
// in a frame. In the colour of the text around them, sized where they are
// drawn (their CSS); switches are drawn by each part in its own way.
//   drawShown({ bank, shown }) -> <svg class="dials"> or <svg class="display">
// bank: the type's setting as the rules read it; shown: the dials' digits
// ("033") or the display's text ("A033").
const SVG = 'http://www.w3.org/2000/svg';

function svg(tag, attributes, text) {
  const element = document.createElementNS(SVG, tag);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

const DIAL = 12; // a dial's width; its ring's radius 5, its digit 5 high beneath
const CHARACTER = 6; // a display's character

export function drawShown({ bank, shown }) {
  if (bank.kind === 'display') {
    const width = shown.length * CHARACTER + 4;
    const drawing = svg('svg', { viewBox: `0 0 ${width} 12`, class: 'display' });
    drawing.append(svg('rect', { x: 0.5, y: 0.5, width: width - 1, height: 11, rx: 1.5, fill: 'none', stroke: 'currentColor' }),
      svg('text', { x: width / 2, y: 9, 'text-anchor': 'middle', 'font-size': 9, 'font-family': 'monospace', 'font-weight': 'bold', fill: 'currentColor' }, shown));
    return drawing;
  }
  const base = bank.hex ? 16 : 10;
  const drawing = svg('svg', { viewBox: `0 0 ${shown.length * DIAL} 17.5`, class: 'dials' });
  [...shown].forEach((digit, k) => {
    const [x, y] = [k * DIAL + DIAL / 2, 6];
    // 0 straight up, the digits round clockwise as a dial's face has them.
    const angle = (parseInt(digit, 16) / base) * 2 * Math.PI;
    const tip = [x + 3.8 * Math.sin(angle), y - 3.8 * Math.cos(angle)].map((value) => value.toFixed(2));
    drawing.append(
      svg('circle', { cx: x, cy: y, r: 5, fill: 'none', stroke: 'currentColor', 'stroke-width': 0.8 }),
      svg('path', { d: `M${x} ${y}L${tip.join(' ')}`, stroke: 'currentColor', 'stroke-width': 1.6, 'stroke-linecap': 'round' }),
      svg('text', { x, y: 17, 'text-anchor': 'middle', 'font-size': 6, 'font-weight': 'bold', fill: 'currentColor' }, digit));
  });
  return drawing;
}
