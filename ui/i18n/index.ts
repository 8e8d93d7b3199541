import { useCallback } from 'react';
import { useAppStore } from '../store/useAppStore';
import { en } from './en';
import { zh, type TextKey } from './zh';

export type { TextKey };

export const textTables = { zh, en };

export type Locale = keyof typeof textTables;

// Parameter name to value, e.g. { count: 3 } for the placeholder "{count}".
export type TextParams = Record<string, string | number>;

export type TranslateFn = (key: TextKey, params?: TextParams) => string;

// Replaces every "{name}" in the text with the value of the parameter `name`,
// one parameter after the other in the order the record lists them. Values go
// in as they stand: "$&" or "{x}" inside a value means nothing, and an inserted
// value is not searched again for the placeholder it replaced. A placeholder
// without a parameter stays in the text, braces included.
export function fillPlaceholders(text: string, params: TextParams): string {
  let filled = text;
  for (const [name, value] of Object.entries(params)) {
    filled = filled.split(`{${name}}`).join(String(value));
  }
  return filled;
}

// The text of the key in the table of the locale, with the parameters filled
// in. A key the table lacks gives the empty text: neither the other table nor
// the key's name stands in for it.
export function translate(locale: Locale, key: TextKey, params?: TextParams): string {
  const table: Record<string, string> = textTables[locale];
  if (!Object.hasOwn(table, key)) return '';
  const text = table[key];
  return params ? fillPlaceholders(text, params) : text;
}

// The stored locale as a table name. Only "en" selects the English table;
// null, a missing value, or a value edited into storage from outside (neither
// "zh" nor "en") fall back to the default, Chinese.
function tableLocale(stored: unknown): Locale {
  return stored === 'en' ? 'en' : 'zh';
}

// The texts of the store's current locale. Re-renders the component only when
// the locale changes; `t` keeps its identity until then, so it can stand in the
// dependency lists of effects and memoised values.
export function useTranslation(): { t: TranslateFn; locale: Locale } {
  const locale = useAppStore((state) => tableLocale(state.locale));
  const t = useCallback<TranslateFn>((key, params) => translate(locale, key, params), [locale]);
  return { t, locale };
}

// The texts of the store's current locale, for code outside components (the
// document state's questions and failure notices).
export function translateNow(key: TextKey, params?: TextParams): string {
  return translate(tableLocale(useAppStore.getState().locale), key, params);
}
