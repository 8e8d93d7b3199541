// The PDF view in the real window against pdf.js in a bare WebKitGTK window
// (bare_webview) on the same generated PDFs of 1, 20 and 100 MB: the time
// from starting to read the file to its first page drawn, and the peak
// resident memory (VmHWM) of the web process and of all the window's
// processes once it is drawn. Both sides do the same work with the same
// pdf.js: read the whole file into the page, open it from those bytes with
// the view's document options, and draw page 1 at the view's scale of 150 %
// on a canvas. The reference page reads the file over loopback HTTP, as the
// view reads it from its own scheme. Both paint without composited layers,
// as the program does, and both sides must show the same page: the same page
// count, and the same canvas, pixel for pixel, as the reference's first
// page, whose text must be the file's. Each file and side gets a fresh
// window; the sides take turns. PDF_SIZES_MB (such as "1,20") picks other
// sizes.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, poll, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';
import { makePdf } from '../../tests/e2e/pdfFixture.mjs';
import { checkPaintingMode, paintingModes } from '../paintingModes.mjs';
import { groupMembers } from '../../tests/e2e/processes.mjs';

const SIZES_MB = (process.env.PDF_SIZES_MB ?? '1,20,100').split(',').map(Number);
const DRAW_LIMIT_MS = 300_000;
const FIRST_PAGE_TEXT = 'Benchmark page one';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pdfjs = path.join(root, 'node_modules/pdfjs-dist');
const bareWebView = path.join(root, 'build/bare_webview');
const flat = paintingModes.find((mode) => !mode.composited);

// The reference: the view's steps with pdf.js's own module and worker, and
// the view's document options (its data files served under /pdfjs/).
const referencePage = `<!doctype html><meta charset="utf-8"><body style="margin:0"><canvas></canvas>
<script type="module">
import { GlobalWorkerOptions, getDocument } from '/pdf.min.mjs';
GlobalWorkerOptions.workerSrc = '/pdf.worker.min.mjs';
const dataUrl = (folder) => new URL('/pdfjs/' + folder + '/', document.baseURI).href;
performance.mark('pdf-open');
const buffer = await (await fetch('/bench.pdf')).arrayBuffer();
const pdf = await getDocument({
  cMapUrl: dataUrl('cmaps'), cMapPacked: true, standardFontDataUrl: dataUrl('standard_fonts'),
  wasmUrl: dataUrl('wasm'), iccUrl: dataUrl('iccs'), isEvalSupported: false, data: new Uint8Array(buffer),
}).promise;
const page = await pdf.getPage(1);
const viewport = page.getViewport({ scale: 1.5 });
const canvas = document.querySelector('canvas');
canvas.width = viewport.width;
canvas.height = viewport.height;
await page.render({ canvasContext: canvas.getContext('2d'), viewport, canvas: null }).promise;
performance.mark('pdf-page-drawn');
const text = (await page.getTextContent()).items.map((item) => item.str).join(' ');
window.__shown = { pages: pdf.numPages, text };
</script>`;

