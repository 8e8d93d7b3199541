// The reference side of the extraction benchmark: a widely used
// readability-style extractor (Readability) on jsdom, over each page. Pages
// are read into memory first and decoded as UTF-8; the best of several
// passes counts, printed as "pages <n> best_ms <t>".
import { readFileSync, readdirSync } from 'node:fs';
import { Readability } from '@mozilla/readability';
import { JSDOM, VirtualConsole } from 'jsdom';

const RUNS = 5;
const folder = process.argv[2];
const pages = readdirSync(folder).map((name) => new TextDecoder().decode(readFileSync(`${folder}/${name}`)));
let best = Infinity;
let sink = 0;
for (let run = 0; run <= RUNS; run++) {
  const start = performance.now();
  for (const html of pages) {
    const dom = new JSDOM(html, { url: 'https://example.com/articles/page.html', virtualConsole: new VirtualConsole() });
    sink += new Readability(dom.window.document).parse()?.content?.length ?? 0;
    dom.window.close();
  }
  if (run > 0) best = Math.min(best, performance.now() - start);
}
console.log(`pages ${pages.length} best_ms ${best.toFixed(2)} (text ${sink})`);
