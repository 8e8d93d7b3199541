// How far two outputs of the same pages agree: for each page, the word-set
// overlap of our Markdown with the reference's (shared words over all
// words, 1 when both say the same words, 0 when they share none), the
// median over the pages, the pages under LOW with both lengths, and, where
// our records carry the method, the pages that took the fallback.
// Usage: node bench/overlap.mjs OURS.jsonl REFERENCE.jsonl
// Each file holds one JSON record a line: {page, markdown[, method]}.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

export const LOW = 0.5;

// Ideographic and kana characters are words each (their texts run without
// spaces); every other run of letters, digits and marks is one word.
const IDEOGRAPHIC = String.raw`\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}`;
const WORD = new RegExp(String.raw`[${IDEOGRAPHIC}]|[[\p{L}\p{N}\p{M}]--[${IDEOGRAPHIC}]]+`, 'gv');

// The words of a text, lower-cased.
export function wordSet(text) {
  const words = new Set();
  for (const [word] of text.matchAll(WORD)) words.add(word.toLowerCase());
  return words;
}

export function overlap(ours, reference) {
  const a = wordSet(ours);
  const b = wordSet(reference);
  if (a.size === 0 && b.size === 0) return 1;
  let shared = 0;
  for (const word of a) if (b.has(word)) shared++;
  return shared / (a.size + b.size - shared);
}

export function median(values) {
  const sorted = [...values].sort((x, y) => x - y);
  if (sorted.length === 0) return NaN;
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function readRecords(path) {
  const records = new Map();
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    if (!line) continue;
    const record = JSON.parse(line);
    records.set(record.page, record);
  }
  return records;
}

// The comparison of two record files as printable lines.
export function compare(ours, reference) {
  const rows = [];
  for (const [page, record] of ours) {
    const other = reference.get(page);
    if (!other) throw new Error(`the reference has no output for ${page}`);
    rows.push({
      page,
      overlap: overlap(record.markdown, other.markdown),
      ours: record.markdown.length,
      reference: other.markdown.length,
      fallback: record.method === 'fallback',
    });
  }
  if (rows.length !== reference.size) throw new Error('the reference has outputs for pages we do not');
  rows.sort((x, y) => x.overlap - y.overlap || x.page.localeCompare(y.page));
  const lines = [`overlap: median ${median(rows.map((row) => row.overlap)).toFixed(3)} over ${rows.length} pages`];
  const low = rows.filter((row) => row.overlap < LOW);
  lines.push(`overlap under ${LOW}: ${low.length} pages (characters: ours / reference)`);
  for (const row of low) {
    lines.push(`  ${row.overlap.toFixed(3)}  ${row.page}  ${row.ours} / ${row.reference}${row.fallback ? '  (fallback)' : ''}`);
  }
  if ([...ours.values()].some((record) => 'method' in record)) {
    const fallbacks = rows.filter((row) => row.fallback).map((row) => row.page).sort();
    lines.push(`fallback: ${fallbacks.length} pages${fallbacks.length ? `: ${fallbacks.join(' ')}` : ''}`);
  }
  return lines;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [oursPath, referencePath] = process.argv.slice(2);
  for (const line of compare(readRecords(oursPath), readRecords(referencePath))) console.log(line);
}
