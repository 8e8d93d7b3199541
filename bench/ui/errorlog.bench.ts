import { bench, describe } from 'vitest';
import { installErrorLog } from '../../ui/shell/errorLog';

const key = 'norvane:errorlog';
const entryCount = 100;
// Each entry serialises to about 10,400 characters, so 100 of them sit just
// under the 1,048,576-character limit and every append drops one old entry.
const message = 'x'.repeat(10_300);

function fillNearLimit(): void {
  const entries = Array.from({ length: entryCount }, (_, index) => ({
    id: `1700000000000-${index}`,
    timestamp: 1_700_000_000_000,
    type: 'unhandledrejection',
    message,
  }));
  localStorage.setItem(key, JSON.stringify(entries));
}

function rejectOnce(): void {
  window.dispatchEvent(
    new PromiseRejectionEvent('unhandledrejection', { promise: Promise.resolve(), reason: message }),
  );
}

installErrorLog();
fillNearLimit();

describe('error log append near the size limit', () => {
  bench('append one entry (drops the oldest)', rejectOnce);

  // What any append under this storage format pays at least: one read,
  // parse, serialisation and store of the whole log.
  bench('reference: one storage round trip of the log', () => {
    localStorage.setItem(key, JSON.stringify(JSON.parse(localStorage.getItem(key) ?? '[]')));
  });
});
