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
// A style sheet of the page's own (a URL), loaded: settles once it applies.
export const loadStyle = (url) => new Promise((resolve, reject) => {
  const style = Object.assign(document.createElement('link'), { rel: 'stylesheet', href: url });
  style.onload = resolve;
  style.onerror = () => reject(new Error(url.pathname.split('/').pop()));
  document.head.append(style);
});
export const numberInput = (id, value, min, max) =>
  make('input', { id, type: 'number', inputMode: 'numeric', value, min, max, required: true });
