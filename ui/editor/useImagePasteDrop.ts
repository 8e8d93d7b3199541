import { useEffect } from 'react';
import { translateNow } from '../i18n';
import { errorText } from '../lib/errorText';
import { invoke } from '../lib/invoke';
import { useToastStore } from '../shell/toastStore';
import { useAppStore } from '../store/useAppStore';
import { isUntitled } from './documentState';
import { imageExtension, imageFileName, imageLink, imageSavePath, isImageFile, originalName } from './imageFiles';

// Sends the link to the host, which puts it at the active editor's caret.
export function insertEditorText(text: string): void {
  window.dispatchEvent(new CustomEvent('editor:insert-text', { detail: { text } }));
}

// Saves the file in the ".assets" folder of the current folder and answers
// the path written, or null after showing why not.
async function saveImageFile(file: File, currentDir: string): Promise<string | null> {
  try {
    const data = new Uint8Array(await file.arrayBuffer());
    const path = imageSavePath(currentDir, imageFileName(imageExtension(file.type, file.name)));
    return await invoke<string>('save_image', { path, data });
  } catch (reason) {
    console.error('Failed to save image:', reason);
    useToastStore.getState().showToast('error', `${translateNow('imageSaveFailed')}: ${errorText(reason, String(reason))}`, 4000);
    return null;
  }
}

// Saves the first of the files that can be saved and links it at the caret.
async function saveAndLink(files: File[]): Promise<void> {
  const { currentDir, imagePathMode, activeFile } = useAppStore.getState();
  const documentPath = activeFile !== null && !isUntitled(activeFile) ? activeFile : null;
  for (const file of files) {
    const saved = await saveImageFile(file, currentDir);
    if (saved === null) continue;
    insertEditorText(`![${originalName(file.name)}](${imageLink(saved, documentPath, imagePathMode)})`);
    const fileName = saved.slice(Math.max(saved.lastIndexOf('/'), saved.lastIndexOf('\\')) + 1);
    useToastStore.getState().showToast('success', translateNow('imageSaved', { name: fileName }), 2000);
    return;
  }
}

function handlePaste(event: ClipboardEvent): void {
  const items = Array.from(event.clipboardData?.items ?? []).filter((item) => item.type.startsWith('image/'));
  const files = items.map((item) => item.getAsFile()).filter((file): file is File => file !== null);
  if (items.length === 0) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  void saveAndLink(files);
}

function handleDrop(event: DragEvent): void {
  const files = Array.from(event.dataTransfer?.files ?? []).filter(isImageFile);
  if (files.length === 0) return;
  event.preventDefault();
  event.stopPropagation();
  void saveAndLink(files);
}

const allowDrop = (event: DragEvent) => event.preventDefault();

// Pasted and dropped images on `area`: saved next to the documents and
// linked at the caret. Paste is taken in the capture phase, before an editor
// inside the area could take the image in its own way.
export function useImagePasteDrop(area: HTMLElement | null): void {
  useEffect(() => {
    if (!area) return;
    area.addEventListener('paste', handlePaste, true);
    area.addEventListener('dragover', allowDrop);
    area.addEventListener('drop', handleDrop, true);
    return () => {
      area.removeEventListener('paste', handlePaste, true);
      area.removeEventListener('dragover', allowDrop);
      area.removeEventListener('drop', handleDrop, true);
    };
  }, [area]);
}
