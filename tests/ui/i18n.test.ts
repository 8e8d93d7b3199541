import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { en } from '../../ui/i18n/en';
import {
  fillPlaceholders,
  textTables,
  translate,
  useTranslation,
  type Locale,
  type TextKey,
  type TextParams,
} from '../../ui/i18n';
import { zh } from '../../ui/i18n/zh';
import { useAppStore } from '../../ui/store/useAppStore';

// Every key of the two tables, in alphabetical order.
const allKeys = [
  'about', 'aboutDescription1', 'aboutDescription2', 'aboutFeedback', 'aboutItem', 'aboutScanFeedback',
  'aboutTooltip', 'appName', 'autoSave', 'autoSaveInterval', 'blockTooLargeForWysiwyg', 'cancel', 'cancelDialog', 'caseSensitive',
  'catDocument', 'catFile', 'catView', 'clickToChangeEncoding', 'close', 'closeDialog', 'cmdEditFrontMatter',
  'cmdExport', 'cmdFocusMode', 'cmdInsertToc', 'cmdManageTemplates', 'cmdNewFile', 'cmdRemoveFrontMatter',
  'cmdSaveFile', 'cmdSearchFile', 'cmdToggleDarkMode', 'cmdToggleSidebar', 'cmdToggleSourceMode',
  'cmdTypewriterMode', 'collapseAll', 'commandPalette', 'commandPalettePlaceholder', 'confirmExport',
  'copyFileName', 'copyPath', 'copyRelativePath', 'create', 'createFile', 'createFileFailed', 'createFolder',
  'createFolderFailed', 'createNewFile', 'currentFile', 'defaultEditorMode', 'delete', 'deleteFailed',
  'deleteFile', 'deleteFileConfirm', 'deleteFolder', 'deleteFolderConfirm', 'deleteLosesEdits', 'deleteTemplateConfirm',
  'deselectAll', 'desktop', 'devicesAndDrives', 'documentTooLarge', 'documentUnreadable', 'documents', 'docxNotConverted', 'downloads',
  'editorSettings', 'editorSettingsItem', 'execute', 'expandAll', 'export', 'exportAsHtml', 'exportAsPdf',
  'exportCancelled', 'exportComplete', 'exportDialogTitle', 'exportDocument', 'exportEditsNotSaved', 'exportFailed',
  'exportFailedMsg', 'exportHtml', 'exportHtmlDesc', 'exportPdf', 'exportPdfBrowserHint', 'exportPdfDesc',
  'exportSaveFirst', 'exportSourceFile', 'exportStart', 'exportSuccess', 'exportTemplate', 'exportTooltip',
  'exportedCount', 'exporting', 'exportingHtml', 'exportingProgress', 'fileChangedOnDisk',
  'fileNamePlaceholder', 'fileOverLimit', 'fileRemovedOnDisk', 'fileTree', 'fileUnreadableOnDisk', 'files', 'filesSelected', 'focusMode',
  'folderNamePlaceholder', 'folderUnlisted', 'font', 'fontSize', 'foundResults', 'htmlExportComplete', 'htmlExportFailed',
  'imagepathAbsolute', 'imagepathAbsoluteDesc', 'imagepathMode',
  'imagepathRelative', 'imagepathRelativeDesc', 'import', 'importComplete', 'importFailed', 'importTemplate',
  'importTemplates', 'importedCount', 'importing', 'includeBackground',
  'invalidTemplateFile', 'journalFailed', 'language', 'languageChinese', 'languageEnglish', 'lineHeight', 'linesCount',
  'loading', 'loadingDocumentRest', 'lossyTextSave', 'marginLarge', 'marginNone', 'marginNormal', 'marginSmall', 'margins', 'music', 'navigate',
  'newDocument', 'newFile', 'newFileName', 'newFileTooltip', 'newFolder', 'newFolderName', 'newTemplate',
  'noFilesSelected', 'noHeadings', 'noHeadingsFound', 'noMatchingCommands', 'noMdFiles', 'noRecentFiles',
  'noResultsFound', 'noTemplates', 'notTextDocument', 'openFile', 'openFileButton', 'openFileDialogFailed', 'openFileFolder',
  'openFileToViewOutline', 'openFolder', 'openFolderButton', 'openFolderDialogFailed', 'openInExplorer',
  'openRecent', 'orientationLandscape', 'orientationPortrait', 'outline', 'outlineTitle', 'pageOrientation',
  'pageSize', 'pageSizeA4', 'pageSizeLegal', 'pageSizeLetter', 'pageSizeTabloid', 'pageWidth',
  'parentDirectory', 'pictures', 'questionCancel', 'questionDontSave', 'questionOverwrite', 'questionReload',
  'questionReplace', 'questionSave', 'quickAccess', 'quickOpenPlaceholder', 'quickOpenSkipped', 'recentCommands', 'recentFiles', 'recentlyOpened',
  'recoveredChanged', 'recoveredCrashed', 'recoveredLeftOver', 'recoveredMemory', 'recoveredTexts', 'redo', 'refresh', 'reloadDropsEdits', 'rename', 'renameFailed',
  'renameTo', 'replace', 'replaceAll', 'replaceAllDone', 'replaceAllPartial', 'replaceAllQuestion', 'replaceEmptyMatch',
  'replaceFailed', 'replaceFailedFile', 'replaceMoreFailed', 'replaceNothing', 'replacePlaceholder', 'resetZoomItem', 'retry', 'save',
  'saveAs', 'saveFailedWithReason', 'saveFile', 'saving', 'scrollLeft', 'scrollRight', 'search',
  'searchCaseSensitive', 'searchCommands', 'searchFailed', 'searchFilesSearched', 'searchHelp1', 'searchHelp2',
  'searchHelp3', 'searchHelp4', 'searchMatchesFound', 'searchMdHint', 'searchNoResults', 'searchPartial', 'searchPlaceholder', 'searchSkipped',
  'searchTitle', 'searchUseRegex', 'searchWholeWord', 'searching', 'seconds10', 'seconds30', 'seconds5',
  'seconds60', 'selectAll', 'selectDirectory', 'selectFilesToExport', 'selectTemplateFile', 'settings',
  'settingsNotKept', 'settingsOversized', 'settingsTooltip', 'settingsUnreadable', 'somethingWentWrong', 'sourceMode',
  'startDataFolderUnusable', 'startEditing', 'startJournalUnusable', 'startLockUnusable', 'startSocketUnusable', 'switchToSourceMode',
  'switchToWysiwygMode', 'tabAppearance', 'tabEditor', 'templateContentPlaceholder', 'templateCreated',
  'templateDeleted', 'templateImportError', 'templateImported', 'templateManager', 'templateManagerItem',
  'templateManagerSubtitle', 'templateNamePlaceholder', 'templateUpdated', 'templatesExportError',
  'templatesExported', 'theme', 'themeDark', 'themeIndigo', 'themeLavender', 'themeLight', 'themeMint',
  'themeNavy', 'themePeach', 'themeRose', 'themeSand', 'themeSetting', 'themeSky', 'themeSystem', 'thisPC',
  'toggleReplace', 'toggleSidebar', 'toggleSidebarItem', 'typewriterMode', 'undo', 'unsavedOnClose',
  'untitled', 'useRegex', 'videos', 'welcomeDescription', 'welcomeTitle', 'wholeWord', 'wordsCount',
  'wysiwygMode', 'zoomHint', 'zoomIn', 'zoomInItem', 'zoomOut', 'zoomOutItem',
];

