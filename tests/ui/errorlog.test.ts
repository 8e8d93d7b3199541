import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installErrorLog } from '../../ui/shell/errorLog';

const key = 'norvane:errorlog';
const now = 1_700_000_000_000;

// Stands in for the console's own error function; the recorder wraps it.
const consoleOutput = vi.spyOn(console, 'error').mockImplementation(() => {});

type Stored = Record<string, unknown>;

function stored(): Stored[] {
  return JSON.parse(localStorage.getItem(key) ?? 'null') as Stored[];
}

function lastEntry(): Stored {
  return stored().at(-1)!;
}

function failure(message: string, stack = `Error: ${message}\n    at panel.js:3:7`): Error {
  const error = new Error(message);
  error.stack = stack;
  return error;
}

function reject(reason: unknown): boolean {
  const event = new PromiseRejectionEvent('unhandledrejection', { promise: Promise.resolve(), reason, cancelable: true });
  return window.dispatchEvent(event);
}

function scriptError(init: ErrorEventInit): boolean {
  return window.dispatchEvent(new ErrorEvent('error', { cancelable: true, ...init }));
}

function failedResource(tag: string, attributes: Record<string, string>): boolean {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  document.body.append(element);
  return element.dispatchEvent(new Event('error', { cancelable: true }));
}

function oldEntries(count: number, padding = 0): Stored[] {
  return Array.from({ length: count }, (_, index) => ({
    id: `old-${String(index).padStart(3, '0')}`,
    timestamp: 1,
    type: 'console',
    message: 'x'.repeat(padding),
  }));
}

beforeAll(() => {
  installErrorLog();
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(now);
  vi.spyOn(Math, 'random').mockReturnValue(0.5);
  localStorage.clear();
  document.body.replaceChildren();
  consoleOutput.mockClear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.mocked(Math.random).mockRestore();
});

describe('error log entries', () => {
  it('stores the fields in order, leaving out those without a value', () => {
    const error = failure('x is not defined', 'ReferenceError: x is not defined\n    at app.js:12:5');
    scriptError({ message: 'x is not defined', filename: 'norvane://localhost/app.js', lineno: 12, colno: 5, error });
    expect(localStorage.getItem(key)).toBe(
      '[{"id":"1700000000000-i","timestamp":1700000000000,"type":"error","message":"x is not defined",' +
        '"source":"norvane://localhost/app.js","lineno":12,"colno":5,' +
        '"stack":"ReferenceError: x is not defined\\n    at app.js:12:5"}]',
    );
  });

  it.each<[number, string]>([
    [0.5, '1700000000000-i'],
    [0.123456789, '1700000000000-4fzzzx'],
    [0, '1700000000000-'],
  ])('builds the id from the clock and the random fraction %f', (fraction, id) => {
    vi.mocked(Math.random).mockReturnValue(fraction);
    console.error('boom');
    expect(lastEntry().id).toBe(id);
  });
});

describe('recorded sources', () => {
  const cycle: Record<string, unknown> = { name: 'loop' };
  cycle.self = cycle;
  const stackless = new Error('no trace');
  stackless.stack = undefined;

  it.each<[string, () => void, Stored]>([
    [
      'an uncaught script error',
      () => scriptError({ message: 'bad', filename: 'app.js', lineno: 1, colno: 2, error: failure('bad') }),
      { type: 'error', message: 'bad', source: 'app.js', lineno: 1, colno: 2, stack: 'Error: bad\n    at panel.js:3:7' },
    ],
    [
      'a script error without message or error object',
      () => scriptError({ filename: 'app.js', lineno: 4, colno: 9 }),
      { type: 'error', message: 'Unknown error', source: 'app.js', lineno: 4, colno: 9 },
    ],
    [
      'an image that fails to load',
      () => failedResource('img', { src: 'norvane://localhost/missing.png' }),
      { type: 'error', message: 'Resource error: <img>', url: 'norvane://localhost/missing.png' },
    ],
    [
      'a style sheet that fails to load',
      () => failedResource('link', { rel: 'stylesheet', href: 'https://fonts.example/css' }),
      { type: 'error', message: 'Resource error: <link>', url: 'https://fonts.example/css' },
    ],
    [
      'a rejection with an error',
      () => reject(failure('network down')),
      { type: 'unhandledrejection', message: 'network down', stack: 'Error: network down\n    at panel.js:3:7' },
    ],
    ['a rejection with a string', () => reject('IO error: denied'), { type: 'unhandledrejection', message: 'IO error: denied' }],
    ['a rejection without a reason', () => reject(undefined), { type: 'unhandledrejection' }],
    ['a rejection with a record', () => reject({ code: 7 }), { type: 'unhandledrejection', message: '{"code":7}' }],
    ['a rejection with null', () => reject(null), { type: 'unhandledrejection', message: 'null' }],
    ['a rejection with a cycle', () => reject(cycle), { type: 'unhandledrejection', message: '[object Object]' }],
    ['a rejection with a big integer', () => reject(10n), { type: 'unhandledrejection', message: '10' }],
    [
      'a rejection with a long message, kept whole',
      () => reject('r'.repeat(600)),
      { type: 'unhandledrejection', message: 'r'.repeat(600) },
    ],
    [
      'console.error with a string, a record and an error',
      () => console.error('Save failed:', { path: 'a.md' }, failure('disk full')),
      { type: 'console', message: 'Save failed: {"path":"a.md"} disk full', stack: 'Error: disk full\n    at panel.js:3:7' },
    ],
    ['console.error with a string and undefined', () => console.error('text', undefined), { type: 'console', message: 'text ' }],
    ['console.error with a function', () => console.error('call', () => 1, 3), { type: 'console', message: 'call  3' }],
    ['console.error with a cycle', () => console.error(cycle), { type: 'console', message: '[object Object]' }],
    [
      'console.error with two errors, stack of the first',
      () => console.error(failure('one', 'stack one'), failure('two', 'stack two')),
      { type: 'console', message: 'one two', stack: 'stack one' },
    ],
    ['console.error with an error without stack', () => console.error(stackless), { type: 'console', message: 'no trace' }],
    ['console.error of 600 characters', () => console.error('c'.repeat(600)), { type: 'console', message: 'c'.repeat(500) }],
    [
      'console.error cut after joining',
      () => console.error('a'.repeat(499), 'bcd'),
      { type: 'console', message: `${'a'.repeat(499)} ` },
    ],
  ])('records %s', (_name, raise, expected) => {
    raise();
    expect(stored()).toEqual([{ id: '1700000000000-i', timestamp: now, ...expected }]);
    expect(Object.keys(lastEntry())).toEqual(['id', 'timestamp', ...Object.keys(expected)]);
  });

  it.each<[string, () => boolean]>([
    ['a script error', () => scriptError({ message: 'bad' })],
    ['a resource error', () => failedResource('img', { src: 'missing.png' })],
    ['a rejection', () => reject('no')],
  ])('leaves %s uncancelled', (_name, raise) => {
    expect(raise()).toBe(true);
  });

  it('passes console.error calls on to the console unchanged', () => {
    const record = { a: 1 };
    console.error('c'.repeat(600), record, undefined);
    expect(consoleOutput).toHaveBeenCalledTimes(1);
    expect(consoleOutput).toHaveBeenCalledWith('c'.repeat(600), record, undefined);
    expect(consoleOutput.mock.contexts[0]).toBe(console);
  });

  it('swallows a failure to turn an argument into text', () => {
    const noText: Record<string, unknown> = Object.create(null) as Record<string, unknown>;
    noText.self = noText;
    expect(() => console.error('odd', noText)).not.toThrow();
    expect(consoleOutput).toHaveBeenCalledWith('odd', noText);
    expect(localStorage.getItem(key)).toBeNull();
  });

  it('installs one set of recorders however often it is called', () => {
    installErrorLog();
    installErrorLog();
    scriptError({ message: 'once' });
    reject('once');
    console.error('once');
    expect(stored().map((entry) => entry.type)).toEqual(['error', 'unhandledrejection', 'console']);
    expect(consoleOutput).toHaveBeenCalledTimes(1);
  });
});

