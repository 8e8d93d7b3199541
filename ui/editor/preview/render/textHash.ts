// A short key for a text: the 32-bit rolling hash of its UTF-16 code units
// (h = h * 31 + c, wrapped), its absolute value in base 36.
export function textHash(text: string): string {
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  return Math.abs(hash).toString(36);
}
