// Renders the raster files of ../../assets from their SVG sources with the system Chromium:
// the sign-in photograph (WebP), the PNG/JPG logos, the favicons and the ICO file.
// Run: node scripts/render-assets.mjs (from client/).
import { chromium } from '@playwright/test';
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const assets = fileURLToPath(new URL('../../assets/', import.meta.url));
const here = fileURLToPath(new URL('./', import.meta.url));

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
await page.setContent('<!doctype html><html><body></body></html>');

/** Draws an SVG text on a canvas of the given size and answers the encoded bytes. */
async function render(svg, width, height, type, quality, background) {
  const dataUrl = await page.evaluate(
    async ({ svg, width, height, type, quality, background }) => {
      const img = new Image();
      img.src = 'data:image/svg+xml;base64,' + btoa(unescape(encodeURIComponent(svg)));
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext('2d');
      if (background) {
        ctx.fillStyle = background;
        ctx.fillRect(0, 0, width, height);
      }
      ctx.drawImage(img, 0, 0, width, height);
      return canvas.toDataURL(type, quality);
    },
    { svg, width, height, type, quality, background },
  );
  return Buffer.from(dataUrl.split(',')[1], 'base64');
}

/** An ICO file holding PNG images. */
function ico(pngs) {
  const header = Buffer.alloc(6 + 16 * pngs.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(pngs.length, 4);
  let offset = header.length;
  pngs.forEach(({ size, data }, i) => {
    const at = 6 + 16 * i;
    header.writeUInt8(size >= 256 ? 0 : size, at);
    header.writeUInt8(size >= 256 ? 0 : size, at + 1);
    header.writeUInt16LE(1, at + 4);
    header.writeUInt16LE(32, at + 6);
    header.writeUInt32LE(data.length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += data.length;
  });
  return Buffer.concat([header, ...pngs.map((p) => p.data)]);
}

const scene = readFileSync(here + 'login-scene.svg', 'utf8');
writeFileSync(assets + 'images/login-image.webp', await render(scene, 1200, 1500, 'image/webp', 0.8));

const logo = readFileSync(assets + 'logo-norbela.svg', 'utf8');
writeFileSync(assets + 'logo-norbela.png', await render(logo, 928, 224, 'image/png'));
writeFileSync(assets + 'logo-norbela.jpg', await render(logo, 928, 224, 'image/jpeg', 0.92, '#ffffff'));
const white = readFileSync(assets + 'logo-white.svg', 'utf8');
writeFileSync(assets + 'logo-white.png', await render(white, 928, 224, 'image/png'));
writeFileSync(assets + 'logo-white.jpg', await render(white, 928, 224, 'image/jpeg', 0.92, '#003466'));

const icon = readFileSync(assets + 'favicons/favicon.svg', 'utf8');
const png = (size) => render(icon, size, size, 'image/png');
writeFileSync(assets + 'favicons/favicon-96x96.png', await png(96));
writeFileSync(assets + 'favicons/apple-touch-icon.png', await render(icon, 180, 180, 'image/png'));
writeFileSync(assets + 'favicons/web-app-manifest-192x192.png', await png(192));
writeFileSync(assets + 'favicons/web-app-manifest-512x512.png', await png(512));
writeFileSync(assets + 'favicons/favicon.ico', ico([{ size: 16, data: await png(16) }, { size: 32, data: await png(32) }, { size: 48, data: await png(48) }]));

await browser.close();
console.log('Images written to', assets);