// The keys whose texts hold a placeholder, and which one.
const placeholderOf: Partial<Record<string, string>> = {
  deleteFileConfirm: '{name}',
  deleteFolderConfirm: '{name}',
  deleteLosesEdits: '{names}',
  deleteTemplateConfirm: '{name}',
  searchFilesSearched: '{count}',
  searchMatchesFound: '{count}',
  foundResults: '{count}',
  filesSelected: '{count}',
  exportedCount: '{count}',
  importedCount: '{count}',
  linesCount: '{count}',
  wordsCount: '{count}',
  unsavedOnClose: '{names}',
  fileChangedOnDisk: '{name}',
  fileRemovedOnDisk: '{name}',
  fileUnreadableOnDisk: '{name} {reason}',
  notTextDocument: '{name}',
  documentTooLarge: '{name} {size} {limit}',
  lossyTextSave: '{name}',
  saveFailedWithReason: '{name} {error}',
  journalFailed: '{name} {error}',
  recoveredTexts: '{names}',
  recoveredChanged: '{names}',
  recoveredLeftOver: '{count}',
  reloadDropsEdits: '{encoding}',
  blockTooLargeForWysiwyg: '{size}',
  searchFailed: '{error}',
  replaceFailed: '{name} {error}',
  searchPartial: '{count}',
  replaceAllQuestion: '{matches} {files}',
  replaceAllDone: '{matches} {files}',
  replaceAllPartial: '{matches} {files} {failed} {list}',
  replaceFailedFile: '{name} {error}',
  replaceMoreFailed: '{count}',
  searchSkipped: '{count} {list}',
  fileOverLimit: '{size} {limit}',
  startDataFolderUnusable: '{path} {reason}',
  startLockUnusable: '{path} {reason}',
  startSocketUnusable: '{path} {reason}',
  startJournalUnusable: '{path} {reason}',
  settingsNotKept: '{reason}',
  folderUnlisted: '{reason}',
  quickOpenSkipped: '{count}',
};

