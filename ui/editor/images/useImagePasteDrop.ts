import { useEffect } from 'react';
import { imageSavedText, imageSaveFailedText } from '../../i18n/fixedTexts';
import { errorText } from '../../lib/errorText';
import { invoke } from '../../lib/invoke';
import { useToastStore } from '../../kit/toastStore';
import { useAppStore } from '../../store/useAppStore';
import { isUntitled } from '../document/documentState';
import { imageAddresses, imageExtension, imageFileName, imageLink, imageSavePath, isImageFile, originalName } from './imageFiles';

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
    useToastStore.getState().showToast('error', imageSaveFailedText(errorText(reason, String(reason))), 4000);
    return null;
  }
}

// Where a pasted or dropped image goes, as the store says at that moment.
interface ImageTarget {
  currentDir: string;
  imagePathMode: 'relative' | 'absolute';
  documentPath: string | null;
}

function imageTarget(): ImageTarget {
  const { currentDir, imagePathMode, activeFile } = useAppStore.getState();
  return { currentDir, imagePathMode, documentPath: activeFile !== null && !isUntitled(activeFile) ? activeFile : null };
}

// Saves the file and links it at the caret; false when it could not be saved.
async function linkImage(file: File, target: ImageTarget): Promise<boolean> {
  const saved = await saveImageFile(file, target.currentDir);
  if (saved === null) return false;
  insertEditorText(`![${originalName(file.name)}](${imageLink(saved, target.documentPath, target.imagePathMode)})`);
  const fileName = saved.slice(Math.max(saved.lastIndexOf('/'), saved.lastIndexOf('\\')) + 1);
  useToastStore.getState().showToast('success', imageSavedText(fileName), 2000);
  return true;
}

// Saves the first of the files that can be saved and links it.
async function linkFirst(files: File[], target: ImageTarget): Promise<void> {
  for (const file of files) if (await linkImage(file, target)) return;
}

// The image a web address names, as a file, or null when it cannot be read
// (the network, a refused cross-origin read, a status that is not a success).
export async function fetchImageAsFile(address: string): Promise<File | null> {
  try {
    const response = await fetch(address);
    if (!response.ok) return null;
    const body = await response.blob();
    const extension = imageExtension(body.type, address);
    return new File([body], `image.${extension}`, { type: body.type || `image/${extension}` });
  } catch (reason) {
    console.error('Failed to fetch image:', reason);
    return null;
  }
}

// Links the first image of the addresses that can be fetched and saved. When
// none can, the pasted text goes in as the editor would have pasted it, so a
// paste is never lost.
async function linkFirstAddress(addresses: string[], pastedText: string, target: ImageTarget): Promise<void> {
  for (const address of addresses) {
    const file = await fetchImageAsFile(address);
    if (file !== null && (await linkImage(file, target))) return;
  }
  insertEditorText(pastedText);
}

function handlePaste(event: ClipboardEvent): void {
  const clipboard = event.clipboardData;
  const items = Array.from(clipboard?.items ?? []);
  const images = items.filter((item) => item.type.startsWith('image/'));
  if (images.length > 0) {
    event.preventDefault();
    event.stopImmediatePropagation();
    const files = images.map((item) => item.getAsFile()).filter((file): file is File => file !== null);
    void linkFirst(files, imageTarget());
    return;
  }
  // An address list (an image's address copied in a browser): taken only
  // when it names an image, which then replaces the address text.
  const list = items.some((item) => item.type === 'text/uri-list') ? (clipboard?.getData('text/uri-list') ?? '') : '';
  const addresses = imageAddresses(list);
  if (addresses.length === 0) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  void linkFirstAddress(addresses, clipboard?.getData('text/plain') || list, imageTarget());
}

function handleDrop(event: DragEvent): void {
  const files = Array.from(event.dataTransfer?.files ?? []).filter(isImageFile);
  if (files.length === 0) return;
  event.preventDefault();
  event.stopPropagation();
  void linkFirst(files, imageTarget());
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
