// The text shown for a failed call: the reason itself when it is a string (as
// every error of the native commands is), else its message, else the caller's
// fallback.
export function errorText(reason: unknown, fallback: string): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null && 'message' in reason && typeof reason.message === 'string') {
    return reason.message;
  }
  return fallback;
}
