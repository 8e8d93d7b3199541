// Diagrams and formulas in the source mode's preview of the real window:
// Mermaid draws a flowchart, KaTeX typesets inline and display formulas with
// its own fonts from the program's files, the front matter stays out of the
// preview, an edit elsewhere leaves a drawn diagram alone, and a broken
// diagram shows its error box and nothing else.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { startDriver, stopDriver } from './harness.mjs';
import {
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pollFor,
  preview,
  sourceEditor,
  toolbarButton,
  typeAtEnd,
  windowForSuite,
} from './editing.mjs';

before(startDriver);
after(stopDriver);

const home = {
  'diagrams.md': [
    '---',
    'title: Field notes',
    '---',
    '# Plan',
    '',
    '```mermaid',
    'graph TD',
    '  Start-->Finish',
    '```',
    '',
    'Energy $E=mc^2$ and more.',
    '',
    '$$',
    '\\int_0^1 x\\,dx = \\frac{1}{2}',
    '$$',
    '',
  ].join('\n'),
  'broken.md': ['# Broken', '', '```mermaid', 'graph TD', '  A[never closed --> B', '```', ''].join('\n'),
};

// What the preview holds of the two renderers.
const rendered = (app) =>
  app.script(
    `const page = document.querySelector(arguments[0]);
     if (!page) return null;
     return {
       diagrams: page.querySelectorAll('.mermaid-container > svg').length,
       errors: [...page.querySelectorAll('.mermaid-error')].map((box) => box.textContent),
       display: page.querySelectorAll('p + .katex-block > .katex-display').length,
       inline: [...page.querySelectorAll('p .katex annotation')].map((note) => note.textContent),
       text: page.textContent,
     };`,
    preview,
  );

// Opens `name` and shows it in source mode, which stays on once chosen.
async function showInSourceMode(app, name) {
  await openFromBrowser(app, name);
  if (await app.script(`return document.querySelector(arguments[0]) !== null`, sourceEditor)) return;
  await forgetShownEditor(app);
  await (await toolbarButton(app, '切换到源码模式')).click();
  await newEditorShown(app);
}

describe('diagrams and formulas in the preview', () => {
  const { shared, pictured } = windowForSuite(home, 'preview-rendering');

  pictured('a flowchart is drawn, formulas are typeset with the fonts of the program, the front matter stays out', async () => {
    const { app } = shared;
    await showInSourceMode(app, 'diagrams.md');
    const shown = await pollFor(
      () => rendered(app),
      (found) => found?.diagrams === 1 && found.display === 1 && found.inline.length === 1,
      'the diagram and both formulas rendered',
    );
    assert.deepEqual(shown.errors, []);
    assert.deepEqual(shown.inline, ['E=mc^2']);
    assert.ok(shown.text.includes('Energy '), 'the text around the formula stays');
    assert.ok(!shown.text.includes('Field notes'), 'no front matter in the preview');
    assert.equal(await app.script(`return document.querySelector(arguments[0] + ' svg').textContent.includes('Finish')`, preview), true);
    // The style sheet and the fonts it names come from the program's origin.
    const fonts = await pollFor(
      () =>
        app.script(`return {
          sheets: [...document.styleSheets].filter((sheet) => /katex/i.test(sheet.href ?? '')).map((sheet) => new URL(sheet.href).origin === location.origin),
          loaded: [...document.fonts].filter((face) => face.family.replace(/"/g, '') === 'KaTeX_Main' && face.status === 'loaded').length,
        }`),
      (found) => found.loaded > 0,
      'a KaTeX font loaded',
    );
    assert.deepEqual(fonts.sheets, [true]);

    // A key press elsewhere leaves the drawn diagram as it is.
    await app.script(`window.__e2eDiagram = document.querySelector(arguments[0] + ' .mermaid-container')`, preview);
    await typeAtEnd(app, sourceEditor, 'Then $y$ too.');
    await pollFor(() => rendered(app), (found) => found?.inline.includes('y'), 'the new formula typeset');
    assert.equal(await app.script(`return window.__e2eDiagram.isConnected && document.querySelectorAll('.mermaid-container').length === 1`), true);
  });

  pictured('a broken diagram shows its error box and leaves nothing else in the page', async () => {
    const { app } = shared;
    await showInSourceMode(app, 'broken.md');
    const shown = await pollFor(() => rendered(app), (found) => found?.errors.length === 1, 'the error box');
    assert.match(shown.errors[0], /^Diagram render failed: \S/);
    assert.equal(shown.diagrams, 0);
    assert.deepEqual(
      await app.script(`return {
        drawings: document.querySelectorAll('svg[id^="mermaid-"], [id^="dmermaid-"], [id^="imermaid-"]').length,
        bomb: document.body.textContent.includes('Syntax error'),
      }`),
      { drawings: 0, bomb: false },
    );
  });
});
