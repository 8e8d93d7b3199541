// The file browser in the real window as a user meets it: This PC with the
// root drive and the user's folders, moving between folders with clicks,
// opening a document, creating, renaming and deleting through the context
// menu (names typed into the page's prompt, deletions confirmed in the
// native dialog), and the system's open-file and open-folder dialogs.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile, stat, writeFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { answerConfirmDialog, answerFileDialog, LIMIT_MS, rightClick, startDriver, stopDriver } from './harness.mjs';
import {
  browserRow,
  browserRows,
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pagePrompt,
  pollFor,
  shownText,
  tabs,
  typeAtEndByKeyboard,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { byTestId, elementSoon, expectSoon, framesDrawn, journaledTexts, storedState, turnAutoSaveOff } from './page.mjs';

before(startDriver);
after(stopDriver);

const home = {
  '.config/user-dirs.dirs': 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n',
  'Documents/readme.md': '# Readme\n',
  'Documents/notes/plan.md': '# Plan\n\nThe plan.\n',
  'Documents/notes/ideas.md': '# Ideas\n',
  'Documents/notes/skip.txt': 'not a document\n',
  'Documents/notes/NOTES.MD': 'an ending of another case\n',
  'Documents/notes/sub/deep.md': '# Deep\n',
  'Desktop/desk.md': '# Desk\n\nOn the desktop.\n',
  'Desktop/picked/chosen.md': '# Chosen\n',
};

const thisPcShown = (app) =>
  app.script(
    `const view = document.querySelector('[data-testid="file-tree-this-pc"]');
     if (!view || document.querySelector('[data-testid="file-tree-loading"]')) return null;
     return {
       drives: [...view.querySelectorAll('[data-testid="file-tree-drive"]')].map((drive) => drive.dataset.path),
       folders: [...view.querySelectorAll('[data-testid="file-tree-user-folder"]')].map((folder) => [folder.textContent, folder.dataset.path]),
     };`,
  );

// The folder the path bar names (its tooltip holds the whole path).
const shownFolder = (app) => app.script(`return document.querySelector('[data-testid="file-tree-path"]')?.title ?? null`);

// What the interface wrote to console.error, as its error log keeps it.
const consoleErrors = async (app) =>
  JSON.parse((await app.script(`return localStorage.getItem('norvane:errorlog')`)) ?? '[]')
    .filter((entry) => entry.type === 'console')
    .map((entry) => entry.message);

// Resolves once the page has drawn two frames and a command sent after them
// has been answered: a command the page sent in answer to what came before
// has been carried out by then, as the bridge serves calls in order.
async function settled(app) {
  await framesDrawn(app);
  await app.call('path_exists', { path: '.' });
}

// Chooses `item` of the file browser's context menu on the row `row`. The
// press reaches the page through the X server, a moment later.
async function chooseFromMenu(app, row, item) {
  await rightClick(await browserRow(app, row));
  await (await app.session.wait(until.elementLocated(byTestId(`file-tree-menu-${item}`)), LIMIT_MS)).click();
}

const isDirectory = async (file) => (await stat(file).catch(() => null))?.isDirectory() ?? false;

describe('the file browser', () => {
  const { shared, inHome, pictured } = windowForSuite(home, 'files');

  async function showThisPc(app) {
    // The browser is a module of its own, loaded when the side panel first shows it.
    await (await app.session.wait(until.elementLocated(byTestId('file-tree-this-pc-button')), LIMIT_MS)).click();
    // The root is always among the drives and this suite's HOME has user
    // folders; the view shows none of either only before its loads are done.
    return pollFor(
      () => thisPcShown(app),
      (shown) => shown !== null && shown.drives.length > 0 && shown.folders.length > 0,
      'This PC shown with its drives and user folders',
    );
  }

  // The row is waited for: right after a change of folder the browser still
  // shows the rows of the folder before until its load starts.
  const clickFolderRow = async (app, folder) => {
    const row = By.css(`[data-testid="file-tree-entry"][data-kind="folder"][data-path="${folder}"]`);
    await (await app.session.wait(until.elementLocated(row), LIMIT_MS, `the row of ${folder}`)).click();
  };

  pictured('This PC shows the root drive and the user folders, and clicks lead from either to a folder', async (t) => {
    const { app } = shared;
    const { drives, folders } = await showThisPc(app);
    assert.ok(drives.includes('/'), `the root among the drives ${JSON.stringify(drives)}`);
    assert.deepEqual(folders, [
      ['文档', inHome('Documents')],
      ['桌面', inHome('Desktop')],
    ]);
    const notes = inHome('Documents', 'notes');
    // Every folder on the way down from the root, each entered by its row.
    const fromRoot = notes
      .split('/')
      .filter(Boolean)
      .map((_, index, pieces) => `/${pieces.slice(0, index + 1).join('/')}`);
    const routes = [
      {
        via: 'the root drive',
        start: async () => (await elementSoon(app, By.css('[data-testid="file-tree-drive"][data-path="/"]'))).click(),
        folders: fromRoot,
      },
      {
        via: 'the Documents folder',
        start: async () => (await elementSoon(app, By.xpath('//*[@data-testid="file-tree-user-folder"][normalize-space(.)="文档"]'))).click(),
        folders: [notes],
      },
    ];
    for (const { via, start, folders: way } of routes) {
      await t.test(via, async () => {
        await showThisPc(app);
        await start();
        for (const folder of way) {
          await clickFolderRow(app, folder);
          await expectSoon(() => shownFolder(app), folder, 'the folder entered');
        }
        // Only folders and files ending exactly in .md or .docx are shown.
        await expectSoon(
          () => browserRows(app),
          [
            ['folder', 'sub'],
            ['document', 'ideas.md'],
            ['document', 'plan.md'],
          ],
          'the listing of notes',
        );
        assert.equal((await storedState(app)).currentDir, notes);
      });
    }
    await t.test('Go up shows the folder above', async () => {
      await (await elementSoon(app, byTestId('file-tree-go-up'))).click();
      await expectSoon(() => shownFolder(app), inHome('Documents'), 'the parent folder');
      await expectSoon(
        () => browserRows(app),
        [
          ['folder', 'notes'],
          ['document', 'readme.md'],
        ],
        'the listing of Documents',
      );
      await clickFolderRow(app, notes);
      await expectSoon(() => shownFolder(app), notes, 'back in notes');
    });
  });

  pictured('a click on a document opens it in the editor and marks its row', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'plan.md');
    await expectSoon(async () => (await shownText(app, wysiwygEditor))?.split('\n').filter(Boolean), ['Plan', 'The plan.'], 'the document shown');
    assert.equal(await (await browserRow(app, 'plan.md')).getAttribute('aria-current'), 'true');
    assert.equal((await storedState(app)).activeFile, inHome('Documents', 'notes', 'plan.md'));
  });

  pictured('the context menu creates, renames and deletes files and folders', async (t) => {
    const { app } = shared;
    const notes = (...pieces) => inHome('Documents', 'notes', ...pieces);
    const choose = (row, item) => chooseFromMenu(app, row, item);
    // Types `answer` into the page's prompt, which must ask `message`;
    // null dismisses it.
    const answerPrompt = async (message, answer) => {
      const prompt = await pagePrompt(app);
      assert.equal(await prompt.getText(), message);
      if (answer === null) return prompt.dismiss();
      await prompt.sendKeys(answer);
      return prompt.accept();
    };
    const steps = [
      {
        name: 'New file on a document row creates an empty file beside it',
        act: async () => {
          await choose('plan.md', 'new-file');
          await answerPrompt('新文件名', 'fresh.md');
        },
        rows: [['folder', 'sub'], ['document', 'fresh.md'], ['document', 'ideas.md'], ['document', 'plan.md']],
        disk: async () => assert.equal(await readFile(notes('fresh.md'), 'utf8'), ''),
      },
      {
        name: 'New file with the name of an existing one leaves that file alone',
        act: async () => {
          await writeFile(notes('fresh.md'), 'kept');
          await choose('ideas.md', 'new-file');
          await answerPrompt('新文件名', 'fresh.md');
        },
        rows: [['folder', 'sub'], ['document', 'fresh.md'], ['document', 'ideas.md'], ['document', 'plan.md']],
        logged: () => `Create file failed: File already exists: ${notes('fresh.md')}`,
        disk: async () => assert.equal(await readFile(notes('fresh.md'), 'utf8'), 'kept'),
      },
      {
        name: 'New folder on a folder row creates it inside that folder',
        act: async () => {
          await choose('sub', 'new-folder');
          await answerPrompt('新文件夹名', 'inner');
        },
        rows: [['folder', 'sub'], ['document', 'fresh.md'], ['document', 'ideas.md'], ['document', 'plan.md']],
        disk: async () => assert.equal(await isDirectory(notes('sub', 'inner')), true),
      },
      {
        name: 'New folder on a document row creates it beside the document',
        act: async () => {
          await choose('plan.md', 'new-folder');
          await answerPrompt('新文件夹名', 'made');
        },
        rows: [['folder', 'made'], ['folder', 'sub'], ['document', 'fresh.md'], ['document', 'ideas.md'], ['document', 'plan.md']],
        disk: async () => assert.equal(await isDirectory(notes('made')), true),
      },
      {
        name: 'a dismissed prompt creates nothing',
        act: async () => {
          await choose('plan.md', 'new-file');
          await answerPrompt('新文件名', null);
        },
        rows: [['folder', 'made'], ['folder', 'sub'], ['document', 'fresh.md'], ['document', 'ideas.md'], ['document', 'plan.md']],
        disk: async () => assert.equal(existsSync(notes('new-file.md')), false),
      },
      {
        name: 'Rename renames a file',
        act: async () => {
          await choose('fresh.md', 'rename');
          await answerPrompt('重命名为', 'renamed.md');
        },
        rows: [['folder', 'made'], ['folder', 'sub'], ['document', 'ideas.md'], ['document', 'plan.md'], ['document', 'renamed.md']],
        disk: async () => {
          assert.equal(existsSync(notes('fresh.md')), false);
          assert.equal(await readFile(notes('renamed.md'), 'utf8'), 'kept');
        },
      },
      {
        name: 'Rename renames a folder with what it holds',
        act: async () => {
          await writeFile(notes('made', 'inside.md'), '# Inside\n');
          await choose('made', 'rename');
          await answerPrompt('重命名为', 'kept');
        },
        rows: [['folder', 'kept'], ['folder', 'sub'], ['document', 'ideas.md'], ['document', 'plan.md'], ['document', 'renamed.md']],
        disk: async () => {
          assert.equal(existsSync(notes('made')), false);
          assert.equal(await readFile(notes('kept', 'inside.md'), 'utf8'), '# Inside\n');
        },
      },
      {
        name: 'Delete answered no keeps the file',
        act: async () => {
          await choose('renamed.md', 'delete');
          await answerConfirmDialog({ accept: false });
        },
        rows: [['folder', 'kept'], ['folder', 'sub'], ['document', 'ideas.md'], ['document', 'plan.md'], ['document', 'renamed.md']],
        disk: async () => assert.equal(existsSync(notes('renamed.md')), true),
      },
      {
        name: 'Delete answered yes removes the file',
        act: async () => {
          await choose('renamed.md', 'delete');
          await answerConfirmDialog({ accept: true });
        },
        rows: [['folder', 'kept'], ['folder', 'sub'], ['document', 'ideas.md'], ['document', 'plan.md']],
        disk: async () => assert.equal(existsSync(notes('renamed.md')), false),
      },
      {
        name: 'Delete answered yes removes a folder with its contents',
        act: async () => {
          await choose('kept', 'delete');
          await answerConfirmDialog({ accept: true });
        },
        rows: [['folder', 'sub'], ['document', 'ideas.md'], ['document', 'plan.md']],
        disk: async () => assert.equal(existsSync(notes('kept')), false),
      },
      {
        name: 'Rename of the open document moves its tab along',
        act: async () => {
          await choose('plan.md', 'rename');
          await answerPrompt('重命名为', 'plan-v2.md');
        },
        rows: [['folder', 'sub'], ['document', 'ideas.md'], ['document', 'plan-v2.md']],
        disk: async () => {
          assert.equal(await readFile(notes('plan-v2.md'), 'utf8'), '# Plan\n\nThe plan.\n');
          await expectSoon(() => tabs(app), { labels: ['plan-v2.md'], active: 'plan-v2.md' }, 'the tab');
          assert.equal((await storedState(app)).activeFile, notes('plan-v2.md'));
        },
      },
    ];
    for (const { name, act, rows, logged, disk } of steps) {
      await t.test(name, async () => {
        await act();
        await settled(app);
        if (logged) await pollFor(() => consoleErrors(app), (errors) => errors.includes(logged()), 'the failure logged');
        await expectSoon(() => browserRows(app), rows, 'the rows after the change');
        await disk();
      });
    }
  });

  pictured('the open-folder dialog shows the folder chosen', async () => {
    const { app } = shared;
    const picked = inHome('Desktop', 'picked');
    await (await elementSoon(app, byTestId('file-tree-open-folder'))).click();
    await answerFileDialog(picked, { folder: true });
    await expectSoon(() => shownFolder(app), picked, 'the folder chosen');
    await expectSoon(() => browserRows(app), [['document', 'chosen.md']], 'its listing');
    assert.equal((await storedState(app)).currentDir, picked);
  });

  pictured('the open-file dialog opens the document chosen and stays in the folder shown', async () => {
    const { app } = shared;
    const folder = await shownFolder(app);
    await forgetShownEditor(app);
    await (await elementSoon(app, byTestId('file-tree-open-file'))).click();
    await answerFileDialog(inHome('Desktop', 'desk.md'));
    await pollFor(() => tabs(app), ({ active }) => active === 'desk.md', 'desk.md active');
    await newEditorShown(app);
    await expectSoon(async () => (await shownText(app, wysiwygEditor))?.split('\n').filter(Boolean), ['Desk', 'On the desktop.'], 'the document shown');
    assert.equal(await shownFolder(app), folder);
    assert.equal((await storedState(app)).currentDir, folder);
  });

  // Last: it turns auto save off.
  pictured('deleting a document whose tab holds unsaved edits names them; Cancel keeps the text, the file and the journal', async () => {
    const { app } = shared;
    await turnAutoSaveOff(app);
    const file = inHome('Desktop', 'picked', 'chosen.md');
    await openFromBrowser(app, 'chosen.md');
    await typeAtEndByKeyboard(app, wysiwygEditor, ' UNSAVED');
    const journaled = async () => (await journaledTexts(app.home)).some((text) => text.includes('UNSAVED'));
    await pollFor(journaled, (held) => held, 'the edit journaled');
    // The question as the page asks it; the native dialog shows it.
    await app.script(
      `const ask = window.confirm;
       window.confirm = (message) => {
         window.__e2eQuestion = message;
         return ask(message);
       };`,
    );
    await chooseFromMenu(app, 'chosen.md', 'delete');
    await answerConfirmDialog({ accept: false });
    assert.equal(
      await app.script('return window.__e2eQuestion'),
      '确定要删除文件 "chosen.md" 吗？此操作不可撤销。\n\n以下打开的文档有未保存的修改，删除后将一并丢失：\nchosen.md',
    );
    await settled(app);
    assert.equal(await readFile(file, 'utf8'), '# Chosen\n');
    const { labels, active } = await tabs(app);
    assert.ok(labels.includes('chosen.md') && active === 'chosen.md', 'the tab still open and shown');
    assert.deepEqual((await shownText(app, wysiwygEditor))?.split('\n').filter(Boolean), ['Chosen UNSAVED']);
    assert.equal(await journaled(), true, 'the edit still journaled');

    await chooseFromMenu(app, 'chosen.md', 'delete');
    await answerConfirmDialog({ accept: true });
    await pollFor(() => tabs(app), ({ labels }) => !labels.includes('chosen.md'), 'the tab closed');
    assert.equal(existsSync(file), false);
    await pollFor(journaled, (held) => !held, 'the edit out of the journal');
  });
});