const tables: [Locale, Record<string, string>][] = [
  ['zh', zh],
  ['en', en],
];

describe('text tables', () => {
  it('are the Chinese and the English table', () => {
    expect(Object.keys(textTables).sort()).toEqual(['en', 'zh']);
    expect(textTables.zh).toBe(zh);
    expect(textTables.en).toBe(en);
  });

  it('list 309 distinct key names', () => {
    expect(allKeys).toHaveLength(309);
    expect(new Set(allKeys).size).toBe(309);
  });

  it.each(tables)('%s holds exactly the 309 keys', (_locale, table) => {
    expect(Object.keys(table)).toHaveLength(309);
    expect(Object.keys(table).sort()).toEqual(allKeys);
  });

  it.each(tables)('%s has a non-empty text for every key', (_locale, table) => {
    const empty = allKeys.filter((key) => typeof table[key] !== 'string' || table[key].trim() === '');
    expect(empty).toEqual([]);
  });

  it.each(tables)('%s has placeholders only in the counted and named texts', (_locale, table) => {
    const found = Object.fromEntries(
      allKeys.flatMap((key) => {
        const placeholders = table[key].match(/\{[^}]*\}/g);
        return placeholders ? [[key, placeholders.join(' ')]] : [];
      }),
    );
    expect(found).toEqual(placeholderOf);
  });
});

