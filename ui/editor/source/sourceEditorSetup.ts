import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { markdown } from '@codemirror/lang-markdown';
import type { Extension } from '@codemirror/state';
import { EditorView, highlightActiveLine, keymap } from '@codemirror/view';

// The editor typography of the moment the editor is created.
export interface SourceEditorLook {
  editorFont: string;
  editorFontSize: number;
  editorLineHeight: number;
  editorPageWidth: number;
}

// The editor grows with its text, so that the pane around it scrolls and can
// be kept in step with the preview. The font follows the host's
// --editor-font variable, so a new font shows at once.
function sourceEditorTheme(look: SourceEditorLook): Extension {
  return EditorView.theme({
    '&': { minHeight: '100%', fontSize: `${look.editorFontSize}px` },
    '&.cm-focused': { outline: 'none' },
    '.cm-scroller': { overflow: 'visible', height: 'auto' },
    '.cm-content': {
      fontFamily: `var(--editor-font, ${look.editorFont})`,
      padding: '1rem',
      maxWidth: `${look.editorPageWidth}px`,
      marginLeft: 'auto',
      marginRight: 'auto',
      lineHeight: String(look.editorLineHeight),
    },
    '.cm-line': { padding: '0 1rem' },
  });
}

// Every theme made adds its rules, under a class name of its own, to the
// page's style sheet for good: one made for every editor grew the sheet, and
// with it the style work of every later change, with each document opened.
// A look keeps the theme first made for it.
const themes = new Map<string, Extension>();

function themeOf(look: SourceEditorLook): Extension {
  const key = [look.editorFont, look.editorFontSize, look.editorLineHeight, look.editorPageWidth].join('\n');
  let theme = themes.get(key);
  if (!theme) {
    theme = sourceEditorTheme(look);
    themes.set(key, theme);
  }
  return theme;
}

// No gutters, and no selection layer of the editor's own: the web view's
// selection shows.
export function sourceEditorExtensions(look: SourceEditorLook, onDocumentChanged: () => void): Extension[] {
  return [
    highlightActiveLine(),
    history(),
    keymap.of([...defaultKeymap, ...historyKeymap]),
    markdown(),
    EditorView.updateListener.of((update) => {
      if (update.docChanged) onDocumentChanged();
    }),
    themeOf(look),
    EditorView.lineWrapping,
  ];
}
