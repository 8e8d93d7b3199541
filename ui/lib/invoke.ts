import { errorText } from './errorText';

// What the page posts to the native bridge: the arguments as JSON text, with
// any byte arguments beside it as base64 text; or a raw byte payload as
// base64 text. WebKit delivers a posted typed array to the native side as a
// plain object of numbered members, so bytes travel as text, which the native
// side decodes in one pass: an image never becomes a list of numbers.
export type BridgeMessage =
  | { cmd: string; payload: string; binary?: Record<string, string> }
  | { cmd: string; bytes: string };

// The native reply, always JSON text of this form. A command that answers raw
// bytes (only "read_file_binary") names the address on the app's own origin
// where they wait, once, to be fetched: WebKit's replies cannot carry an
// ArrayBuffer, and a list of numbers would be many times the file's size.
type ReplyEnvelope = { ok: true; value: unknown } | { ok: true; bytes: string } | { ok: false; error: unknown };

declare global {
  interface Window {
    // WebKit's script message handler with reply, registered by the native
    // shell under the name "norvane".
    webkit: {
      messageHandlers: {
        norvane: { postMessage(message: BridgeMessage): Promise<string> };
        // The shell's release of memory after closings (memoryRelease):
        // answers whether the engine's own release ran.
        norvaneMemory?: { postMessage(deep: boolean): Promise<boolean> };
      };
    };
  }
}

// Calls a native command. Resolves with the command's value (an ArrayBuffer
// for a binary answer); rejects with its error as the core sent it (a string
// for every error of this program), or with the message of a bridge failure
// as a string.
export async function invoke<T>(cmd: string, args?: Record<string, unknown> | Uint8Array): Promise<T> {
  const message: BridgeMessage = args instanceof Uint8Array ? { cmd, bytes: base64(args) } : argumentMessage(cmd, args ?? {});
  let envelope: ReplyEnvelope;
  try {
    const reply = await window.webkit.messageHandlers.norvane.postMessage(message);
    envelope = JSON.parse(reply) as ReplyEnvelope;
    if ('bytes' in envelope) return (await fetchBytes(envelope.bytes)) as T;
  } catch (reason) {
    throw errorText(reason, String(reason));
  }
  if (envelope.ok) return ('value' in envelope ? envelope.value : undefined) as T;
  throw envelope.error;
}

async function fetchBytes(path: string): Promise<ArrayBuffer> {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`reply bytes unavailable (${response.status})`);
  return response.arrayBuffer();
}

// Splits the top-level byte arguments off the ones sent as JSON text.
function argumentMessage(cmd: string, args: Record<string, unknown>): BridgeMessage {
  const json: Record<string, unknown> = {};
  const binary: Record<string, string> = {};
  for (const [key, value] of Object.entries(args)) {
    if (value instanceof Uint8Array) binary[key] = base64(value);
    else json[key] = value;
  }
  const payload = JSON.stringify(json);
  return Object.keys(binary).length > 0 ? { cmd, payload, binary } : { cmd, payload };
}

// Chunks keep the argument list of String.fromCharCode within bounds.
const base64Chunk = 0x8000;

export function base64(bytes: Uint8Array): string {
  let text = '';
  for (let start = 0; start < bytes.length; start += base64Chunk) {
    text += String.fromCharCode(...bytes.subarray(start, start + base64Chunk));
  }
  return btoa(text);
}
