// A rolling record of the interface's own failures in browser storage:
// uncaught script errors, failed resource loads, unhandled rejections and
// everything written to console.error. Only ever appended to.

interface ErrorLogEntry {
  id: string;
  timestamp: number;
  type: 'error' | 'unhandledrejection' | 'console';
  message?: string;
  source?: string;
  lineno?: number;
  colno?: number;
  stack?: string;
  url?: string;
}

type EntryFields = Omit<ErrorLogEntry, 'id' | 'timestamp'>;

const storageKey = 'norvane:errorlog';
const maxErrorLogEntries = 200;
// Characters of stored JSON text, counted in UTF-16 code units.
const maxErrorLogSize = 1024 * 1024;
const maxConsoleMessageLength = 500;

let installed = false;
// The console.error that the console recorder replaced; failures to store
// the log are reported through it so that they never feed the log again.
let previousConsoleError: (...args: unknown[]) => void = console.error;

function newErrorLogId(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2, 8)}`;
}

// Builds an entry with its fields in stored order; fields left undefined are
// not written, since JSON text leaves them out.
function newEntry(fields: EntryFields): ErrorLogEntry {
  const id = newErrorLogId();
  const { type, message, source, lineno, colno, stack, url } = fields;
  return { id, timestamp: Date.now(), type, message, source, lineno, colno, stack, url };
}

function readErrorLog(): unknown[] {
  try {
    const text = localStorage.getItem(storageKey);
    if (!text) return [];
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

// Serialises each entry once and drops the oldest ones until the joined
// array text fits the size limit, keeping at least the newest entry. The
// result equals JSON.stringify of the kept entries.
function serialiseWithinLimit(entries: readonly unknown[]): string {
  const texts = entries.map((entry) => JSON.stringify(entry));
  let first = 0;
  // Two brackets, the entries and a comma between each two of them.
  let size = 2 + texts.reduce((sum, text) => sum + text.length, 0) + Math.max(texts.length - 1, 0);
  while (size > maxErrorLogSize && texts.length - first > 1) {
    size -= texts[first].length + 1;
    first += 1;
  }
  return `[${texts.slice(first).join(',')}]`;
}

function writeErrorLog(entries: readonly unknown[]): boolean {
  try {
    localStorage.setItem(storageKey, serialiseWithinLimit(entries));
    return true;
  } catch (error) {
    previousConsoleError('Failed to save error log:', error);
    return false;
  }
}

// Entries that storage refused, newest last. Storage is shared: when the
// settings fill it, the failures they cause are exactly what the log must
// not lose, so they wait here and go in with the next entry that fits.
let unwritten: ErrorLogEntry[] = [];

function appendErrorLog(entry: ErrorLogEntry): void {
  unwritten = [...unwritten, entry].slice(-maxErrorLogEntries);
  if (writeErrorLog([...readErrorLog(), ...unwritten].slice(-maxErrorLogEntries))) unwritten = [];
}

// A value as text: an error its message, a string itself, anything else its
// JSON text, or its plain-text form when it has no serialisation (a cycle, a
// big integer). Undefined when the value has no JSON form at all.
function valueText(value: unknown): string | undefined {
  if (value instanceof Error) return value.message;
  if (typeof value === 'string') return value;
  try {
    return JSON.stringify(value) as string | undefined;
  } catch {
    return String(value);
  }
}

function stackOf(value: unknown): string | undefined {
  return value instanceof Error ? value.stack : undefined;
}

function resourceUrl(element: Element): string | undefined {
  const { src, href } = element as Element & { src?: unknown; href?: unknown };
  if (typeof src === 'string' && src) return src;
  if (typeof href === 'string' && href) return href;
  return undefined;
}

function recordErrorEvent(event: Event): void {
  const target = event.target;
  if (target instanceof Element) {
    const message = `Resource error: <${target.tagName.toLowerCase()}>`;
    appendErrorLog(newEntry({ type: 'error', message, url: resourceUrl(target) }));
    return;
  }
  const { message, filename, lineno, colno, error } = event as ErrorEvent;
  appendErrorLog(
    newEntry({ type: 'error', message: message || 'Unknown error', source: filename, lineno, colno, stack: stackOf(error) }),
  );
}

function recordRejection(event: PromiseRejectionEvent): void {
  const { reason } = event;
  appendErrorLog(newEntry({ type: 'unhandledrejection', message: valueText(reason), stack: stackOf(reason) }));
}

function recordConsoleError(args: unknown[]): void {
  const message = args
    .map((arg) => valueText(arg) ?? '')
    .join(' ')
    .slice(0, maxConsoleMessageLength);
  const firstError = args.find((arg) => arg instanceof Error);
  appendErrorLog(newEntry({ type: 'console', message, stack: stackOf(firstError) }));
}

function installConsoleRecorder(): void {
  const previous = console.error;
  previousConsoleError = (...args) => previous.apply(console, args);
  console.error = (...args: unknown[]) => {
    previous.apply(console, args);
    try {
      recordConsoleError(args);
    } catch {
      // The console has shown the message; a failure to record it is dropped.
    }
  };
}

// Installs the three recorders on the first call in a page; later calls do
// nothing. The recorders stay for the life of the page.
export function installErrorLog(): void {
  if (installed) return;
  installed = true;
  window.addEventListener('error', recordErrorEvent, true);
  window.addEventListener('unhandledrejection', recordRejection);
  installConsoleRecorder();
}
