import { invoke } from '../lib/invoke';
import { useAppStore } from '../store/useAppStore';

interface DecodedDocument {
  content: string;
  encoding: string;
  confidence: number;
}

// The encoding the user chose or the last read reported for `path`; null lets
// the core detect it. Only the map's own entries count.
export function rememberedEncoding(path: string): string | null {
  const { fileEncodings } = useAppStore.getState();
  return (Object.hasOwn(fileEncodings, path) && fileEncodings[path]) || null;
}

// Reads a named document, decoded with its remembered encoding or a detected one.
export function readDocument(path: string): Promise<DecodedDocument> {
  return invoke<DecodedDocument>('read_file_with_encoding', { path, encoding: rememberedEncoding(path) });
}
