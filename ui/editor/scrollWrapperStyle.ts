import type { CSSProperties } from 'react';
import { useAppStore } from '../store/useAppStore';

export interface EditorLook {
  zoom: number;
  isSourceMode: boolean;
  editorFont: string;
  editorFontSize: number;
  editorLineHeight: number;
  editorPageWidth: number;
}

// The wrapper is scaled from its top left corner and made 100/zoom times as
// large, so the scaled box fills the host exactly. In source mode the layout
// scrolls its own panes, so the wrapper must not. The variables carry the
// editor typography to both editors and the preview.
export function scrollWrapperStyle(look: EditorLook): CSSProperties {
  const size = `${10000 / look.zoom}%`;
  return {
    transformOrigin: 'top left',
    transform: `scale(${look.zoom / 100})`,
    width: size,
    height: size,
    transition: 'transform 100ms',
    overflow: look.isSourceMode ? 'hidden' : 'auto',
    '--editor-font': look.editorFont,
    '--editor-font-size': `${look.editorFontSize}px`,
    '--editor-line-height': String(look.editorLineHeight),
    '--editor-page-width': `${look.editorPageWidth}px`,
  } as CSSProperties;
}

export function useEditorLook(): EditorLook {
  return {
    zoom: useAppStore((state) => state.zoom),
    isSourceMode: useAppStore((state) => state.isSourceMode),
    editorFont: useAppStore((state) => state.editorFont),
    editorFontSize: useAppStore((state) => state.editorFontSize),
    editorLineHeight: useAppStore((state) => state.editorLineHeight),
    editorPageWidth: useAppStore((state) => state.editorPageWidth),
  };
}
