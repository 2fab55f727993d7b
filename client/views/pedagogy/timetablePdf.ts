import { saveDocument } from '@/core/api';

/** A4 landscape, in millimetres. */
const PAGE_WIDTH = 297;
const PAGE_HEIGHT = 210;
const TOP_MARGIN = 10;

/**
 * Where the captured image goes on the page: scaled to fit, centred horizontally, 10 mm from the top. The
 * height available is the page's less that top margin, so that a tall capture is never cut at the bottom.
 */
export function pdfImagePlacement(imageWidth: number, imageHeight: number) {
  const scale = Math.min(PAGE_WIDTH / imageWidth, (PAGE_HEIGHT - TOP_MARGIN) / imageHeight);
  const width = imageWidth * scale;
  const height = imageHeight * scale;
  return { x: (PAGE_WIDTH - width) / 2, y: TOP_MARGIN, width, height };
}

/**
 * Captures the element at twice its displayed scale on a white background and saves it as a one-page A4
 * landscape PDF. The capture and PDF libraries are loaded only here.
 */
export async function exportElementAsPdf(element: HTMLElement, fileName: string): Promise<void> {
  const [{ toPng }, { jsPDF }] = await Promise.all([import('html-to-image'), import('jspdf')]);
  const dataUrl = await toPng(element, { pixelRatio: 2, backgroundColor: '#ffffff', cacheBust: true });
  const pdf = new jsPDF({ orientation: 'landscape', unit: 'mm', format: 'a4' });
  const { width: iw, height: ih } = pdf.getImageProperties(dataUrl);
  const place = pdfImagePlacement(iw, ih);
  pdf.addImage(dataUrl, 'PNG', place.x, place.y, place.width, place.height);
  saveDocument(pdf.output('blob'), fileName);
}
