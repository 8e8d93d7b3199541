import { isPlainRecord, isValidStoredValue } from './fieldRules';
import { migratedMarkerKey, storeKey } from './storageKeys';
import type { StoredFieldName } from './types';

interface LegacyStorageKey {
  key: string;
  field: StoredFieldName;
  read: (text: string) => unknown;
}

const readInteger = (text: string): number => Number.parseInt(text, 10);
const readDecimal = (text: string): number => Number.parseFloat(text);
const readText = (text: string): string => text;
const readOptionalText = (text: string): string | null => (text === '' ? null : text);

function readJsonList(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return [];
  }
}

// Older versions kept each setting under a key of its own.
export const legacyStorageKeys: readonly LegacyStorageKey[] = [
  { key: 'norvane-sidebar-width', field: 'sidebarWidth', read: readInteger },
  { key: 'norvane-last-dir', field: 'currentDir', read: readText },
  { key: 'norvane-open-files', field: 'openFiles', read: readJsonList },
  { key: 'norvane-active-file', field: 'activeFile', read: readOptionalText },
  { key: 'norvane-active-theme', field: 'activeTheme', read: readText },
  { key: 'norvane-zoom', field: 'zoom', read: readInteger },
  { key: 'norvane-editor-font', field: 'editorFont', read: readText },
  { key: 'norvane-editor-font-size', field: 'editorFontSize', read: readInteger },
  { key: 'norvane-editor-line-height', field: 'editorLineHeight', read: readDecimal },
  { key: 'norvane-editor-page-width', field: 'editorPageWidth', read: readInteger },
  { key: 'norvane-daily-notes-dir', field: 'dailyNotesDir', read: readText },
  { key: 'norvane-daily-notes-template', field: 'dailyNotesTemplate', read: readText },
  { key: 'norvane-templates-dir', field: 'templatesDir', read: readText },
];

// Values that do not fit their field (a width that is no number, a list that
// is no list of texts) are left behind, so the field keeps what it had.
function readLegacyValues(storage: Storage): Record<string, unknown> {
  const found: Record<string, unknown> = {};
  for (const { key, field, read } of legacyStorageKeys) {
    const text = storage.getItem(key);
    if (text === null) continue;
    const value = read(text);
    if (isValidStoredValue(field, value)) found[field] = value;
  }
  return found;
}

function readStoredState(storage: Storage): Record<string, unknown> {
  const text = storage.getItem(storeKey);
  if (text === null) return {};
  try {
    const record: unknown = JSON.parse(text);
    return isPlainRecord(record) && isPlainRecord(record.state) ? record.state : {};
  } catch {
    return {};
  }
}

function migrate(storage: Storage): void {
  if (storage.getItem(migratedMarkerKey) === '1') return;
  const found = readLegacyValues(storage);
  if (Object.keys(found).length > 0) {
    const state = { ...readStoredState(storage), ...found };
    storage.setItem(storeKey, JSON.stringify({ state, version: 1 }));
  }
  for (const { key } of legacyStorageKeys) storage.removeItem(key);
  storage.setItem(migratedMarkerKey, '1');
}

// Carries the settings of older versions into the store's record, once. It
// must run before the store reads that record.
export function migrateLegacyStorage(): void {
  try {
    migrate(window.localStorage);
  } catch {
    // Storage refused a read, write or removal. Start-up goes on with whatever
    // record is stored; the marker is written last, so the next start retries.
  }
}
