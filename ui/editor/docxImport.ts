import { invoke } from '../lib/invoke';
import { useAppStore } from '../store/useAppStore';
import { savedTexts } from './documentState';

const docxEnding = '.docx';

// Only the lower-case ending is imported; REPORT.DOCX is read as text.
export function isDocxPath(path: string): boolean {
  return path.endsWith(docxEnding);
}

// The Word document converted to Markdown by the core.
export function importDocx(path: string): Promise<string> {
  return invoke<string>('import_docx', { filePath: path });
}

// The Markdown opens as an untitled document named after the Word file, beside
// the ".docx" tab, which stays open. Its text lives in savedTexts like any
// untitled text; the tab, the activation and the untitled mark are one store
// change, so the host sees the new document complete.
export function openImportedDocument(docxPath: string, markdown: string): void {
  const name = `${docxPath.slice(0, -docxEnding.length)}.md`;
  savedTexts.set(name, markdown);
  useAppStore.setState((state) => ({
    openFiles: state.openFiles.includes(name) ? state.openFiles : [...state.openFiles, name],
    activeFile: name,
    unsavedFiles: { ...state.unsavedFiles, [name]: '' },
  }));
}
