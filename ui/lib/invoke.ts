import { errorText } from './errorText';

// What the page posts to the native bridge: the arguments as JSON text, or a
// raw byte payload.
export type BridgeMessage = { cmd: string; payload: string } | { cmd: string; bytes: number[] };

// The native reply, always JSON text of this form.
type ReplyEnvelope = { ok: true; value: unknown } | { ok: false; error: unknown };

declare global {
  interface Window {
    // WebKit's script message handler with reply, registered by the native
    // shell under the name "norvane".
    webkit: {
      messageHandlers: {
        norvane: { postMessage(message: BridgeMessage): Promise<string> };
      };
    };
  }
}

// Calls a native command. Resolves with the command's value; rejects with its
// error as the core sent it (a string for every error of this program), or
// with the message of a bridge failure as a string.
export async function invoke<T>(cmd: string, args?: Record<string, unknown> | Uint8Array): Promise<T> {
  const message: BridgeMessage =
    args instanceof Uint8Array ? { cmd, bytes: Array.from(args) } : { cmd, payload: JSON.stringify(args ?? {}) };
  let envelope: ReplyEnvelope;
  try {
    const reply = await window.webkit.messageHandlers.norvane.postMessage(message);
    envelope = JSON.parse(reply) as ReplyEnvelope;
  } catch (reason) {
    throw errorText(reason, String(reason));
  }
  if (envelope.ok) return envelope.value as T;
  throw envelope.error;
}
