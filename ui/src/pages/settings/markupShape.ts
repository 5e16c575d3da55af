// What component tests compare when a light component stands in for the kit's: elements, classes
// and attributes (not `value`, which a typed value overrides), and with `withText` the text of
// elements without children.
export function markupShape(element: Element, withText = false): unknown {
  return {
    tag: element.tagName,
    classes: [...element.classList].sort(),
    attributes: [...element.attributes].filter(({ name }) => !['class', 'value'].includes(name)).map(({ name, value }) => `${name}=${value}`).sort(),
    children: [...element.children].map((child) => markupShape(child, withText)),
    ...(withText ? { text: element.children.length ? '' : element.textContent } : {}),
  };
}
