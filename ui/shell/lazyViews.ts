import { lazyPart } from '../kit/lazyPart';

// Modules of their own, each loaded the first time it is rendered: the side
// panels and the viewers when first shown, the overlays at the shell's first
// render.

export const FileTree = lazyPart(() => import('../workspace/FileTree'), 'FileTree');
export const OutlinePanel = lazyPart(() => import('../editor/outline/OutlinePanel'), 'OutlinePanel');
export const SearchPanel = lazyPart(() => import('../search/SearchPanel'), 'SearchPanel');

export const PdfViewer = lazyPart(() => import('../viewers/PdfViewer'), 'PdfViewer');
export const EpubViewer = lazyPart(() => import('../viewers/EpubViewer'), 'EpubViewer');

export const CommandPalette = lazyPart(() => import('../editor/palette/CommandPalette'), 'CommandPalette');
export const QuickOpen = lazyPart(() => import('../workspace/QuickOpen'), 'QuickOpen');
export const ExportDialog = lazyPart(() => import('../export/ExportDialog'), 'ExportDialog');
export const TemplateManagerDialog = lazyPart(() => import('../workspace/TemplateManagerDialog'), 'TemplateManagerDialog');
export const ToastContainer = lazyPart(() => import('./ToastContainer'), 'ToastContainer');
