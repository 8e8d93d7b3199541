import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { OverlayLayer } from '../../ui/shell/OverlayLayer';
import { paintFrame } from './paintFrame';

// Which overlay modules have started loading; each overlay shows its name.
const overlays = vi.hoisted(() => {
  const started = new Set<string>();
  const load = (name: string, exported: string) => {
    started.add(name);
    return { [exported]: () => <p>{name}</p> };
  };
  return { started, load };
});

vi.mock('../../ui/editor/palette/CommandPalette', () => overlays.load('palette', 'CommandPalette'));
vi.mock('../../ui/workspace/QuickOpen', () => overlays.load('quick open', 'QuickOpen'));
vi.mock('../../ui/export/ExportDialog', () => overlays.load('export', 'ExportDialog'));
vi.mock('../../ui/workspace/TemplateManagerDialog', () => overlays.load('templates', 'TemplateManagerDialog'));
vi.mock('../../ui/shell/ToastContainer', () => overlays.load('toasts', 'ToastContainer'));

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
  expect([...overlays.started]).toStrictEqual([]);

  await paintFrame();
  await act(() => vi.dynamicImportSettled());
  const names = ['export', 'palette', 'quick open', 'templates', 'toasts'];
  expect([...overlays.started].sort()).toStrictEqual(names);
  expect(screen.getAllByRole('paragraph').map((element) => element.textContent).sort()).toStrictEqual(names);
});
