// The 1 MB benchmark document: 10,000 lines of headings, paragraphs with
// inline marks and links, lists, fenced code and tables. Variants hold other
// words in their paragraphs, so that documents opened side by side differ
// throughout while keeping the same shape, size, first heading and end.

const LINES = 10_000;
const TARGET_BYTES = 1_000_000;

export const firstHeading = 'Section 0';
export const lastHeading = 'The last heading';
export const lastLine = 'The last line of the benchmark document.';

const words = ['editor', 'markdown', 'preview', 'window', 'folder', 'notes', 'search', 'table', 'quick', 'render'];

function sentence(seed, length, variant) {
  let text = `Paragraph ${seed} with **bold**, *emphasis*, \`code\` and a [link](https://example.com/${seed})`;
  for (let i = 0; text.length < length; i++) text += ` ${words[(seed + i * (variant + 1)) % words.length]}`;
  return `${text}.`;
}

// One section of 25 lines; `paragraphLength` sets the length of its seven
// paragraph lines.
function section(index, paragraphLength, variant) {
  return [
    `## Section ${index}`,
    '',
    ...[0, 1, 2].map((i) => sentence(index * 7 + i, paragraphLength, variant)),
    '',
    `- first item of list ${index}`,
    `- second item with [a link](https://example.com/list/${index})`,
    `  - nested item ${index}`,
    '',
    '```js',
    `const section = ${index};`,
    'console.log(section * 2);',
    '```',
    '',
    '| name | value | note |',
    '| --- | ---: | --- |',
    `| row ${index} | ${index * 3} | plain |`,
    '',
    ...[3, 4, 5, 6].map((i) => sentence(index * 7 + i, paragraphLength, variant)),
    '',
  ];
}

function documentLines(paragraphLength, variant) {
  const ending = [`# ${lastHeading}`, '', lastLine];
  const lines = [];
  for (let index = 0; lines.length + 25 <= LINES - ending.length; index++) lines.push(...section(index, paragraphLength, variant));
  while (lines.length < LINES - ending.length) lines.push('');
  return [...lines, ...ending];
}

// The paragraph length is corrected a few times so the whole comes close
// to the target size (words make paragraphs overshoot a little).
export function benchmarkDocument(variant = 0) {
  let length = 80;
  let text = documentLines(length, variant).join('\n');
  const paragraphs = documentLines(length, variant).filter((line) => line.startsWith('Paragraph')).length;
  for (let step = 0; step < 3; step++) {
    length += Math.round((TARGET_BYTES - Buffer.byteLength(text)) / paragraphs);
    text = documentLines(length, variant).join('\n');
  }
  return text;
}

// "10,000 lines, 998,793 bytes".
export function documentSize(text) {
  return `${text.split('\n').length.toLocaleString('en-US')} lines, ${Buffer.byteLength(text).toLocaleString('en-US')} bytes`;
}