describe('translate', () => {
  it.each<[TextKey, string, string]>([
    ['linesCount', '{count} 行', '{count} lines'],
    ['wordsCount', '{count} 字', '{count} words'],
    ['foundResults', '找到 {count} 个结果', 'Found {count} results'],
    ['switchToWysiwygMode', '切换到可视化编辑', 'Switch to WYSIWYG'],
    ['themeLavender', '薰衣草', 'Lavender'],
    ['languageChinese', '中文', '中文'],
    ['languageEnglish', 'English', 'English'],
    ['aboutDescription2', '支持实时预览、多种编辑模式和丰富的导出功能', 'With live preview, multiple editing modes, and rich export options'],
    ['loading', '加载中...', 'Loading...'],
    ['loadingDocumentRest', '正在载入文档的其余部分，此时输入的内容会在载入完成后写入...', 'Loading the rest of the document; what you type now goes in once it is loaded...'],
    ['thisPC', '此电脑', 'This PC'],
    [
      'deleteFileConfirm',
      '确定要删除文件 "{name}" 吗？此操作不可撤销。',
      'Are you sure you want to delete "{name}"? This action cannot be undone.',
    ],
    [
      'deleteFolderConfirm',
      '确定要删除文件夹 "{name}" 吗？此操作不可撤销。',
      'Are you sure you want to delete folder "{name}"? This action cannot be undone.',
    ],
    ['exportPdfBrowserHint', '浏览器打印导出（打开后选择"另存为 PDF"）', 'Browser print export (open and select "Save as PDF")'],
    ['cmdInsertToc', '插入目录', 'Insert Table of Contents'],
    ['exportSourceFile', '源文件：', 'Source file:'],
    ['deleteTemplateConfirm', '确定要删除模板 "{name}" 吗？', 'Are you sure you want to delete template "{name}"?'],
    ['filesSelected', '已选择 {count} 个文件', '{count} files selected'],
    ['importedCount', '已导入 {count} 个模板', '{count} templates imported'],
    ['htmlExportFailed', 'HTML 导出失败', 'HTML export failed'],
    ['appName', 'Norvane', 'Norvane'],
    ['welcomeTitle', '欢迎使用 Norvane', 'Welcome to Norvane'],
  ])('gives the exact texts of %s', (key, zhText, enText) => {
    expect(translate('zh', key)).toBe(zhText);
    expect(translate('en', key)).toBe(enText);
  });

  it.each<[string, Locale, TextKey, TextParams | undefined, string]>([
    ['a count in Chinese', 'zh', 'foundResults', { count: 3 }, '找到 3 个结果'],
    ['a count in English', 'en', 'foundResults', { count: 3 }, 'Found 3 results'],
    ['the count 0', 'zh', 'linesCount', { count: 0 }, '0 行'],
    ['a count given as text', 'en', 'wordsCount', { count: '12' }, '12 words'],
    ['a fraction in its shortest form', 'en', 'linesCount', { count: 0.5 }, '0.5 lines'],
    ['a large number without grouping', 'en', 'linesCount', { count: 1234567 }, '1234567 lines'],
    ['no parameters', 'zh', 'linesCount', undefined, '{count} 行'],
    ['an empty parameter record', 'en', 'linesCount', {}, '{count} lines'],
    ['a parameter whose placeholder is absent', 'en', 'linesCount', { name: 'x' }, '{count} lines'],
    ['a name in another case', 'en', 'linesCount', { Count: 5 }, '{count} lines'],
    ['a parameter for a text without placeholders', 'en', 'undo', { count: 1 }, 'Undo'],
    ['a name with "$&"', 'zh', 'deleteFileConfirm', { name: 'a$&b.md' }, '确定要删除文件 "a$&b.md" 吗？此操作不可撤销。'],
    [
      'a name with "$1" and "$$"',
      'en',
      'deleteFileConfirm',
      { name: '$1 $$ $0.md' },
      'Are you sure you want to delete "$1 $$ $0.md"? This action cannot be undone.',
    ],
    [
      'a name with "$`" and "$\'"',
      'en',
      'deleteFolderConfirm',
      { name: "$`x$'" },
      'Are you sure you want to delete folder "$`x$\'"? This action cannot be undone.',
    ],
    ['a name that is the placeholder itself', 'zh', 'deleteFileConfirm', { name: '{name}' }, '确定要删除文件 "{name}" 吗？此操作不可撤销。'],
    [
      'a later parameter filling a placeholder brought in by an earlier one',
      'en',
      'deleteTemplateConfirm',
      { name: '{count}', count: 7 },
      'Are you sure you want to delete template "7"?',
    ],
    [
      'an earlier parameter leaving a later placeholder in place',
      'en',
      'deleteTemplateConfirm',
      { count: 7, name: '{count}' },
      'Are you sure you want to delete template "{count}"?',
    ],
  ])('handles %s', (_name, locale, key, params, text) => {
    expect(translate(locale, key, params)).toBe(text);
  });

  it.each<[string, TextParams | undefined]>([
    ['an unknown key', undefined],
    ['toString', undefined],
    ['hasOwnProperty', { name: 'x' }],
    ['an unknown key', { count: 1 }],
  ])('gives the empty text for the missing key %s', (key, params) => {
    for (const [locale] of tables) {
      expect(translate(locale, key as TextKey, params)).toBe('');
    }
  });
});

