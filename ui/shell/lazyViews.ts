import { lazy } from 'react';

// Modules of their own, each loaded the first time it is rendered: the side
// panels and the viewers when first shown, the overlays at the shell's first
// render.

export const FileTree = lazy(() => import('../workspace/FileTree').then((module) => ({ default: module.FileTree })));
export const OutlinePanel = lazy(() => import('../editor/outline/OutlinePanel').then((module) => ({ default: module.OutlinePanel })));
export const SearchPanel = lazy(() => import('../search/SearchPanel').then((module) => ({ default: module.SearchPanel })));

export const PdfViewer = lazy(() => import('../viewers/PdfViewer').then((module) => ({ default: module.PdfViewer })));
export const EpubViewer = lazy(() => import('../viewers/EpubViewer').then((module) => ({ default: module.EpubViewer })));

export const CommandPalette = lazy(() =>
  import('../editor/palette/CommandPalette').then((module) => ({ default: module.CommandPalette })),
);
export const QuickOpen = lazy(() => import('../workspace/QuickOpen').then((module) => ({ default: module.QuickOpen })));
export const ExportDialog = lazy(() => import('../export/ExportDialog').then((module) => ({ default: module.ExportDialog })));
export const TemplateManagerDialog = lazy(() =>
  import('../workspace/TemplateManagerDialog').then((module) => ({ default: module.TemplateManagerDialog })),
);
export const ToastContainer = lazy(() => import('./ToastContainer').then((module) => ({ default: module.ToastContainer })));
