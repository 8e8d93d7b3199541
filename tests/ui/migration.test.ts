import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { legacyStorageKeys, migrateLegacyStorage } from '../../ui/store/migration';

const storeKey = 'norvane:store';
const markerKey = 'norvane:store:migrated';

const legacyKeys = [
  'norvane-sidebar-width',
  'norvane-last-dir',
  'norvane-open-files',
  'norvane-active-file',
  'norvane-active-theme',
  'norvane-zoom',
  'norvane-editor-font',
  'norvane-editor-font-size',
  'norvane-editor-line-height',
  'norvane-editor-page-width',
  'norvane-daily-notes-dir',
  'norvane-daily-notes-template',
  'norvane-templates-dir',
];

function storedRecord(): unknown {
  const text = localStorage.getItem(storeKey);
  return text === null ? null : JSON.parse(text);
}

// Every write and removal, in the order storage saw them.
function spyOnStorageChanges(): string[] {
  const changes: string[] = [];
  const setItem = Storage.prototype.setItem;
  const removeItem = Storage.prototype.removeItem;
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
    changes.push(`set ${key}`);
    setItem.call(this, key, value);
  });
  vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(function (this: Storage, key) {
    changes.push(`remove ${key}`);
    removeItem.call(this, key);
  });
  return changes;
}

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('reading an older key', () => {
  it.each<[string, string, Record<string, unknown>]>([
    ['norvane-sidebar-width', '300px', { sidebarWidth: 300 }],
    ['norvane-sidebar-width', '  200', { sidebarWidth: 200 }],
    ['norvane-zoom', '120', { zoom: 120 }],
    ['norvane-zoom', '+150.9', { zoom: 150 }],
    ['norvane-editor-font-size', '18px', { editorFontSize: 18 }],
    ['norvane-editor-page-width', '800.5', { editorPageWidth: 800 }],
    ['norvane-editor-line-height', '1.75', { editorLineHeight: 1.75 }],
    ['norvane-editor-line-height', ' 2.5em', { editorLineHeight: 2.5 }],
    ['norvane-editor-line-height', '15e-1x', { editorLineHeight: 1.5 }],
    ['norvane-last-dir', ' D:\\Notes ', { currentDir: ' D:\\Notes ' }],
    ['norvane-active-theme', 'navy', { activeTheme: 'navy' }],
    ['norvane-editor-font', 'Literata, Noto Serif SC, serif', { editorFont: 'Literata, Noto Serif SC, serif' }],
    ['norvane-daily-notes-dir', 'Journal', { dailyNotesDir: 'Journal' }],
    ['norvane-daily-notes-template', '# {{date}}\n', { dailyNotesTemplate: '# {{date}}\n' }],
    ['norvane-templates-dir', '', { templatesDir: '' }],
    ['norvane-open-files', '["a.md","C:\\\\n\\\\b.md"]', { openFiles: ['a.md', 'C:\\n\\b.md'] }],
    ['norvane-open-files', 'a.md, b.md', { openFiles: [] }],
    ['norvane-active-file', '', { activeFile: null }],
    ['norvane-active-file', '/n/a.md', { activeFile: '/n/a.md' }],
  ])('%s holding %j gives %j', (key, text, state) => {
    localStorage.setItem(key, text);
    migrateLegacyStorage();
    expect(storedRecord()).toStrictEqual({ state, version: 1 });
    expect(localStorage.getItem(key)).toBeNull();
  });

  it.each<[string, string]>([
    ['norvane-zoom', 'abc'],
    ['norvane-zoom', '500'],
    ['norvane-sidebar-width', '-300'],
    ['norvane-editor-font-size', 'px18'],
    ['norvane-editor-line-height', 'wide'],
    ['norvane-editor-line-height', '9'],
    ['norvane-editor-page-width', 'Infinity'],
    ['norvane-open-files', '{"a":1}'],
    ['norvane-open-files', '[1,2]'],
    ['norvane-open-files', '"a.md"'],
  ])('drops %s holding %j and keeps the stored value', (key, text) => {
    const record = JSON.stringify({ state: { zoom: 130, openFiles: ['x.md'] }, version: 1 });
    localStorage.setItem(storeKey, record);
    localStorage.setItem(key, text);
    migrateLegacyStorage();
    expect(localStorage.getItem(storeKey)).toBe(record);
    expect(localStorage.getItem(key)).toBeNull();
    expect(localStorage.getItem(markerKey)).toBe('1');
  });
});

