import { invoke } from '../../lib/invoke';
import { useAppStore } from '../../store/useAppStore';

export interface DecodedDocument {
  content: string;
  encoding: string;
  confidence: number;
}

// The core answers this confidence only when the encoding it was asked for
// did not fit the bytes: it then decoded them as UTF-8 with U+FFFD in place of
// every sequence it could not read, so the text no longer holds those bytes.
const fallbackConfidence = 0.5;

// Whether the text lost bytes in decoding: written back, they are gone.
export function isLossy(decoded: DecodedDocument): boolean {
  return decoded.confidence === fallbackConfidence;
}

// The encoding the user chose or the last read reported for `path`; null lets
// the core detect it. Only the map's own entries count.
export function rememberedEncoding(path: string): string | null {
  const { fileEncodings } = useAppStore.getState();
  return (Object.hasOwn(fileEncodings, path) && fileEncodings[path]) || null;
}

function readWith(path: string, encoding: string | null): Promise<DecodedDocument> {
  return invoke<DecodedDocument>('read_file_with_encoding', { path, encoding });
}

// Reads a named document with its remembered encoding. When that encoding no
// longer fits the file (another program rewrote it), the file is read as a
// new one is, unless the user has just chosen that encoding: then the text
// shows what the choice gives.
export async function readDocument(path: string, { encodingChosen = false } = {}): Promise<DecodedDocument> {
  const remembered = rememberedEncoding(path);
  const decoded = await readWith(path, remembered);
  return remembered !== null && !encodingChosen && isLossy(decoded) ? readWith(path, null) : decoded;
}

// Reads a file that another program may have rewritten as a new file is read:
// its encoding detected afresh. The remembered encoding is only a hint: it
// wins over the detected one when it decodes the bytes cleanly, since
// detection cannot tell apart legacy encodings that both fit.
export async function readDocumentAfresh(path: string): Promise<DecodedDocument> {
  const detected = await readWith(path, null);
  const remembered = rememberedEncoding(path);
  const legacyGuess = detected.confidence < 1;
  if (!legacyGuess || remembered === null || remembered.toUpperCase() === detected.encoding) return detected;
  const hinted = await readWith(path, remembered);
  return isLossy(hinted) ? detected : hinted;
}
