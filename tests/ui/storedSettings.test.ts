import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StorageProblem } from '../../ui/store/storageProblems';

const storeKey = 'norvane:store';
const markFile = 'stored-settings.json';

// The store plugin: what `save` wrote to each file of the data folder, the
// files loaded by resource id, and their entries as `set` left them.
const plugin = vi.hoisted(() => ({
  saved: new Map<string, Record<string, unknown>>(),
  saveFailure: null as string | null,
  loadFailure: null as string | null,
  files: [] as string[],
  live: new Map<number, Record<string, unknown>>(),
}));

vi.mock('../../ui/lib/invoke', () => {
  const { files, live } = plugin;
  const entries = (rid: number) => {
    if (!live.has(rid)) live.set(rid, { ...plugin.saved.get(files[rid]) });
    return live.get(rid) as Record<string, unknown>;
  };
  const calls: Record<string, (args: Record<string, unknown>) => unknown> = {
    'plugin:store|load': ({ path }) => {
      if (plugin.loadFailure !== null) throw plugin.loadFailure;
      const known = files.indexOf(path as string);
      return known >= 0 ? known : files.push(path as string) - 1;
    },
    'plugin:store|get': ({ rid, key }) => {
      const found = entries(rid as number);
      return Object.hasOwn(found, key as string) ? [found[key as string], true] : [null, false];
    },
    'plugin:store|set': ({ rid, key, value }) => {
      entries(rid as number)[key as string] = value;
      return null;
    },
    'plugin:store|save': ({ rid }) => {
      if (plugin.saveFailure !== null) throw plugin.saveFailure;
      plugin.saved.set(files[rid as number], { ...entries(rid as number) });
      return null;
    },
  };
  return {
    invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
      if (!Object.hasOwn(calls, cmd)) throw `unexpected ${cmd}`;
      return calls[cmd](args);
    }),
  };
});

// A fresh page: the store created anew from storage, and every problem it
// reports collected.
async function startPage() {
  vi.resetModules();
  const { useAppStore } = await import('../../ui/store/useAppStore');
  const { checkStoredSettings } = await import('../../ui/store/recordStorage');
  const { listenForStorageProblems } = await import('../../ui/store/storageProblems');
  const problems: StorageProblem[] = [];
  listenForStorageProblems((found) => problems.push(...found));
  return { store: useAppStore, problems, checkStoredSettings };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const stored = () => JSON.parse(localStorage.getItem(storeKey) as string).state;
const quotaError = () => new DOMException('The quota has been exceeded.', 'QuotaExceededError');

// Storage that holds at most `quota` characters, keys and values together,
// as the engine's does.
function limitStorage(quota: number) {
  const setItem = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
    let others = 0;
    for (let i = 0; i < this.length; i += 1) {
      const name = this.key(i) as string;
      if (name !== key) others += name.length + (this.getItem(name) as string).length;
    }
    if (others + key.length + value.length > quota) throw quotaError();
    setItem.call(this, key, value);
  });
}

beforeEach(() => {
  localStorage.clear();
  plugin.saved.clear();
  plugin.saveFailure = null;
  plugin.loadFailure = null;
  plugin.files.length = 0;
  plugin.live.clear();
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('a store whose writes fail', () => {
  it('tells once that changes are not kept, and again only after a write went through', async () => {
    const { store, problems } = await startPage();
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const refuse = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw quotaError();
    });
    store.getState().setZoom(110);
    store.getState().openFile('/n/a.md');
    expect(problems).toEqual([{ kind: 'notKept', reason: 'The quota has been exceeded.' }]);
    expect(consoleError.mock.calls).toEqual([['Settings could not be stored:', 'The quota has been exceeded.']]);
    expect(store.getState()).toMatchObject({ zoom: 110, activeFile: '/n/a.md' });

    refuse.mockRestore();
    store.getState().setZoom(120);
    expect(stored().zoom).toBe(120);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw quotaError();
    });
    store.getState().setZoom(130);
    expect(problems).toHaveLength(2);
  });

  it('drops a field too large to keep, writes the record again at once, and keeps later changes', async () => {
    const template = 'x'.repeat(300_000);
    localStorage.setItem(storeKey, JSON.stringify({ state: { dailyNotesTemplate: template, zoom: 130 }, version: 1 }));
    limitStorage(200_000);
    const { store, problems } = await startPage();
    const { defaultDailyNotesTemplate } = await import('../../ui/store/notesSlice');
    expect(store.getState()).toMatchObject({ dailyNotesTemplate: defaultDailyNotesTemplate, zoom: 130 });
    expect(stored()).toMatchObject({ dailyNotesTemplate: defaultDailyNotesTemplate, zoom: 130 });

    store.getState().openFile('/n/a.md');
    store.getState().setZoom(140);
    expect(stored()).toMatchObject({ zoom: 140, openFiles: ['/n/a.md'] });
    expect(problems).toEqual([{ kind: 'oversized' }]);
  });

  it('keeps a field of the largest size allowed', async () => {
    const { maxStoredFieldLength } = await import('../../ui/store/fieldRules');
    const openFiles = ['/n/', '/m/'].map((folder) => folder + 'x'.repeat(maxStoredFieldLength / 2 - folder.length));
    localStorage.setItem(storeKey, JSON.stringify({ state: { openFiles }, version: 1 }));
    const { store, problems } = await startPage();
    expect(store.getState().openFiles).toEqual(openFiles);
    expect(problems).toEqual([]);
  });

  it('tells that storage cannot be reached, once', async () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { store, problems } = await startPage();
    store.getState().setZoom(110);
    store.getState().setZoom(120);
    expect(problems).toEqual([{ kind: 'notKept', reason: 'denied' }]);
  });
});

