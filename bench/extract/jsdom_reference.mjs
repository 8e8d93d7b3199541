// The reference side of the extraction benchmark: jsdom building the
// document of each page, the first step of every readability-style
// extractor that runs on jsdom (the extraction itself comes on top, so the
// ratio against this is a lower bound). Pages are read into memory first and
// decoded as UTF-8; the best of several passes counts, printed as
// "pages <n> best_ms <t>".
import { readFileSync, readdirSync } from 'node:fs';
import { JSDOM } from 'jsdom';

const RUNS = 5;
const folder = process.argv[2];
const pages = readdirSync(folder).map((name) => new TextDecoder().decode(readFileSync(`${folder}/${name}`)));
let best = Infinity;
let sink = 0;
for (let run = 0; run <= RUNS; run++) {
  const start = performance.now();
  for (const html of pages) {
    const dom = new JSDOM(html, { url: 'https://example.com/articles/page.html' });
    sink += dom.window.document.body.textContent.length;
    dom.window.close();
  }
  if (run > 0) best = Math.min(best, performance.now() - start);
}
console.log(`pages ${pages.length} best_ms ${best.toFixed(2)} (text ${sink})`);
