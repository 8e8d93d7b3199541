// The digest of the bytes a text is written as (UTF-8), the same the core
// answers for the bytes it reads (src/lib/content_digest): the length in
// bytes, "-", then MurmurHash3 (x86, 32 bits) of the bytes with the seeds 0
// and 0x9747B28C, in hex. Equal digests mean the file still holds what was
// read or written.

const firstSeed = 0;
const secondSeed = 0x9747b28c;

function rotateLeft(value: number, bits: number): number {
  return (value << bits) | (value >>> (32 - bits));
}

function scrambled(word: number): number {
  return Math.imul(rotateLeft(Math.imul(word, 0xcc9e2d51), 15), 0x1b873593);
}

function finalised(lane: number, length: number): number {
  let value = lane ^ length;
  value = Math.imul(value ^ (value >>> 16), 0x85ebca6b);
  value = Math.imul(value ^ (value >>> 13), 0xc2b2ae35);
  return (value ^ (value >>> 16)) >>> 0;
}

const hex = (lane: number) => lane.toString(16).padStart(8, '0');

export function contentDigest(text: string): string {
  const bytes = new TextEncoder().encode(text);
  const words = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const whole = bytes.length - (bytes.length % 4);
  let first = firstSeed;
  let second = secondSeed;
  for (let at = 0; at < whole; at += 4) {
    const word = scrambled(words.getUint32(at, true));
    first = (Math.imul(rotateLeft(first ^ word, 13), 5) + 0xe6546b64) | 0;
    second = (Math.imul(rotateLeft(second ^ word, 13), 5) + 0xe6546b64) | 0;
  }
  if (whole < bytes.length) {
    let tail = 0;
    for (let at = bytes.length - 1; at >= whole; at -= 1) tail = (tail << 8) | bytes[at];
    first ^= scrambled(tail);
    second ^= scrambled(tail);
  }
  return `${bytes.length}-${hex(finalised(first, bytes.length))}${hex(finalised(second, bytes.length))}`;
}
