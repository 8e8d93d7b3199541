import { bench, describe } from 'vitest';
import { indexFiles, rankFiles } from '../../ui/workspace/quickOpenRules';

// The files of a tree of 100,000 entries, named as in listing_bench: one
// name in ten Chinese, spread over 1,000 folders.
const files = indexFiles(
  Array.from({ length: 98_890 }, (_, n) => {
    const name = `${n % 10 === 0 ? '笔记' : 'note'}-${n}.md`;
    return { name, path: `/tree/part-${n % 10}/chapter-${n % 100}/section-${n % 1000}/${name}` };
  }),
);

describe('quick open, one key press on 98,890 files', () => {
  // A scattered query: every name is walked letter by letter.
  bench('ranking for "nt42"', () => {
    rankFiles(files, 'nt42');
  });

  bench('ranking for "4"', () => {
    rankFiles(files, '4');
  });

  // What any ranking pays at least: one look at every lower-cased name.
  bench('reference: a plain substring filter', () => {
    files.filter((file) => file.lowerName.includes('nt42'));
  });
});
