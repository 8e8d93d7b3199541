import { translateNow } from '../../i18n';
import { errorText } from '../../lib/errorText';
import { invoke } from '../../lib/invoke';
import { tabLabel } from '../../kit/tabLabel';
import { useAppStore } from '../../store/useAppStore';

export interface DecodedDocument {
  content: string;
  encoding: string;
  confidence: number;
  // Whether decoding put U+FFFD in place of bytes it could not read (or of
  // NULs): written back, those bytes are gone. The core's decoder says so.
  lossy: boolean;
  // The digest of the bytes read (contentDigest): what the file held.
  digest: string;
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
// longer reads the file faithfully (another program rewrote it), the file is
// read as a new one is, unless the user has just chosen that encoding: then
// the text shows what the choice gives.
export async function readDocument(path: string, { encodingChosen = false } = {}): Promise<DecodedDocument> {
  const remembered = rememberedEncoding(path);
  const decoded = await readWith(path, remembered);
  return remembered !== null && !encodingChosen && decoded.lossy ? readWith(path, null) : decoded;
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
  return hinted.lossy ? detected : hinted;
}

const byteUnits = ['bytes', 'KB', 'MB', 'GB', 'TB'];

// "256 MB", "3.5 GB": binary units, one decimal below ten.
export function byteSize(bytes: number): string {
  let size = bytes;
  let unit = 0;
  while (size >= 1024 && unit < byteUnits.length - 1) {
    size /= 1024;
    unit += 1;
  }
  const shown = unit > 0 && size < 10 ? size.toFixed(1) : String(Math.round(size));
  return `${shown} ${byteUnits[unit]}`;
}

// The core's refusal of a file over a size limit, read from its reason: the
// file's path, and its size and the limit as shown ("3.0 GB", "256 MB").
export function sizeRefusal(reason: string): { path: string; size: string; limit: string } | null {
  const match = reason.match(/^IO error: File too large: ([\s\S]*) is (\d+) bytes, over the limit of (\d+)$/);
  if (match === null) return null;
  const [, path, size, limit] = match;
  return { path, size: byteSize(Number(size)), limit: byteSize(Number(limit)) };
}

// The core's refusals of a file that is not a document it will open, in the
// words of the interface's language.
const readRefusals: ((reason: string) => string | null)[] = [
  (reason) => {
    const match = reason.match(/^IO error: Not a text document: ([\s\S]*)$/);
    return match && translateNow('notTextDocument', { name: tabLabel(match[1]) });
  },
  (reason) => {
    const refusal = sizeRefusal(reason);
    return refusal && translateNow('documentTooLarge', { ...refusal, name: tabLabel(refusal.path) });
  },
];

// Why a document could not be read, as the user is told.
export function readFailureText(error: unknown): string {
  const reason = errorText(error, String(error));
  for (const refusal of readRefusals) {
    const text = refusal(reason);
    if (text !== null) return text;
  }
  return reason;
}
