import { beforeEach, expect, it, vi } from 'vitest';

beforeEach(() => {
  vi.resetModules();
  document.head.replaceChildren();
});

const sheetLinks = () => document.head.querySelectorAll<HTMLLinkElement>('link[rel="stylesheet"]');

it('adds the interface style sheet once and settles once it is in', async () => {
  const { loadInterfaceStyles } = await import('../../ui/interfaceStyles');
  const loading = loadInterfaceStyles();
  expect(loadInterfaceStyles()).toBe(loading);
  expect(sheetLinks()).toHaveLength(1);
  sheetLinks()[0].dispatchEvent(new Event('load'));
  await expect(loading).resolves.toBeUndefined();
});

it('rejects when the sheet does not load', async () => {
  const { loadInterfaceStyles } = await import('../../ui/interfaceStyles');
  const loading = loadInterfaceStyles();
  sheetLinks()[0].dispatchEvent(new Event('error'));
  await expect(loading).rejects.toThrow(/did not load/);
});

it('lets the main module wait for the sheet without starting its load', async () => {
  const { interfaceStylesLoaded, loadInterfaceStyles } = await import('../../ui/interfaceStyles');
  let settled = false;
  void interfaceStylesLoaded().then(() => (settled = true));
  expect(sheetLinks()).toHaveLength(0);
  void loadInterfaceStyles();
  sheetLinks()[0].dispatchEvent(new Event('load'));
  await vi.waitFor(() => expect(settled).toBe(true));
});
