// The reference for the conversion benchmark: Turndown, a widely used
// HTML-to-Markdown library, over the same extracted HTML files, best of
// the same number of rounds. Prints one JSON line like convert_bench.
import { readdirSync, readFileSync } from 'node:fs';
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

const inputs = readdirSync(folder).filter((name) => name.endsWith('.html')).sort()
  .map((name) => readFileSync(join(folder, name), 'utf8'));
const service = new TurndownService({ headingStyle: 'atx', codeBlockStyle: 'fenced' });
let best = Infinity;
let output = 0;
for (let round = 0; round < ROUNDS; round++) {
  output = 0;
  const start = performance.now();
  for (const html of inputs) output += service.turndown(html).length;
  best = Math.min(best, performance.now() - start);
}
console.log(JSON.stringify({ pages: inputs.length, markdown_chars: output, ms: Number(best.toFixed(3)) }));
