// @vitest-environment node
import { beforeEach, expect, it, vi } from 'vitest';

const invoke = vi.hoisted(() => vi.fn());
vi.mock('../../ui/lib/invoke', () => ({ invoke }));

beforeEach(() => {
  vi.resetModules();
  invoke.mockReset();
});

const entry = (text: string) => ({ key: '/docs/a.md', untitled: false, text, digest: '5-00000001-00000002' });
const answered = (...entries: object[]) => ({ entries, left_over: 0 });

it('hands the journal the answer the entry asked for, once; a later start asks anew', async () => {
  const { askJournalEntries, takeJournalEntries } = await import('../../ui/editor/document/journalEntries');
  invoke.mockResolvedValueOnce(answered(entry('early'))).mockResolvedValueOnce(answered(entry('later')));
  askJournalEntries();
  askJournalEntries();
  expect(invoke).toHaveBeenCalledTimes(1);
  expect(invoke).toHaveBeenCalledWith('plugin:journal|entries');
  await expect(takeJournalEntries()).resolves.toEqual({ entries: [entry('early')], leftOver: 0 });
  await expect(takeJournalEntries()).resolves.toEqual({ entries: [entry('later')], leftOver: 0 });
  expect(invoke).toHaveBeenCalledTimes(2);
});

it('answers an unreadable journal as an empty one, even when no one takes the answer yet', async () => {
  const { askJournalEntries, takeJournalEntries } = await import('../../ui/editor/document/journalEntries');
  const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  invoke.mockRejectedValueOnce('journal unreadable');
  askJournalEntries();
  await new Promise((resolve) => setTimeout(resolve, 0));
  await expect(takeJournalEntries()).resolves.toEqual({ entries: [], leftOver: 0 });
  expect(logged).toHaveBeenCalledWith('The journal of unsaved texts could not be read:', 'journal unreadable');
  logged.mockRestore();
});

it('takes an entry kept without a digest as one whose file is unknown, and says how many were left unread', async () => {
  const { takeJournalEntries } = await import('../../ui/editor/document/journalEntries');
  const older = { key: '/docs/b.md', untitled: false, text: 'before digests' };
  invoke.mockResolvedValueOnce({ entries: [older, entry('now')], left_over: 3 });
  await expect(takeJournalEntries()).resolves.toEqual({ entries: [{ ...older, digest: null }, entry('now')], leftOver: 3 });
});
