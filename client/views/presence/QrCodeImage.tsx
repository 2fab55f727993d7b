import { useMemo } from 'react';
import QRCode from 'qrcode';

/** Modules of white around the code, so that readers find its edges. */
const QUIET_ZONE = 4;

/** The path of the dark modules of `text` encoded at error-correction level M. */
function modulePath(text: string): { size: number; path: string } {
  const { modules } = QRCode.create(text, { errorCorrectionLevel: 'M' });
  let path = '';
  for (let row = 0; row < modules.size; row++) {
    for (let col = 0; col < modules.size; col++) {
      if (modules.get(row, col)) path += `M${col + QUIET_ZONE} ${row + QUIET_ZONE}h1v1h-1z`;
    }
  }
  return { size: modules.size + 2 * QUIET_ZONE, path };
}

/** A QR code drawn as SVG: dark modules on white, `size` units square. */
export function QrCodeImage({ value, size = 260, label }: { value: string; size?: number; label: string }) {
  const { size: units, path } = useMemo(() => modulePath(value), [value]);
  return (
    <svg
      role="img"
      aria-label={label}
      width={size}
      height={size}
      viewBox={`0 0 ${units} ${units}`}
      shapeRendering="crispEdges"
      data-testid="presence-qr"
    >
      <rect width={units} height={units} fill="#ffffff" />
      <path d={path} fill="#000000" />
    </svg>
  );
}
