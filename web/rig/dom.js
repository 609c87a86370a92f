// The few ways the rig's parts build their elements.

// An element with properties and children.
export function make(tag, { dataset, ...properties } = {}, ...children) {
  const element = Object.assign(document.createElement(tag), properties);
  Object.assign(element.dataset, dataset);
  element.append(...children);
  return element;
}
// A labelled field: the label's text follows the language.
export const labelled = (key, input) => make('label', {}, make('span', { dataset: { text: key } }), input);
export const numberInput = (id, value, min, max) =>
  make('input', { id, type: 'number', inputMode: 'numeric', value, min, max, required: true });