// Serves the reference page, pdf.js and its data files, and `pdf` as
// /bench.pdf, on a free loopback port; nothing else.
async function startServer(pdf) {
  const fixed = {
    '/': ['text/html', () => referencePage],
    '/bench.pdf': ['application/pdf', () => pdf],
    '/pdf.min.mjs': ['text/javascript', () => readFile(path.join(pdfjs, 'build/pdf.min.mjs'))],
    '/pdf.worker.min.mjs': ['text/javascript', () => readFile(path.join(pdfjs, 'build/pdf.worker.min.mjs'))],
  };
  const dataFile = /^\/pdfjs\/(cmaps|standard_fonts|wasm|iccs)\/([\w.-]+)$/;
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost').pathname;
    const match = dataFile.exec(url);
    try {
      const [type, body] = fixed[url] ?? (match ? ['application/octet-stream', () => readFile(path.join(pdfjs, match[1], match[2]))] : []);
      if (!body) throw new Error('not served');
      const bytes = await body();
      response.writeHead(200, { 'content-type': type, 'content-length': Buffer.byteLength(bytes) });
      response.end(bytes);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

async function peaksKb(pids) {
  const peaks = [];
  for (const pid of pids) {
    const status = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
    peaks.push({ pid, kb: Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0) });
  }
  return peaks;
}

// Milliseconds from the start to the first page drawn, and for the
// reference to the file's bytes fetched over HTTP (the view's fetch from its
// own scheme leaves no resource timing entry), so that its reading can be
// told apart from its opening and drawing.
const drawnTimes = `const open = performance.getEntriesByName('pdf-open')[0];
  const drawn = performance.getEntriesByName('pdf-page-drawn')[0];
  const bytes = performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('/bench.pdf'));
  return open && drawn ? { ms: drawn.startTime - open.startTime, readMs: bytes ? bytes.responseEnd - open.startTime : null } : null;`;

// A digest of the canvas's pixels and its size, to tell two drawings apart.
const canvasDigest = `const canvas = document.querySelector(arguments[0]);
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let hash = 2166136261;
  for (let i = 0; i < data.length; i++) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
  return canvas.width + 'x' + canvas.height + ':' + hash.toString(16);`;

// Opens the file in a fresh window of `side`, waits for its first page and
// answers the time, the peaks and what it shows.
async function measure(side, pdf, serverUrl) {
  const app = side === 'norvane'
    ? await launch({ home: { 'bench.pdf': pdf }, args: ['bench.pdf'], env: flat.env })
    : await launch({ args: ['--automation', '--no-compositing'], env: { NORVANE_BIN: bareWebView } });
  try {
    if (side === 'norvane') await app.waitForAppRoot();
    else await app.session.get(serverUrl);
    const { ms, readMs } = await poll(() => app.script(drawnTimes).then((value) => value ?? undefined), `${side}: first page drawn`, DRAW_LIMIT_MS);
    const pids = (await groupMembers(app.pid())).map(({ pid }) => pid);
    const webPids = await app.webProcesses();
    await checkPaintingMode(side, flat, webPids);
    const peaks = await peaksKb(pids);
    const webPeak = Math.max(...peaks.filter(({ pid }) => webPids.includes(pid)).map(({ kb }) => kb));
    const allPeaks = peaks.reduce((sum, { kb }) => sum + kb, 0);
    const shown = side === 'norvane'
      ? { pages: Number(/\/\s*(\d+)/.exec(await app.script(`return document.querySelector('[data-testid="pdf-page-label"]').textContent`))?.[1]) }
      : await poll(() => app.script('return window.__shown').then((value) => value ?? undefined), 'reference: page text');
    shown.digest = await app.script(canvasDigest, side === 'norvane' ? '[data-testid="pdf-canvas"]' : 'canvas');
    return { ms, readMs, webPeak, allPeaks, shown };
  } finally {
    await app.close();
  }
}

function checkSamePage(ours, reference, labels) {
  if (!reference.shown.text.includes(FIRST_PAGE_TEXT)) throw new Error(`the reference's first page reads "${reference.shown.text}"`);
  if (ours.shown.pages !== labels.length || reference.shown.pages !== labels.length) {
    throw new Error(`page counts: norvane ${ours.shown.pages}, pdf.js ${reference.shown.pages}, file ${labels.length}`);
  }
  if (ours.shown.digest !== reference.shown.digest) throw new Error(`the first pages differ: norvane ${ours.shown.digest}, pdf.js ${reference.shown.digest}`);
}

const mib = (kb) => `${(kb / 1024).toFixed(0)} MiB`;

await startDriver();
try {
  console.log('PDF view against pdf.js in a bare window, same file, same work, both without composited layers:');
  console.log("  size   side       first page (of which reading)   web process peak   all processes' peaks");
  for (const mb of SIZES_MB) {
    const labels = [FIRST_PAGE_TEXT, 'Benchmark page two'];
    const pdf = makePdf(labels, { fillerBytes: mb * 1024 * 1024 });
    const { server, url } = await startServer(pdf);
    try {
      const reference = await measure('pdf.js', pdf, url);
      const ours = await measure('norvane', pdf, url);
      checkSamePage(ours, reference, labels);
      const row = (side, { ms, readMs, webPeak, allPeaks }) =>
        `  ${`${mb} MB`.padEnd(6)} ${side.padEnd(9)} ${`${ms.toFixed(0)} ms`.padStart(11)} ${(readMs === null ? '' : `(${readMs.toFixed(0)} ms)`).padStart(12)} ${mib(webPeak).padStart(22)} ${mib(allPeaks).padStart(22)}`;
      console.log(row('pdf.js', reference));
      console.log(row('norvane', ours));
      const ratio = (key) => (ours[key] / reference[key]).toFixed(2);
      console.log(`         ratio ${ratio('ms')}x the time, ${ratio('webPeak')}x the web process peak, ${ratio('allPeaks')}x all peaks`);
      console.log(`         same page: ${ours.shown.pages} pages, canvas ${ours.shown.digest} both`);
    } finally {
      server.close();
    }
  }
} finally {
  await stopDriver();
}
