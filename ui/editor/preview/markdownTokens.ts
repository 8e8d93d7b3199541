import type { Links, Token, Tokens } from 'marked';

// The tokens directly inside a token, in document order: a list's items, a
// table's cells, and otherwise its own children.
export function childTokens(token: Token): Token[] {
  if (token.type === 'list') return (token as Tokens.List).items;
  if (token.type === 'table') {
    const table = token as Tokens.Table;
    return [...table.header, ...table.rows.flat()].flatMap((cell) => cell.tokens);
  }
  return (token as Tokens.Generic).tokens ?? [];
}

// Calls `visit` with the token and every token inside it, in document order.
function walkToken(token: Token, visit: (token: Token) => void): void {
  visit(token);
  for (const child of childTokens(token)) walkToken(child, visit);
}

// The link definitions a block registers while it is lexed, in order.
export function linkDefinitions(token: Token): Tokens.Def[] {
  const definitions: Tokens.Def[] = [];
  walkToken(token, (inner) => {
    if (inner.type === 'def') definitions.push(inner as Tokens.Def);
  });
  return definitions;
}

// The document's reference links: the first definition of a label wins, as
// when marked lexes the whole text.
export function collectLinks(definitionLists: Iterable<Tokens.Def[]>): Links {
  const links: Links = Object.create(null);
  for (const definitions of definitionLists) {
    for (const { tag, href, title } of definitions) {
      if (!(tag in links)) links[tag] = { href, title };
    }
  }
  return links;
}

export function sameLinks(a: Links, b: Links): boolean {
  const labels = Object.keys(a);
  if (labels.length !== Object.keys(b).length) return false;
  return labels.every((label) => label in b && a[label].href === b[label].href && a[label].title === b[label].title);
}
