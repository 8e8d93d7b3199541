// The reference for the conversion benchmark: Turndown, a widely used
// HTML-to-Markdown library, over the same extracted HTML files, best of
// the same number of rounds. Prints one JSON line like convert_bench, and
// writes the last round's Markdown to "reference.jsonl" in the folder, one
// JSON record a line, for the comparison with ours.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const ROUNDS = 5;
const folder = process.argv[2];

let TurndownService;
try {
  ({ default: TurndownService } = await import('turndown'));
} catch {
  console.error('The reference needs the npm package "turndown" (not installed).');
  process.exit(3);
}

const names = readdirSync(folder).filter((name) => name.endsWith('.html')).sort();
const inputs = names.map((name) => readFileSync(join(folder, name), 'utf8'));
const service = new TurndownService({ headingStyle: 'atx', codeBlockStyle: 'fenced' });
let best = Infinity;
let output = 0;
const markdown = [];
for (let round = 0; round < ROUNDS; round++) {
  output = 0;
  const start = performance.now();
  inputs.forEach((html, i) => {
    markdown[i] = service.turndown(html);
    output += markdown[i].length;
  });
  best = Math.min(best, performance.now() - start);
}
const records = names.map((page, i) => JSON.stringify({ page, markdown: markdown[i] }));
writeFileSync(join(folder, 'reference.jsonl'), records.join('\n') + '\n');
console.log(JSON.stringify({ pages: inputs.length, markdown_chars: output, ms: Number(best.toFixed(3)) }));