describe('error log limits', () => {
  it('drops the oldest entry beyond 200 entries', () => {
    localStorage.setItem(key, JSON.stringify(oldEntries(200)));
    console.error('new');
    const entries = stored();
    expect(entries).toHaveLength(200);
    expect(entries[0].id).toBe('old-001');
    expect(entries.at(-1)).toMatchObject({ type: 'console', message: 'new' });
  });

  it.each(['not json', '{"state":[]}', '"text"', '42', ''])('reads the stored value %j as an empty log', (value) => {
    localStorage.setItem(key, value);
    console.error('new');
    expect(stored()).toEqual([{ id: '1700000000000-i', timestamp: now, type: 'console', message: 'new' }]);
  });

  it('keeps entries it does not understand', () => {
    localStorage.setItem(key, '[null,7,{"other":true}]');
    console.error('new');
    expect(stored().slice(0, 3)).toEqual([null, 7, { other: true }]);
  });

  // 104 old entries of 10,080 characters each make a log of 1,048,425
  // characters; a new entry of 150 characters fills it to exactly 1,048,576.
  const emptyRejection = JSON.stringify({ id: '1700000000000-i', timestamp: now, type: 'unhandledrejection', message: '' });

  it.each<[number, number, number]>([
    [150, 0, 1_048_576],
    [151, 1, 1_038_496],
    [10_231, 1, 1_048_576],
    [10_232, 2, 1_038_496],
    [60_000, 6, 1_047_940],
  ])('stores a new entry of %i characters after dropping the %i oldest', (length, dropped, storedLength) => {
    const old = oldEntries(104, 10_080 - 60);
    expect(JSON.stringify(old[0])).toHaveLength(10_080);
    localStorage.setItem(key, JSON.stringify(old));
    reject('r'.repeat(length - emptyRejection.length));
    expect(stored().map((entry) => entry.id)).toEqual([...old.slice(dropped).map((entry) => entry.id), '1700000000000-i']);
    expect(localStorage.getItem(key)).toHaveLength(storedLength);
  });

  it('stores an entry larger than the limit alone', () => {
    localStorage.setItem(key, JSON.stringify(oldEntries(3)));
    reject('r'.repeat(1_100_000));
    expect(stored()).toEqual([{ id: '1700000000000-i', timestamp: now, type: 'unhandledrejection', message: 'r'.repeat(1_100_000) }]);
  });

  it('reports a full storage once through the console, keeps the old log, and writes the entry refused with the next one', () => {
    const previous = JSON.stringify(oldEntries(2));
    localStorage.setItem(key, previous);
    const quota = new DOMException('quota exceeded', 'QuotaExceededError');
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw quota;
    });
    try {
      reject('refused');
      expect(setItem).toHaveBeenCalledTimes(1);
    } finally {
      setItem.mockRestore();
    }
    expect(consoleOutput).toHaveBeenCalledTimes(1);
    expect(consoleOutput).toHaveBeenCalledWith('Failed to save error log:', quota);
    expect(localStorage.getItem(key)).toBe(previous);

    reject('after');
    expect(stored().map((entry) => entry.message)).toEqual(['', '', 'refused', 'after']);
  });
});