describe('fillPlaceholders', () => {
  it.each<[string, string, TextParams, string]>([
    ['every occurrence', '{a} and {a}', { a: 'x' }, 'x and x'],
    ['adjacent occurrences', '{a}{a}{a}', { a: '1' }, '111'],
    ['two placeholders', '{a}/{b}', { a: 'x', b: 'y' }, 'x/y'],
    ['a value with "$&" twice', '{a}-{a}', { a: '$&' }, '$&-$&'],
    ['a value with "$1" and "$$"', '<{a}>', { a: '$1$$' }, '<$1$$>'],
    ['a value holding its own placeholder', '{a} {a}', { a: '{a}' }, '{a} {a}'],
    ['a placeholder inside braces', '{{a}}', { a: 'x' }, '{x}'],
    ['a placeholder with spaces', '{ a }', { a: 'x' }, '{ a }'],
    ['a missing parameter', '{a} {b}', { a: 'x' }, 'x {b}'],
    ['a number', '{n}', { n: 1e-7 }, '1e-7'],
    ['an empty value', '[{a}]', { a: '' }, '[]'],
  ])('replaces %s', (_name, text, params, filled) => {
    expect(fillPlaceholders(text, params)).toBe(filled);
  });
});

type StoredLocale = ReturnType<typeof useAppStore.getState>['locale'];

function setStoredLocale(locale: unknown) {
  act(() => {
    useAppStore.setState({ locale: locale as StoredLocale });
  });
}

let renders = 0;

function Label() {
  renders += 1;
  const { t, locale } = useTranslation();
  return createElement('span', { 'data-locale': locale }, t('saveFile'));
}

describe('useTranslation', () => {
  const initialState = useAppStore.getState();

  beforeEach(() => {
    renders = 0;
  });

  afterEach(() => {
    cleanup();
    useAppStore.setState(initialState, true);
    localStorage.clear();
  });

  it('switches the rendered text at once when the locale changes', () => {
    render(createElement(Label));
    expect(screen.getByText('保存文件').dataset.locale).toBe('zh');

    act(() => {
      useAppStore.getState().setLocale('en');
    });
    expect(screen.getByText('Save File').dataset.locale).toBe('en');
    expect(screen.queryByText('保存文件')).toBeNull();

    act(() => {
      useAppStore.getState().setLocale('zh');
    });
    expect(screen.getByText('保存文件').dataset.locale).toBe('zh');
  });

  it.each<[string, unknown]>([
    ['null', null],
    ['absent', undefined],
    ['neither zh nor en', 'fr'],
    ['"EN" in capitals', 'EN'],
  ])('uses the Chinese table when the locale is %s', (_name, stored) => {
    useAppStore.setState({ locale: 'en' });
    render(createElement(Label));
    setStoredLocale(stored);
    expect(screen.getByText('保存文件').dataset.locale).toBe('zh');
  });

  it('keeps t while the locale stays and replaces it when the locale changes', () => {
    const { result, rerender } = renderHook(() => useTranslation());
    const first = result.current.t;

    rerender();
    expect(result.current.t).toBe(first);

    act(() => {
      useAppStore.getState().setLocale('en');
    });
    expect(result.current.t).not.toBe(first);
    expect(result.current.locale).toBe('en');
    expect(result.current.t('linesCount', { count: 0 })).toBe('0 lines');
    expect(first('linesCount', { count: 0 })).toBe('0 行');
  });

  it('does not re-render for changes of other store fields', () => {
    render(createElement(Label));
    const before = renders;

    act(() => {
      useAppStore.getState().setZoom(150);
    });
    expect(renders).toBe(before);

    act(() => {
      useAppStore.getState().setLocale('en');
    });
    expect(renders).toBe(before + 1);
  });
});
