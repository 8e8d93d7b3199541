// How the search panel reads its query: the pattern it highlights in
// snippets and replaces in files, under the three toggles.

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

// A letter, mark, digit or "_": a whole word may not touch one on either
// side, as the folder search counts words.
const wordCharacter = '[\\p{L}\\p{M}\\p{N}_]';

// The query as a pattern. A typed pattern keeps the engine's own syntax; a
// literal query is read with Unicode case folding, as the folder search
// reads it. Null when the typed pattern is not valid.
function patternOf(source: string, modes: SearchModes): RegExp | null {
  const flags = `g${modes.caseSensitive ? '' : 'i'}${modes.regex ? '' : 'u'}`;
  try {
    return new RegExp(source, flags);
  } catch {
    return null;
  }
}

// Why a typed pattern is not a valid regular expression, or null when it is.
export function patternError(query: string): string | null {
  try {
    new RegExp(query);
    return null;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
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

// The pattern replaced in files: the typed pattern, the literal query, or
// the literal query as a whole word (regular expressions off).
export function buildReplacePattern(query: string, modes: SearchModes): RegExp | null {
  if (modes.regex) return patternOf(query, modes);
  const literal = escapePattern(query);
  if (!modes.wholeWord) return patternOf(literal, modes);
  return patternOf(`(?<!${wordCharacter})${literal}(?!${wordCharacter})`, modes);
}

// Every match in the text replaced under the rules of a string replace ("$&"
// the match, "$1" a group, "$$" a dollar sign). An invalid pattern leaves
// the text as it is.
export function applyReplace(text: string, query: string, replacement: string, modes: SearchModes): string {
  const pattern = buildReplacePattern(query, modes);
  return pattern === null ? text : text.replace(pattern, replacement);
}