describe('merging into the stored record', () => {
  it('lays the found values over the stored state and keeps its other members', () => {
    localStorage.setItem(storeKey, JSON.stringify({ state: { zoom: 100, activeTheme: 'dark' }, version: 1 }));
    localStorage.setItem('norvane-zoom', '120');
    migrateLegacyStorage();
    expect(storedRecord()).toStrictEqual({ state: { zoom: 120, activeTheme: 'dark' }, version: 1 });
  });

  it('rewrites a record of another version as version 1, without its other top-level members', () => {
    localStorage.setItem(storeKey, JSON.stringify({ state: { zoom: 100, activeTheme: 'dark' }, version: 2, note: 'x' }));
    localStorage.setItem('norvane-sidebar-width', '300');
    migrateLegacyStorage();
    expect(localStorage.getItem(storeKey)).toBe('{"state":{"zoom":100,"activeTheme":"dark","sidebarWidth":300},"version":1}');
  });

  it.each<[string, string]>([
    ['is not JSON', '{"state":'],
    ['has no state', '{"version":1}'],
    ['has a state that is no record', '{"state":[1,2],"version":1}'],
    ['is no record', 'null'],
  ])('starts from an empty state when the stored record %s', (_name, text) => {
    localStorage.setItem(storeKey, text);
    localStorage.setItem('norvane-zoom', '90');
    migrateLegacyStorage();
    expect(storedRecord()).toStrictEqual({ state: { zoom: 90 }, version: 1 });
  });
});

describe('order and marker', () => {
  it('writes the record, removes all 13 older keys in order, and writes the marker last', () => {
    localStorage.setItem('norvane-zoom', '120');
    localStorage.setItem('norvane-last-dir', '/n');
    const changes = spyOnStorageChanges();
    migrateLegacyStorage();
    expect(changes).toStrictEqual([`set ${storeKey}`, ...legacyKeys.map((key) => `remove ${key}`), `set ${markerKey}`]);
    expect(localStorage.getItem(markerKey)).toBe('1');
    expect(legacyStorageKeys.map(({ key }) => key)).toStrictEqual(legacyKeys);
  });

  it('on fresh storage writes only the marker', () => {
    const changes = spyOnStorageChanges();
    migrateLegacyStorage();
    expect(changes.filter((change) => change.startsWith('set'))).toStrictEqual([`set ${markerKey}`]);
    expect(localStorage.getItem(storeKey)).toBeNull();
  });

  it('with the marker "1" reads nothing but the marker and changes nothing', () => {
    localStorage.setItem(markerKey, '1');
    localStorage.setItem('norvane-zoom', '120');
    const read = vi.spyOn(Storage.prototype, 'getItem');
    const changes = spyOnStorageChanges();
    migrateLegacyStorage();
    expect(read.mock.calls).toStrictEqual([[markerKey]]);
    expect(changes).toStrictEqual([]);
    expect(localStorage.getItem('norvane-zoom')).toBe('120');
  });

  it.each(['0', 'true', ''])('runs when the marker holds %j', (marker) => {
    localStorage.setItem(markerKey, marker);
    localStorage.setItem('norvane-zoom', '120');
    migrateLegacyStorage();
    expect(storedRecord()).toStrictEqual({ state: { zoom: 120 }, version: 1 });
    expect(localStorage.getItem(markerKey)).toBe('1');
  });

  it('stops at a failing removal without the marker, so the next start runs it again', () => {
    localStorage.setItem('norvane-zoom', '120');
    localStorage.setItem('norvane-editor-font-size', '18');
    const removeItem = vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(() => migrateLegacyStorage()).not.toThrow();
    expect(localStorage.getItem(markerKey)).toBeNull();
    expect(localStorage.getItem('norvane-zoom')).toBe('120');

    removeItem.mockRestore();
    migrateLegacyStorage();
    expect(storedRecord()).toStrictEqual({ state: { zoom: 120, editorFontSize: 18 }, version: 1 });
    expect(localStorage.getItem('norvane-zoom')).toBeNull();
    expect(localStorage.getItem(markerKey)).toBe('1');
  });
});

describe('at start-up', () => {
  async function loadStore() {
    vi.resetModules();
    return (await import('../../ui/store/useAppStore')).useAppStore;
  }

  it('runs before the store reads its record', async () => {
    localStorage.setItem(storeKey, JSON.stringify({ state: { zoom: 100, activeTheme: 'dark' }, version: 1 }));
    localStorage.setItem('norvane-zoom', '120');
    const store = await loadStore();
    expect(store.getState()).toMatchObject({ zoom: 120, activeTheme: 'dark' });
    expect(localStorage.getItem('norvane-zoom')).toBeNull();
    expect(localStorage.getItem(markerKey)).toBe('1');
  });

  it('runs only once: a later start leaves a reappearing older key alone', async () => {
    await loadStore();
    localStorage.setItem('norvane-zoom', '150');
    const store = await loadStore();
    expect(store.getState().zoom).toBe(100);
    expect(localStorage.getItem('norvane-zoom')).toBe('150');
  });
});
