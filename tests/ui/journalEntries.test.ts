// @vitest-environment node
import { beforeEach, expect, it, vi } from 'vitest';

const invoke = vi.hoisted(() => vi.fn());
vi.mock('../../ui/lib/invoke', () => ({ invoke }));

beforeEach(() => {
  vi.resetModules();
  invoke.mockReset();
});

const entry = (text: string) => ({ key: '/docs/a.md', untitled: false, text });

it('hands the journal the answer the entry asked for, once; a later start asks anew', async () => {
  const { askJournalEntries, takeJournalEntries } = await import('../../ui/editor/document/journalEntries');
  invoke.mockResolvedValueOnce([entry('early')]).mockResolvedValueOnce([entry('later')]);
  askJournalEntries();
  askJournalEntries();
  expect(invoke).toHaveBeenCalledTimes(1);
  expect(invoke).toHaveBeenCalledWith('plugin:journal|entries');
  await expect(takeJournalEntries()).resolves.toEqual([entry('early')]);
  await expect(takeJournalEntries()).resolves.toEqual([entry('later')]);
  expect(invoke).toHaveBeenCalledTimes(2);
});

it('answers an unreadable journal as an empty one, even when no one takes the answer yet', async () => {
  const { askJournalEntries, takeJournalEntries } = await import('../../ui/editor/document/journalEntries');
  const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  invoke.mockRejectedValueOnce('journal unreadable');
  askJournalEntries();
  await new Promise((resolve) => setTimeout(resolve, 0));
  await expect(takeJournalEntries()).resolves.toEqual([]);
  expect(logged).toHaveBeenCalledWith('The journal of unsaved texts could not be read:', 'journal unreadable');
  logged.mockRestore();
});
