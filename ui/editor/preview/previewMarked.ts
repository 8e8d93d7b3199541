import { Lexer, Parser, Tokenizer, getDefaults, type Token } from 'marked';

// The web view's regular-expression engine runs some of marked's patterns
// without compiling them, and then tries a pattern that starts with "^" at
// every position of the text it is given: each token costs time in
// proportion to the rest of the document, and a large document takes
// seconds. A sticky copy of such a pattern is tried at the start only, which
// is all that "^" allows anyway.
class StartAnchoredRule extends RegExp {
  override exec(text: string): RegExpExecArray | null {
    this.lastIndex = 0;
    return super.exec(text);
  }
}

// Whether "^" anchors the whole pattern: the source and every alternative
// outside groups and character classes start with it.
export function anchorsWholePattern(source: string): boolean {
  if (!source.startsWith('^')) return false;
  let depth = 0;
  let inClass = false;
  for (let i = 1; i < source.length; i++) {
    const char = source[i];
    if (char === '\\') i++;
    else if (inClass) inClass = char !== ']';
    else if (char === '[') inClass = true;
    else if (char === '(') depth++;
    else if (char === ')') depth--;
    else if (char === '|' && depth === 0 && source[i + 1] !== '^') return false;
  }
  return true;
}

// marked's rule for a run of plain inline text looks behind itself before a
// web address or "www.", and a pattern that looks behind is never compiled
// by the web view: it takes about a tenth of the whole time to open a large
// document. Without those two looks the pattern can only end earlier, right
// before such an address; only there is the full pattern asked. Each look
// behind and the address it guards, as marked writes them:
const GUARDED_ADDRESSES = [
  ['(?<![a-zA-Z])', '(?:[hH][tT][tT][pP][sS]?|[fF][tT][pP]):\\/\\/'],
  ['(?<![^\\s*_~(])', 'www\\.'],
];
const ADDRESS_START = /^(?:(?:[hH][tT][tT][pP][sS]?|[fF][tT][pP]):\/\/|www\.)/;

class InlineTextRule extends StartAnchoredRule {
  readonly #quick: StartAnchoredRule;

  constructor(rule: RegExp, quickSource: string) {
    super(rule.source, `${rule.flags}y`);
    this.#quick = new StartAnchoredRule(quickSource, `${rule.flags}y`);
  }

  override exec(text: string): RegExpExecArray | null {
    const quick = this.#quick.exec(text);
    if (quick && !ADDRESS_START.test(text.slice(quick[0].length))) return quick;
    return super.exec(text);
  }
}

function withoutLookbehinds(source: string): string | null {
  let quick = source;
  for (const [look, address] of GUARDED_ADDRESSES) {
    if (!quick.includes(look + address)) return null;
    quick = quick.replace(look + address, address);
  }
  return quick.includes('(?<') ? null : quick;
}

function startAnchored(rule: RegExp, name: string): RegExp {
  if (!anchorsWholePattern(rule.source) || /[gmy]/.test(rule.flags)) return rule;
  const quickText = name === 'text' ? withoutLookbehinds(rule.source) : null;
  if (quickText) return new InlineTextRule(rule, quickText);
  return new StartAnchoredRule(rule.source, `${rule.flags}y`);
}

const anchoredSets = new WeakMap<object, Record<string, RegExp>>();

function anchoredSet<T extends Record<string, RegExp>>(rules: T): T {
  let anchored = anchoredSets.get(rules);
  if (!anchored) {
    anchored = Object.fromEntries(Object.entries(rules).map(([name, rule]) => [name, startAnchored(rule, name)]));
    anchoredSets.set(rules, anchored);
  }
  return anchored as T;
}

const UNDERLINE = /^ {0,3}(?:=+|-+)[ \t]*$/;
const BLANK = /^[ \t]*$/;

// Whether the text can start a setext heading: some line after the first,
// before a blank line, is a row of "=" or "-". marked's pattern for these
// headings is slow to fail in the web view, and it is tried at the start of
// every paragraph.
function maySetextHeading(src: string): boolean {
  for (let end = src.indexOf('\n'); end >= 0; ) {
    const next = src.indexOf('\n', end + 1);
    const line = src.slice(end + 1, next < 0 ? src.length : next);
    if (UNDERLINE.test(line)) return true;
    if (BLANK.test(line)) return false;
    end = next;
  }
  return false;
}

class PreviewTokenizer extends Tokenizer {
  override lheading(src: string) {
    return maySetextHeading(src) ? super.lheading(src) : undefined;
  }
}

// marked's own defaults (GitHub-flavoured Markdown on, single line breaks
// kept as text), held here so that a change of marked's shared defaults
// elsewhere cannot change the preview.
const tokenizer = new PreviewTokenizer();
const markedOptions = { ...getDefaults(), tokenizer };

// A lexer with marked's default rules, made start-anchored. Every lexer
// shares the one tokenizer and hands it its rules when it is created.
export function createPreviewLexer(): Lexer {
  const lexer = new Lexer(markedOptions);
  const rules = tokenizer.rules;
  tokenizer.rules = { ...rules, block: anchoredSet(rules.block), inline: anchoredSet(rules.inline) };
  return lexer;
}

export function renderTokens(tokens: Token[]): string {
  return Parser.parse(tokens, markedOptions);
}
