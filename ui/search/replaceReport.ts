import { sizeRefusal } from '../editor/document/readDocument';
import type { TranslateFn } from '../i18n';
import { pathSeparator } from '../lib/paths';
import type { ToastKind } from '../kit/toastStore';
import type { FileProblem, ReplaceOutcome } from './folderReplace';

// The files passed by or not changed are named up to this many; the rest
// are counted, and every one goes to the error log.
const namedFailures = 5;

// A report naming files stays long enough to be read.
export const failureReportDuration = 10_000;

// A path as the user knows it in the searched folder: from that folder on.
function shownPath(path: string, folder: string): string {
  const separator = pathSeparator(path);
  const prefix = folder.endsWith(separator) ? folder : folder + separator;
  return path.startsWith(prefix) && path.length > prefix.length ? path.slice(prefix.length) : path;
}

// The one message that ends a Replace All: how many files and matches were
// changed and, when some files could not be, which ones and why. Changes on
// disk cannot be undone, so the user must learn everything that was done.
export function replaceAllReport(outcome: ReplaceOutcome, folder: string, t: TranslateFn): { kind: ToastKind; text: string } {
  const counts = { matches: outcome.matches, files: outcome.files };
  if (outcome.failures.length === 0) return { kind: 'success', text: t('replaceAllDone', counts) };
  const list = fileProblemList(outcome.failures, folder, t);
  return { kind: 'error', text: t('replaceAllPartial', { ...counts, failed: outcome.failures.length, list }) };
}

// Why a file was passed by or not changed, as the user is told.
function problemText(error: string, t: TranslateFn): string {
  const refusal = sizeRefusal(error);
  return refusal === null ? error : t('fileOverLimit', refusal);
}

// The files, one line each with why, as far as `namedFailures` goes; the
// rest are counted.
export function fileProblemList(problems: FileProblem[], folder: string, t: TranslateFn): string {
  const lines = problems
    .slice(0, namedFailures)
    .map(({ path, error }) => t('replaceFailedFile', { name: shownPath(path, folder), error: problemText(error, t) }));
  const more = problems.length - namedFailures;
  if (more > 0) lines.push(t('replaceMoreFailed', { count: more }));
  return lines.join('\n');
}
