// The two ways a WebKitGTK web view paints, for benchmarks that run a
// program both ways in one run. WebKit's own switches, WEBKIT_FORCE_ and
// WEBKIT_DISABLE_COMPOSITING_MODE, choose the way for the bare window and
// norvane alike, so both sides of a comparison are switched by the same
// means. Whether a window really painted as asked is
// read from its web processes: composited layers are drawn by a thread of
// their own, the threaded compositor.
import { readdir, readFile } from 'node:fs/promises';

export const paintingModes = [
  { name: 'composited layers', composited: true, env: { WEBKIT_FORCE_COMPOSITING_MODE: '1' } },
  { name: 'no composited layers', composited: false, env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } },
];

// Whether any of the processes `pids` runs a compositor thread. Thread
// names are cut to their last 15 characters.
export async function drawsCompositedLayers(pids) {
  for (const pid of pids) {
    const threads = await readdir(`/proc/${pid}/task`).catch(() => []);
    for (const thread of threads) {
      const name = await readFile(`/proc/${pid}/task/${thread}/comm`, 'utf8').catch(() => '');
      if (name.trim().endsWith('Compositor')) return true;
    }
  }
  return false;
}

// Throws unless the processes `pids` of `who` paint in `mode`.
export async function checkPaintingMode(who, mode, pids) {
  if ((await drawsCompositedLayers(pids)) !== mode.composited) {
    throw new Error(`${who} was to paint with ${mode.name} but does not`);
  }
}
