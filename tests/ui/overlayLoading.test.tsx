import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { OverlayLayer } from '../../ui/shell/OverlayLayer';
import { paintFrame } from './paintFrame';

// Which overlay modules have started loading.
const started = vi.hoisted(() => new Set<string>());

vi.mock('../../ui/editor/palette/CommandPalette', () => {
  started.add('palette');
  return { CommandPalette: () => <p>command palette</p> };
});
vi.mock('../../ui/workspace/QuickOpen', () => {
  started.add('quick open');
  return { QuickOpen: () => null };
});
vi.mock('../../ui/export/ExportDialog', () => {
  started.add('export');
  return { ExportDialog: () => null };
});
vi.mock('../../ui/workspace/TemplateManagerDialog', () => {
  started.add('templates');
  return { TemplateManagerDialog: () => null };
});
vi.mock('../../ui/shell/ToastContainer', () => {
  started.add('toasts');
  return { ToastContainer: () => null };
});

afterEach(cleanup);

const flags = {
  exportOpen: false,
  templatesOpen: false,
  requestExport: () => {},
  openTemplates: () => {},
  closeExport: () => {},
  closeTemplates: () => {},
};

it('loads the overlays once the first frame is painted, none before', async () => {
  render(<OverlayLayer flags={flags} />);
  await act(async () => {});
  expect([...started]).toStrictEqual([]);

  await paintFrame();
  await act(() => vi.dynamicImportSettled());
  expect([...started].sort()).toStrictEqual(['export', 'palette', 'quick open', 'templates', 'toasts']);
  expect(screen.getByText('command palette')).toBeDefined();
});
