// Waiting helpers shared by the end-to-end tests and the start-up benchmark.

import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

// How long a test waits for what a step brings about before it fails. A
// wait ends as soon as its condition holds, so only a failure takes this
// long; it is long enough for a loaded machine that runs several test files
// at once on few cores.
export const LIMIT_MS = 30_000;
// A document of a megabyte loads in pieces, a minute and more on a loaded
// machine that runs several test files at once; its whole preview and a load
// finished in one pass took six minutes on two cores shared with busy loops,
// a whole test run and three other test files.
export const LONG_DOCUMENT_MS = 16 * LIMIT_MS;
const POLL_MS = 50;

// Milliseconds on the monotonic clock. The wall clock is set while the
// machine runs (a fresh machine setting its time, a virtual machine catching
// up after a pause) and then jumps by seconds: a limit measured on it ran
// out long before its time.
const elapsedSince = (start) => performance.now() - start;

// A loopback port that nothing listens on right now.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The promise's value, or an error naming `what` once `ms` have passed.
export async function within(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

// Polls `probe` until it answers something other than undefined. It fails
// only when a look begun after `ms` had passed still does not see it: on a
// loaded machine the look under way when the limit passes may be the one
// that sees it, and it is not cut short. Each look has `ms` to answer, so a
// driver request that never answers fails the test instead of holding the
// whole run.
export async function poll(probe, what, ms = LIMIT_MS) {
  const start = performance.now();
  for (;;) {
    const late = elapsedSince(start) >= ms;
    const value = await within(probe(), ms, what);
    if (value !== undefined) return value;
    if (late) throw new Error(`${what}: not seen within ${ms} ms`);
    await sleep(POLL_MS);
  }
}
