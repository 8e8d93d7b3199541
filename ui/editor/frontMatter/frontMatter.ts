// The metadata block at the top of a document: "---", one "key: value" line
// per entry, "---". Only a small subset of YAML is read and written: scalars
// and flat lists, one entry per line, no nesting and no inline comments.

export type FrontMatterScalar = boolean | null | number | string;
export type FrontMatterFieldValue = FrontMatterScalar | FrontMatterScalar[];
// A Map keeps the order in which keys first appear, numeric keys included.
export type FrontMatterData = Map<string, FrontMatterFieldValue>;

export interface FrontMatter {
  data: FrontMatterData;
}

export interface ParsedDocument {
  frontMatter: FrontMatter | null;
  body: string;
}

export interface FrontMatterLine {
  key: string;
  value: FrontMatterFieldValue;
}

const delimiter = '---';
const integerPattern = /^-?[0-9]+$/;
const decimalPattern = /^-?[0-9]+\.[0-9]+$/;
// A text holding any of these would read back as something else, so it is
// written in double quotes.
const quotedCharacters = /[:{}[\],&*?|>!%@#\-`"'\r\n]/;
const leadingDigit = /^[0-9]/;
const exponentForm = /^(-?)([0-9])(?:\.([0-9]+))?e([+-][0-9]+)$/;

function unquote(text: string): string {
  if (text.startsWith('"') && text.endsWith('"')) return text.slice(1, -1).replace(/\\([\\"])/g, '$1');
  if (text.startsWith("'") && text.endsWith("'")) return text.slice(1, -1);
  return text;
}

function parseScalar(text: string): FrontMatterScalar {
  if (text === 'true' || text === 'false') return text === 'true';
  if (text === 'null' || text === '~') return null;
  if (integerPattern.test(text) || decimalPattern.test(text)) return Number(text);
  return unquote(text);
}

// Items are split at every comma, quotes notwithstanding. An item that looks
// like a list stays a text: lists do not nest.
function parseList(text: string): FrontMatterScalar[] {
  if (text === '[]') return [];
  return text
    .slice(1, -1)
    .split(',')
    .map((item) => parseScalar(item.trim()));
}

export function parseFrontMatterValue(text: string): FrontMatterFieldValue {
  const trimmed = text.trim();
  if (trimmed.startsWith('[') && trimmed.endsWith(']')) return parseList(trimmed);
  return parseScalar(trimmed);
}

// "time: 12:30" splits at its first colon: the key "time", the text "12:30".
export function parseFrontMatterLine(line: string): FrontMatterLine | null {
  const colon = line.indexOf(':');
  if (colon === -1) return null;
  const key = line.slice(0, colon).trim();
  if (key === '') return null;
  const valueText = line.slice(colon + 1).trim();
  return { key, value: valueText === '' ? '' : parseFrontMatterValue(valueText) };
}

// The index of the "---" that closes the block: the first one after the
// opening three dashes that starts a line.
function closingDelimiter(text: string): number {
  let position = text.indexOf(delimiter, delimiter.length);
  while (position !== -1) {
    const before = text[position - 1];
    if (before === '\n' || before === '\r') return position;
    position = text.indexOf(delimiter, position + delimiter.length);
  }
  return -1;
}

function readBlock(block: string): FrontMatterData {
  const data: FrontMatterData = new Map();
  for (const rawLine of block.split('\n')) {
    const line = rawLine.trim();
    if (line === '' || line.startsWith('#')) continue;
    const entry = parseFrontMatterLine(line);
    if (entry) data.set(entry.key, entry.value);
  }
  return data;
}

function bodyAfter(text: string, closing: number): string {
  const rest = text.slice(closing + delimiter.length);
  if (rest.startsWith('\r\n')) return rest.slice(2);
  if (rest.startsWith('\n')) return rest.slice(1);
  return rest;
}

export function parseFrontMatter(text: string): ParsedDocument {
  const none = { frontMatter: null, body: text };
  if (!text.startsWith(delimiter)) return none;
  const firstLineEnd = text.indexOf('\n');
  if (firstLineEnd === -1) return none;
  const closing = closingDelimiter(text);
  if (closing === -1) return none;
  const block = text.slice(firstLineEnd + 1, closing).trim();
  if (block === '') return none;
  return { frontMatter: { data: readBlock(block) }, body: bodyAfter(text, closing) };
}

// The raw front-matter block that `text` begins with, its delimiters and the
// line end after it included; "" when it has none.
export function frontMatterBlock(text: string): string {
  return text.slice(0, text.length - parseFrontMatter(text).body.length);
}

// The shortest digits that read back as the same double, without the
// exponent form (1e21, 1e-7), which the reader would take for a text.
function numberText(value: number): string {
  const shortest = String(value);
  const match = exponentForm.exec(shortest);
  if (!match) return shortest;
  const [, sign, lead, fraction = '', exponentText] = match;
  const digits = lead + fraction;
  const exponent = Number(exponentText);
  if (exponent >= 0) return sign + digits.padEnd(exponent + 1, '0');
  return `${sign}0.${'0'.repeat(-exponent - 1)}${digits}`;
}

// A scalar as the panel and the editing form show it: plain, never quoted.
export function frontMatterScalarText(value: FrontMatterScalar): string {
  return typeof value === 'number' ? numberText(value) : String(value);
}

function formatText(text: string): string {
  if (!quotedCharacters.test(text) && !leadingDigit.test(text)) return text;
  return `"${text.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"`;
}

function formatScalar(value: FrontMatterScalar): string {
  return typeof value === 'string' ? formatText(value) : frontMatterScalarText(value);
}

export function formatFrontMatterValue(value: FrontMatterFieldValue): string {
  if (Array.isArray(value)) return `[${value.map(formatScalar).join(', ')}]`;
  return formatScalar(value);
}

// The key lines of a block, without its delimiters.
export function frontMatterLines(data: FrontMatterData): string {
  return [...data].map(([key, value]) => `${key}: ${formatFrontMatterValue(value)}`).join('\n');
}

// An empty map gives "---\n\n---\n", which reads back as no block at all.
export function serializeFrontMatter(data: FrontMatterData, body: string): string {
  return `${delimiter}\n${frontMatterLines(data)}\n${delimiter}\n${body}`;
}