describe('a record that cannot be read', () => {
  it.each(['{"state":', '[]', '"text"', '{"state":[1]}', '{"version":1}'])('%s: says so, and starts from the defaults', async (text) => {
    localStorage.setItem(storeKey, text);
    const { store, problems } = await startPage();
    expect(problems).toEqual([{ kind: 'unreadable' }]);
    expect(store.getState().zoom).toBe(100);
  });
});

describe('the mark of stored settings in the data folder', () => {
  it.each<[string, { record: boolean; mark?: boolean }, StorageProblem[]]>([
    ['settings stored and found', { record: true, mark: true }, []],
    ['settings stored, yet none found', { record: false, mark: true }, [{ kind: 'unreadable' }]],
    ['a first start', { record: false }, []],
    ['settings removed on purpose', { record: false, mark: false }, []],
  ])('%s', async (_name, { record, mark }, expected) => {
    if (record) localStorage.setItem(storeKey, JSON.stringify({ state: { zoom: 150 }, version: 1 }));
    if (mark !== undefined) plugin.saved.set(markFile, { stored: mark });
    const { store, problems, checkStoredSettings } = await startPage();
    await checkStoredSettings();
    expect(problems).toEqual(expected);

    store.getState().setZoom(120);
    await settle();
    expect(plugin.saved.get(markFile)).toEqual({ stored: true });
  });

  it('is set by a change made before the check only once the check has read it', async () => {
    const { store, problems, checkStoredSettings } = await startPage();
    store.getState().setZoom(120);
    await settle();
    expect(plugin.saved.has(markFile)).toBe(false);
    await checkStoredSettings();
    await settle();
    expect(problems).toEqual([]);
    expect(plugin.saved.get(markFile)).toEqual({ stored: true });
  });

  it('cannot be written: tells once that changes are not kept', async () => {
    plugin.saveFailure = 'IO error: No space left on device (os error 28)';
    const { store, problems, checkStoredSettings } = await startPage();
    await checkStoredSettings();
    store.getState().setZoom(120);
    store.getState().setZoom(130);
    await settle();
    expect(problems).toEqual([{ kind: 'notKept', reason: 'IO error: No space left on device (os error 28)' }]);
  });

  it('in a file that cannot be read says nothing either way', async () => {
    plugin.loadFailure = 'store file stored-settings.json does not hold a JSON object';
    const { store, problems, checkStoredSettings } = await startPage();
    await checkStoredSettings();
    store.getState().setZoom(120);
    await settle();
    expect(problems).toEqual([]);
  });

  it('is cleared with the stored settings', async () => {
    plugin.saved.set(markFile, { stored: true });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { store } = await startPage();
    store.getState().clearCache();
    await settle();
    expect(plugin.saved.get(markFile)).toEqual({ stored: false });
  });
});

describe('the notices', () => {
  // A fresh page whose problems reach only the notices.
  async function mountNotices() {
    vi.resetModules();
    const { useAppStore: store } = await import('../../ui/store/useAppStore');
    const { useStorageNotices } = await import('../../ui/shell/storageNotice');
    const { useToastStore } = await import('../../ui/kit/toastStore');
    const { translate } = await import('../../ui/i18n');
    const english = (key: Parameters<typeof translate>[1], params?: Parameters<typeof translate>[2]) => translate('en', key, params);
    return { store, useStorageNotices, useToastStore, english };
  }

  it('show what was found before the interface was up, and what comes later beside it, in its language', async () => {
    localStorage.setItem(storeKey, JSON.stringify({ state: { templatesDir: 'x'.repeat(300_000) }, version: 1 }));
    const { store, useStorageNotices, useToastStore, english } = await mountNotices();
    renderHook(() => useStorageNotices(english));
    expect(useToastStore.getState().toast).toMatchObject({
      kind: 'warning',
      text: 'A saved setting was too large to keep and is back at its default.',
      duration: 10_000,
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw quotaError();
    });
    act(() => store.getState().setZoom(110));
    expect(useToastStore.getState().toast?.text).toBe(
      'A saved setting was too large to keep and is back at its default. ' +
        'Settings cannot be saved; changes made now are lost when the program closes: The quota has been exceeded.',
    );
  });
});
