// How the search panel reads its query: the pattern it highlights in
// snippets under the three toggles. Searching and replacing are native.

export interface SearchModes {
  caseSensitive: boolean;
  wholeWord: boolean;
  regex: boolean;
}

// A piece of a snippet, marked where it matches the query.
export interface SnippetPart {
  text: string;
  marked: boolean;
}

// The characters that mean something in a pattern, each preceded by a
// backslash so the query is taken literally.
export function escapePattern(query: string): string {
  return query.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// The query as a pattern, read in Unicode mode as the folder search reads it
// (classes such as \p{Han}, case folding); a typed pattern that this mode
// refuses is tried without it. Null when the typed pattern is not valid.
function patternOf(source: string, modes: SearchModes): RegExp | null {
  const flags = `g${modes.caseSensitive ? '' : 'i'}`;
  for (const unicode of modes.regex ? ['u', ''] : ['u']) {
    try {
      return new RegExp(source, flags + unicode);
    } catch {
      // the next reading, if any
    }
  }
  return null;
}

// The snippet cut into plain and marked parts. Every match of the query is
// marked; a match of nothing marks nothing. Whole word plays no part here. A
// blank query or an invalid pattern leaves the snippet unmarked.
export function highlightParts(snippet: string, query: string, modes: SearchModes): SnippetPart[] {
  const unmarked = [{ text: snippet, marked: false }];
  if (query.trim() === '') return unmarked;
  const pattern = patternOf(modes.regex ? query : escapePattern(query), modes);
  if (pattern === null) return unmarked;
  const parts: SnippetPart[] = [];
  let shown = 0;
  for (const match of snippet.matchAll(pattern)) {
    if (match[0] === '') continue;
    if (match.index > shown) parts.push({ text: snippet.slice(shown, match.index), marked: false });
    parts.push({ text: match[0], marked: true });
    shown = match.index + match[0].length;
  }
  if (shown < snippet.length) parts.push({ text: snippet.slice(shown), marked: false });
  return parts.length === 0 ? unmarked : parts;
}
