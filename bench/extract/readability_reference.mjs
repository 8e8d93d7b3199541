// The reference side of the extraction benchmark: a widely used
// readability-style extractor (Readability) on jsdom, over each page. Pages
// are read into memory first and decoded as UTF-8; the best of several
// passes counts, printed as "pages <n> best_ms <t>".
// With an output file, also writes the articles of the last pass converted
// by Turndown (as a clip converts them), one JSON record a line, for the
// comparison with our output; the conversion is not timed.
// Usage: node readability_reference.mjs FOLDER [OUTPUT_FILE]
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { Readability } from '@mozilla/readability';
import { JSDOM, VirtualConsole } from 'jsdom';
import TurndownService from 'turndown';

const RUNS = 5;
const [folder, outputPath] = process.argv.slice(2);
const pages = readdirSync(folder).map((name) => ({
  name,
  html: new TextDecoder().decode(readFileSync(`${folder}/${name}`)),
}));

function article(html) {
  const dom = new JSDOM(html, { url: 'https://example.com/articles/page.html', virtualConsole: new VirtualConsole() });
  const content = new Readability(dom.window.document).parse()?.content ?? '';
  dom.window.close();
  return content;
}

let best = Infinity;
let sink = 0;
const articles = [];
for (let run = 0; run <= RUNS; run++) {
  const start = performance.now();
  pages.forEach(({ html }, i) => {
    articles[i] = article(html);
    sink += articles[i].length;
  });
  if (run > 0) best = Math.min(best, performance.now() - start);
}
console.log(`pages ${pages.length} best_ms ${best.toFixed(2)} (text ${sink})`);

if (outputPath) {
  const service = new TurndownService({ headingStyle: 'atx', codeBlockStyle: 'fenced' });
  const records = pages.map(({ name }, i) => JSON.stringify({ page: name, markdown: service.turndown(articles[i]) }));
  writeFileSync(outputPath, records.join('\n') + '\n');
}
