// jsdom lacks the pointer-capture and scrolling calls Radix selects make; screen tests import this file.
const proto = globalThis.Element?.prototype as (Element & Record<string, unknown>) | undefined;
if (proto) {
  proto.hasPointerCapture ??= () => false;
  proto.setPointerCapture ??= () => undefined;
  proto.releasePointerCapture ??= () => undefined;
  proto.scrollIntoView ??= () => undefined;
}
export {};
