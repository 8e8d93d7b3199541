// Where formulas stand in a preview element's text.

// A paragraph that is one display formula, "$$…$$" with only blanks around.
const displayFormula = /^\s*\$\$([\s\S]+?)\$\$\s*$/;

// One "$…$": a "$" next to no other "$", the shortest run after it that does
// not start with "$", and a "$" not followed by "$".
const inlineFormula = /(?<!\$)\$((?!\$)[\s\S]+?)\$(?!\$)/g;

export function displayFormulaOf(text: string): string | null {
  const match = displayFormula.exec(text);
  return match ? match[1].trim() : null;
}

export type MathPiece = { readonly text: string } | { readonly formula: string };

// The text as plain pieces and inline formulas. Stretches between "$$" pairs
// stay plain, "$$" included; an empty result means there is no formula.
export function inlineFormulaPieces(text: string): MathPiece[] {
  const pieces: MathPiece[] = [];
  let found = false;
  let plain = '';
  text.split('$$').forEach((part, index) => {
    if (index > 0) plain += '$$';
    if (index % 2 === 1) {
      plain += part;
      return;
    }
    let last = 0;
    for (const match of part.matchAll(inlineFormula)) {
      plain += part.slice(last, match.index);
      if (plain !== '') pieces.push({ text: plain });
      plain = '';
      pieces.push({ formula: match[1] });
      found = true;
      last = match.index + match[0].length;
    }
    plain += part.slice(last);
  });
  if (!found) return [];
  if (plain !== '') pieces.push({ text: plain });
  return pieces;
}
