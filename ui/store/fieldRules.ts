import type { StoredFieldName, StoredFields } from './types';

type FieldRule<T> = (value: unknown) => value is T;

export const minZoom = 60;
export const maxZoom = 200;
export const minSidebarWidth = 160;
export const maxSidebarWidth = 480;

export function isPlainRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
const isTextOrNull = (value: unknown): value is string | null => value === null || isText(value);
const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every(isText);

// A range and not a step: values between two steps are shown as they are and
// snap on the next use of the control, so only values beyond the ends are bad.
function numberWithin(min: number, max: number): FieldRule<number> {
  return (value): value is number => typeof value === 'number' && value >= min && value <= max;
}

function oneOf<T extends string | number>(...allowed: readonly T[]): FieldRule<T> {
  return (value): value is T => (allowed as readonly unknown[]).includes(value);
}

// What a stored or carried-over value must be for the store to take it. The
// actions never check (their callers keep the ranges), but storage can be
// edited from outside or hold values of older versions, and one bad value,
// such as a text for `openFiles`, would break the window at every start.
// The order of the rows is the order of the fields in the stored record.
export const storedFieldRules: { [Name in StoredFieldName]: FieldRule<StoredFields[Name]> } = {
  activeTheme: isText,
  activeFile: isTextOrNull,
  openFiles: isTextList,
  currentDir: isText,
  sidebarWidth: numberWithin(minSidebarWidth, maxSidebarWidth),
  zoom: numberWithin(minZoom, maxZoom),
  editorFont: isText,
  editorFontSize: numberWithin(12, 24),
  editorLineHeight: numberWithin(1, 3),
  editorPageWidth: numberWithin(600, 1200),
  dailyNotesDir: isText,
  dailyNotesTemplate: isText,
  templatesDir: isText,
  typewriterMode: isBoolean,
  focusMode: isBoolean,
  imagePathMode: oneOf('relative', 'absolute'),
  locale: oneOf('zh', 'en'),
  defaultEditorMode: isText,
  autoSave: isBoolean,
  autoSaveInterval: oneOf(5, 10, 30, 60),
};

export const storedFieldNames = Object.keys(storedFieldRules) as StoredFieldName[];

export function isValidStoredValue(name: StoredFieldName, value: unknown): boolean {
  return storedFieldRules[name](value);
}

// Characters one stored field may hold, its texts counted together. The
// engine keeps about five million characters for the whole page; with every
// field within this size the record still fits beside the error log, and a
// change is written at once. A field beyond it (a template of megabytes) would
// make every write fail, and with it every change.
export const maxStoredFieldLength = 256 * 1024;

function storedLength(value: unknown): number {
  if (typeof value === 'string') return value.length;
  if (Array.isArray(value)) return value.reduce<number>((sum, item) => sum + storedLength(item), 0);
  return 0;
}

export interface ReadFields {
  fields: Partial<StoredFields>;
  // Fields that fit their rule but were too large to keep.
  oversized: StoredFieldName[];
}

// The stored fields of `record` that pass their rule and fit the size;
// anything else in it, other fields included, is left out.
export function readStoredFields(record: unknown): ReadFields {
  if (!isPlainRecord(record)) return { fields: {}, oversized: [] };
  const valid = storedFieldNames.filter(
    (name) => Object.hasOwn(record, name) && isValidStoredValue(name, record[name]),
  );
  const fits = (name: StoredFieldName) => storedLength(record[name]) <= maxStoredFieldLength;
  const kept = valid.filter(fits);
  return {
    fields: Object.fromEntries(kept.map((name) => [name, record[name]])) as Partial<StoredFields>,
    oversized: valid.filter((name) => !fits(name)),
  };
}
