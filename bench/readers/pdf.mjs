// The PDF view in the real window: for generated PDFs of 1, 20 and 100 MB,
// the time from the view starting to load the file to its first page drawn
// (the page's own marks), and the peak resident memory of the web process
// (VmHWM) once it is drawn. Each size gets a fresh window.
import { readFile } from 'node:fs/promises';
import { launch, poll, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';
import { makePdf } from '../../tests/e2e/pdfFixture.mjs';

const SIZES_MB = [1, 20, 100];
const DRAW_LIMIT_MS = 300_000;

async function peakKb(pids) {
  let peak = 0;
  for (const pid of pids) {
    const status = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
    const kb = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0);
    peak = Math.max(peak, kb);
  }
  return peak;
}

await startDriver();
try {
  console.log('PDF view: size, open to first page drawn, peak web process memory');
  for (const mb of SIZES_MB) {
    const pdf = makePdf(['Benchmark page one', 'Benchmark page two'], { fillerBytes: mb * 1024 * 1024 });
    const app = await launch({ home: { 'bench.pdf': pdf }, args: ['bench.pdf'] });
    try {
      await app.waitForAppRoot();
      const ms = await poll(
        () =>
          app.script(`const open = performance.getEntriesByName('pdf-open')[0];
            const drawn = performance.getEntriesByName('pdf-page-drawn')[0];
            return open && drawn ? drawn.startTime - open.startTime : undefined;`).then((v) => v ?? undefined),
        'first page drawn',
        DRAW_LIMIT_MS,
      );
      const peak = await peakKb(await app.webProcesses());
      console.log(`  ${String(mb).padStart(3)} MB (${(pdf.length / 1048576).toFixed(1)} MiB file): ${ms.toFixed(0).padStart(6)} ms, peak ${(peak / 1024).toFixed(0)} MiB`);
    } finally {
      await app.close();
    }
  }
} finally {
  await stopDriver();
}
