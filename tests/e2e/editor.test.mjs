// Editing documents in the real window as a user does: opening them from the
// file browser, typing in the WYSIWYG and the source editor, saving with
// Ctrl+S, the auto save, reading a document again in another encoding,
// front matter, undo and redo, raw HTML in the preview, and the last edit
// saved as the window closes.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { By, Key } from 'selenium-webdriver';
import { fixtures, LIMIT_MS, LONG_DOCUMENT_MS, pressKey, startDriver, stopDriver } from './harness.mjs';
import {
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pollFor,
  pressCtrl,
  preview,
  shownText,
  sourceEditor,
  sourceLines,
  statusText,
  toolbarButton,
  typeAtEnd,
  typeAtEndByKeyboard,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { byTestId, elementSoon, expectSoon } from './page.mjs';
import { benchmarkDocument, firstHeading, lastLine } from '../../bench/largeDocument.mjs';

before(startDriver);
after(stopDriver);

const gbkBytes = await readFile(path.join(fixtures, 'gbk-notes.md'));
const welcomeText = await readFile(path.join(fixtures, 'welcome.md'), 'utf8');
const frontMatterText = await readFile(path.join(fixtures, 'front-matter.md'), 'utf8');
const frontMatterBlock = '---\ntitle: Trip notes\ntags: [travel, 2024]\n---\n';
// Two edits typed within this time are one step of an editor's undo history.
const HISTORY_GROUP_MS = 500;
const AUTO_SAVE_MS = 10_000;
const savedAt = /^\d{2}:\d{2}:\d{2}$/;

// Every document opened below lies in HOME, the working folder, which the
// file browser lists at the first start.
const steps = '# Steps\n\nStart.';
// Every construct the editor's serializer writes otherwise than it was typed.
const untouchedConstructs = [
  '---',
  'title: Kept',
  '---',
  '',
  'Notes',
  '=====',
  '',
  '- one',
  '- two',
  '',
  'Line one  ',
  'line two with [a link][site].',
  '',
  'Edit me.',
  '',
  '    indented code',
  '',
  '| a | long b |',
  '|---|:-:|',
  '| 1 | 2 |',
  '',
  '* * *',
  '',
  'Part',
  '----',
  '',
  '[site]: https://example.com "Site"',
  '',
].join('\n');
const home = {
  'welcome.md': welcomeText,
  'gbk-notes.md': gbkBytes,
  'gbk-save.md': gbkBytes,
  'gbk-reread.md': gbkBytes,
  'front-matter.md': frontMatterText,
  'long-front.md': `---\ntitle: Long\nsummary: ${'word '.repeat(1200).trim()}\nsource: https://example.com/${'a'.repeat(5000)}\n---\n\n# Body heading\n\nBody text.\n`,
  'untouched.md': untouchedConstructs,
  'source.md': '# Source\n\nFirst paragraph.\n',
  'switch.md': '# Switch\n\nBefore',
  'autosave.md': '# Auto\n\nWaiting.',
  'undo-wysiwyg-keys.md': steps,
  'undo-wysiwyg-buttons.md': steps,
  'undo-source-keys.md': steps,
  'undo-source-buttons.md': steps,
  'raw-html.md': [
    '# Raw HTML',
    '',
    // Would post a command writing ran.txt into HOME, and raise a flag.
    `<img src="missing-picture.png" onerror="window.__documentRan = 'img'; window.webkit.messageHandlers.norvane.postMessage({ cmd: 'write_file', payload: JSON.stringify({ path: 'ran.txt', content: 'ran' }) })">`,
    '',
    `<script>window.__documentRan = 'script'</script>`,
    '',
    `<p><a href="javascript:window.__documentRan='link'">link</a></p>`,
    '',
  ].join('\n'),
  'close-wysiwyg.md': '# Closing\n\nLast words',
  'long.md': longText(),
  'pieces.md': benchmarkDocument(),
  'close-source.md': '# Closing\n\nLast words',
};

// Documents whose first block is each kind the editor writes otherwise than
// a paragraph, followed by the paragraph a test edits.
const firstBlocks = {
  'first-heading.md': '# Heading\n\nText.\n',
  'first-list.md': '* one\n* two\n\nText.\n',
  'first-quote.md': '> quoted\nlazy\n\nText.\n',
  'first-fence.md': '```js\nlet a = 1;\n```\n\nText.\n',
  'first-front-matter.md': '---\ntitle: First\n---\n# Body\n\nText.\n',
};
Object.assign(home, firstBlocks);

// About 1 MB of sections whose long paragraphs wrap: the source editor guesses
// the height of lines it has not drawn, and the preview is rendered over many
// frames. Shorter documents did not show the place slipping.
function longText() {
  const paragraph = (k) => `Paragraph ${k} ${'with words that wrap across the pane '.repeat(8)}end.`;
  const sections = Array.from({ length: 1500 }, (_, k) => [`## Section ${k}`, '', paragraph(k), '', `- item ${k}`, '', paragraph(k + 1), ''].join('\n'));
  return `${sections.join('\n')}\n# The end\n`;
}

// The text's lines as the WYSIWYG editor shows them: blocks without their
// Markdown marks and without blank lines.
function shownLines(markdown) {
  return markdown
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => line.replace(/^(#+ |- )/, ''));
}

const wysiwygLines = async (app) => {
  const text = await shownText(app, wysiwygEditor);
  return text === null ? null : text.split('\n').filter((line) => line.trim() !== '');
};

const previewHeadings = (app, level) =>
  app.script(`return [...document.querySelectorAll(arguments[0] + ' ' + arguments[1])].map((h) => h.textContent)`, preview, `h${level}`);

// The file's bytes once `accepts` takes their UTF-8 text.
function fileOnceWritten(file, accepts, what, ms) {
  return pollFor(
    async () => readFile(file),
    (bytes) => accepts(bytes.toString('utf8')),
    what,
    ms,
  );
}

// Strictly decoded: a byte sequence that is not UTF-8 fails the test.
const utf8 = (bytes) => new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);

const modeToggle = (app) => elementSoon(app, By.css('button[title="切换到源码模式"], button[title="切换到可视化编辑"]'));

// Switches the editor mode with the toolbar's button when it is not `mode`
// already, and waits for the other editor when a document is shown.
async function useMode(app, mode) {
  const toggle = await modeToggle(app);
  if ((await toggle.getAttribute('aria-pressed')) === String(mode === 'source')) return;
  const editorWasShown = await app.script(`return document.querySelector(arguments[0]) !== null`, `${wysiwygEditor}, ${sourceEditor}`);
  await forgetShownEditor(app);
  await toggle.click();
  if (editorWasShown) await newEditorShown(app);
}

describe('editing documents', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'editor');

  pictured('opens a UTF-8 and a GBK document with their text and encoding', async (t) => {
    const { app } = shared;
    const cases = [
      { name: 'welcome.md', encoding: 'UTF-8', text: welcomeText },
      { name: 'gbk-notes.md', encoding: 'GBK', text: new TextDecoder('gbk').decode(gbkBytes) },
    ];
    for (const { name, encoding, text } of cases) {
      await t.test(name, async () => {
        await openFromBrowser(app, name);
        await expectSoon(() => wysiwygLines(app), shownLines(text), 'the text shown');
        assert.equal(await statusText(app, 'stats-encoding'), encoding);
      });
    }
  });

  pictured('an edit typed in the WYSIWYG editor and saved with Ctrl+S is on disk as UTF-8', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'gbk-save.md');
    assert.equal(await statusText(app, 'stats-encoding'), 'GBK');
    // Two spaces in a row stay two plain spaces.
    await typeAtEnd(app, wysiwygEditor, ' done  twice');
    await pressCtrl(app, 's');
    const bytes = await fileOnceWritten(file('gbk-save.md'), (text) => text.includes('twice'), 'the edit saved');
    assert.notDeepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'no byte-order mark');
    const saved = utf8(bytes);
    // The whole document as the editor writes Markdown (either bullet).
    assert.match(saved, /^# 会议纪要\n\n今天讨论了编码检测。\n\n([-*]) 第一项\n\1 第二项 done {2}twice\n$/);
    await expectSoon(() => statusText(app, 'stats-encoding'), 'UTF-8', 'the encoding shown after the save');
    const [word, time] = (await statusText(app, 'save-status')).split(' ');
    assert.equal(word, '已手动保存');
    assert.match(time, savedAt);
    // Opened again, the file is read as the UTF-8 it now is, not as GBK.
    await openFromBrowser(app, 'welcome.md');
    await openFromBrowser(app, 'gbk-save.md');
    await expectSoon(() => wysiwygLines(app), ['会议纪要', '今天讨论了编码检测。', '第一项', '第二项 done  twice'], 'the saved text read again');
    assert.equal(await statusText(app, 'stats-encoding'), 'UTF-8');
  });

  pictured('an edit in source mode updates the preview and is saved with Ctrl+S', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'source.md');
    await useMode(app, 'source');
    await expectSoon(() => previewHeadings(app, 1), ['Source'], 'the preview of the loaded text');
    await typeAtEnd(app, sourceEditor, Key.ENTER, '## Added in source');
    await expectSoon(() => previewHeadings(app, 2), ['Added in source'], 'the preview following the edit');
    await pressCtrl(app, 's');
    const expected = '# Source\n\nFirst paragraph.\n\n## Added in source';
    await fileOnceWritten(file('source.md'), (text) => text === expected, 'the source edit saved');
    await useMode(app, 'wysiwyg');
    await expectSoon(() => wysiwygLines(app), ['Source', 'First paragraph.', 'Added in source'], 'the WYSIWYG editor after the switch');
  });

  pictured('an edit typed right before switching to source mode is in the source editor', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'switch.md');
    await typeAtEnd(app, wysiwygEditor, ' quick');
    // At once: the WYSIWYG editor reports an edit only half a second later.
    await useMode(app, 'source');
    // The text keeps its end without a line break.
    await expectSoon(() => sourceLines(app), ['# Switch', '', 'Before quick'], 'the edit in the source editor');
    await useMode(app, 'wysiwyg');
  });

  pictured('the encoding menu reads the document again in the encoding picked', async (t) => {
    const { app } = shared;
    await openFromBrowser(app, 'gbk-reread.md');
    const cases = [
      { pick: 'ISO-8859-1', text: gbkBytes.toString('latin1') },
      { pick: 'GBK', text: new TextDecoder('gbk').decode(gbkBytes) },
    ];
    for (const { pick, text } of cases) {
      await t.test(pick, async () => {
        await forgetShownEditor(app);
        await (await elementSoon(app, byTestId('encoding-button'))).click();
        await (await elementSoon(app, By.xpath(`//*[@role="menuitem"][normalize-space(.)="${pick}"]`))).click();
        await newEditorShown(app);
        await expectSoon(() => wysiwygLines(app), shownLines(text), 'the text read again');
        assert.equal(await statusText(app, 'stats-encoding'), pick);
      });
    }
    assert.deepEqual(await readFile(file('gbk-reread.md')), gbkBytes, 'reading again writes nothing');
  });

  pictured('front matter stays as it was when the WYSIWYG editor saves an edit', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'front-matter.md');
    await expectSoon(() => wysiwygLines(app), ['Trip', 'First day.'], 'only the body in the editor');
    await typeAtEnd(app, wysiwygEditor, ' Sunny.');
    await pressCtrl(app, 's');
    const saved = (await fileOnceWritten(file('front-matter.md'), (text) => text.includes('Sunny'), 'the edit saved')).toString('utf8');
    assert.ok(saved.startsWith(frontMatterBlock), `the block kept at the start of ${JSON.stringify(saved)}`);
    assert.equal(saved.slice(frontMatterBlock.length).trim(), '# Trip\n\nFirst day. Sunny.');
  });

  pictured('long front matter leaves the editor its room and its body in sight, down to the smallest window', async (t) => {
    const { app } = shared;
    await openFromBrowser(app, 'long-front.md');
    // The panel's and the editor's heights, whether the panel overflows
    // sideways, and whether the body's heading is what the page shows at
    // its place (nothing covers it, and it lies inside the window).
    const layout = () =>
      app.script(
        `const panel = document.querySelector('[data-testid="front-matter-panel"]');
         const wrapper = document.querySelector('[data-shown-editor]');
         const heading = document.querySelector(arguments[0] + ' h1');
         if (!wrapper || heading?.textContent !== 'Body heading') return null;
         const box = heading.getBoundingClientRect();
         const seen = heading.contains(document.elementFromPoint(box.left + Math.min(20, box.width / 2), box.top + box.height / 2));
         return { panel: panel?.offsetHeight, editor: wrapper.offsetHeight, sideways: panel ? panel.scrollWidth > panel.clientWidth : null, seen, width: innerWidth };`,
        wysiwygEditor,
      );
    const window = app.session.manage().window();
    try {
      for (const size of [{ width: 1200, height: 800 }, { width: 800, height: 600 }]) {
        await t.test(`${size.width}×${size.height}`, async () => {
          await window.setRect(size);
          // Measured once the page has the new size.
          const shown = await pollFor(
            layout,
            (found) => found?.width === size.width && found.editor >= 250 && found.seen,
            'the body in sight',
          );
          assert.equal(shown.sideways, false, 'long values wrap');
          assert.ok(shown.panel < shown.editor, `the panel (${shown.panel} px) stays below the editor (${shown.editor} px)`);
        });
      }
    } finally {
      await window.setRect({ width: 1200, height: 800 });
    }
  });

  pictured('an edit in one paragraph saves only that paragraph anew', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'untouched.md');
    const paragraph = await elementSoon(app, By.xpath(`//*[contains(@class, "editor")]//p[normalize-space(.)="Edit me."]`));
    await paragraph.click();
    await app.session.actions().sendKeys(Key.END, ' Now').perform();
    await pressCtrl(app, 's');
    const saved = await fileOnceWritten(file('untouched.md'), (text) => text.includes('Now'), 'the edit saved');
    assert.equal(utf8(saved), untouchedConstructs.replace('Edit me.', 'Edit me. Now'));
  });

  pictured('keys typed at the end and saved keep the first block byte for byte, whatever its kind', async (t) => {
    const { app } = shared;
    for (const [name, loaded] of Object.entries(firstBlocks)) {
      await t.test(name, async () => {
        await openFromBrowser(app, name);
        await typeAtEndByKeyboard(app, wysiwygEditor, ' More');
        await pollFor(() => shownText(app, wysiwygEditor), (text) => text.trimEnd().endsWith('Text. More'), 'the typed keys shown');
        await pressKey('ctrl+s');
        const saved = await fileOnceWritten(file(name), (text) => text.includes('More'), 'the edit saved');
        assert.equal(utf8(saved), loaded.replace('Text.\n', 'Text. More\n'));
      });
    }
  });

  pictured('the auto save writes an edit ten seconds after the last change', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'autosave.md');
    await typeAtEnd(app, wysiwygEditor, ' Later.');
    const typed = performance.now();
    await fileOnceWritten(file('autosave.md'), (text) => text.includes('Later.'), 'the auto save', AUTO_SAVE_MS + LIMIT_MS);
    const after = performance.now() - typed;
    assert.ok(after >= AUTO_SAVE_MS - 500, `written ${after} ms after the edit, not before the delay`);
    assert.equal(utf8(await readFile(file('autosave.md'))).trim(), '# Auto\n\nWaiting. Later.');
    // The status bar changes once the write's answer reaches the page, a
    // moment after the file is on disk.
    const status = await pollFor(() => statusText(app, 'save-status'), (text) => text?.startsWith('已自动保存') ?? false, 'the auto save shown');
    const [word, time] = status.split(' ');
    assert.equal(word, '已自动保存');
    assert.match(time, savedAt);
  });

  pictured('undo and redo take one step back and forth in both editors', async (t) => {
    const { app } = shared;
    const byKeys = { undo: () => pressCtrl(app, 'z'), redo: () => pressCtrl(app, 'y') };
    // The toolbar's buttons, once their polled state lets them be pressed.
    const pressButton = (title) => async () => {
      const button = await toolbarButton(app, title);
      await pollFor(() => button.isEnabled(), Boolean, `${title} enabled`);
      await button.click();
    };
    const byButtons = { undo: pressButton('撤销'), redo: pressButton('重做') };
    const shown = {
      wysiwyg: async () => (await wysiwygLines(app)).at(-1),
      source: async () => (await sourceLines(app)).at(-1),
    };
    const cases = [
      { mode: 'wysiwyg', via: 'Ctrl+Z and Ctrl+Y', name: 'undo-wysiwyg-keys.md', steps: byKeys },
      { mode: 'wysiwyg', via: 'the toolbar buttons', name: 'undo-wysiwyg-buttons.md', steps: byButtons },
      { mode: 'source', via: 'Ctrl+Z and Ctrl+Y', name: 'undo-source-keys.md', steps: byKeys },
      { mode: 'source', via: 'the toolbar buttons', name: 'undo-source-buttons.md', steps: byButtons },
    ];
    for (const { mode, via, name, steps: step } of cases) {
      await t.test(`${mode} editor, ${via}`, async () => {
        await useMode(app, mode);
        await openFromBrowser(app, name);
        const editor = mode === 'source' ? sourceEditor : wysiwygEditor;
        await typeAtEnd(app, editor, ' one');
        // A pause, as between two edits made apart, so the second is a step
        // of its own. That step is one key: on a loaded machine the keys of
        // a word can come further apart than the pause that ends a step.
        await sleep(HISTORY_GROUP_MS + 200);
        await app.session.actions().sendKeys('!').perform();
        await expectSoon(shown[mode], 'Start. one!', 'both edits shown');
        await step.undo();
        await expectSoon(shown[mode], 'Start. one', 'one step undone');
        await step.redo();
        await expectSoon(shown[mode], 'Start. one!', 'one step redone');
      });
    }
    await useMode(app, 'wysiwyg');
  });

  pictured('raw HTML of a document never runs script in the source mode preview', async () => {
    const { app } = shared;
    await useMode(app, 'source');
    await openFromBrowser(app, 'raw-html.md');
    await expectSoon(() => previewHeadings(app, 1), ['Raw HTML'], 'the preview shown');
    // Typed live, the preview renders it again at once.
    await typeAtEnd(app, sourceEditor, Key.ENTER, `<img src="typed-picture.png" onerror="window.__documentRan = 'typed'">`);
    const images = () =>
      app.script(
        `return [...document.querySelectorAll(arguments[0] + ' img')]
           .map((image) => ({ src: image.getAttribute('src'), failed: image.complete && image.naturalWidth === 0, handler: image.getAttribute('onerror') }))`,
        preview,
      );
    // Both pictures, looked for beside the document through the app's route
    // for local images, have failed to load, so an error handler would have
    // run.
    const besideDocument = (name) => `norvane://localhost/local-file/${encodeURIComponent(`./${name}`)}`;
    await expectSoon(
      images,
      [
        { src: besideDocument('missing-picture.png'), failed: true, handler: null },
        { src: besideDocument('typed-picture.png'), failed: true, handler: null },
      ],
      'the pictures, failed to load, without their handlers',
    );
    const link = await elementSoon(app, By.css(`${preview} a`));
    assert.equal(await link.getAttribute('href'), null, 'the script address is gone');
    await link.click();
    assert.equal(await app.script(`return document.querySelector(arguments[0] + ' script')`, preview), null, 'no script element');
    assert.equal(await app.script('return window.__documentRan ?? null'), null, 'no script of the document ran');
    assert.equal(existsSync(file('ran.txt')), false, 'no command was called');
    await useMode(app, 'wysiwyg');
  });

  pictured('switching to source mode halfway down a long document keeps the place in both panes', async () => {
    const { app } = shared;
    const lastBlock = () => app.script(`return document.querySelector(arguments[0])?.lastElementChild?.textContent ?? null`, wysiwygEditor);
    await useMode(app, 'wysiwyg');
    await openFromBrowser(app, 'long.md', LONG_DOCUMENT_MS);
    await pollFor(lastBlock, (text) => text === 'The end', 'the long document shown', LONG_DOCUMENT_MS);
    await app.script(`const w = document.querySelector('[data-scroll-wrapper][data-shown-editor]'); w.scrollTop = (w.scrollHeight - w.clientHeight) / 2`);
    await useMode(app, 'source');
    const lastHeading = () => previewHeadings(app, 1).then((headings) => headings.at(-1));
    await pollFor(lastHeading, (heading) => heading === 'The end', 'the whole preview', LONG_DOCUMENT_MS);
    const ratios = () =>
      app.script(`
        const ratio = (pane) => Math.round((100 * pane.scrollTop) / (pane.scrollHeight - pane.clientHeight)) / 100;
        const editor = document.querySelector('.cm-editor').parentElement.parentElement;
        return [ratio(editor), ratio(document.querySelector(arguments[0]).parentElement)];`, preview);
    await expectSoon(ratios, [0.5, 0.5], 'both panes halfway');
    await sleep(1000);
    assert.deepEqual(await ratios(), [0.5, 0.5], 'both panes still halfway');
    // Back to a short document before the mode.
    await openFromBrowser(app, 'source.md');
    await useMode(app, 'wysiwyg');
  });

  pictured('a 1 MB document loading in WYSIWYG keeps the keys typed meanwhile; a save then writes them at once, and an edit at its end after them', async () => {
    const { app } = shared;
    const loaded = home['pieces.md'];
    const typed = loaded.replace(`## ${firstHeading}\n`, `## ${firstHeading}Zq\n`);
    const loadingShown = () => app.script(`return document.querySelector('[data-testid="editor-loading-rest"]') !== null`);
    const lastBlock = () => app.script(`return document.querySelector(arguments[0])?.lastElementChild?.textContent ?? null`, wysiwygEditor);
    await useMode(app, 'wysiwyg');
    await openFromBrowser(app, 'pieces.md', LONG_DOCUMENT_MS);
    // The first screen is there while the rest loads. Keys typed at the end
    // of its heading and a save right after them: the save finishes the load
    // at once and writes the keys where they were typed.
    assert.equal(await loadingShown(), true, 'the loading shown');
    const heading = await app.session.findElement(By.css(`${wysiwygEditor} h2`));
    assert.equal(await heading.getText(), firstHeading);
    await heading.click();
    await app.session.actions().sendKeys(Key.END, 'Zq').perform();
    await pressCtrl(app, 's');
    const saved = await fileOnceWritten(file('pieces.md'), (text) => text !== loaded, 'the keys saved', LONG_DOCUMENT_MS);
    assert.equal(utf8(saved), typed);
    assert.equal(await loadingShown(), false, 'the load finished by the save');
    assert.equal(await lastBlock(), lastLine);
    await typeAtEnd(app, wysiwygEditor, ' Edited at the end.');
    await expectSoon(lastBlock, `${lastLine} Edited at the end.`, 'the edit shown');
    await pressCtrl(app, 's');
    const again = await fileOnceWritten(file('pieces.md'), (text) => text.includes('Edited at the end.'), 'the edit saved', LONG_DOCUMENT_MS);
    assert.equal(utf8(again), `${typed} Edited at the end.`);
  });

  pictured('the last edit is saved when the window closes', async (t) => {
    const { app } = shared;
    const cases = [
      // Typed right before closing: the editor has not even reported it.
      { mode: 'wysiwyg', name: 'close-wysiwyg.md', editor: wysiwygEditor },
      // Reported at once, its auto save still ten seconds away.
      { mode: 'source', name: 'close-source.md', editor: sourceEditor },
    ];
    for (const { mode, name, editor } of cases) {
      await t.test(`${mode} editor`, async () => {
        await useMode(app, mode);
        await openFromBrowser(app, name);
        await typeAtEnd(app, editor, ' before closing');
        assert.equal(await app.relaunch(), 0, 'norvane ended normally');
        assert.equal(utf8(await readFile(file(name))).trim(), '# Closing\n\nLast words before closing');
        await app.waitForAppRoot();
        await expectSoon(() => wysiwygLines(app), ['Closing', 'Last words before closing'], 'the document shown again after the restart');
      });
    }
  });
});
