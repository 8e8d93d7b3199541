// The memory of a program's processes, read from /proc.
import { readFile } from 'node:fs/promises';
import { groupMembers } from '../tests/e2e/processes.mjs';

// PSS, private memory (pages no other process maps) and anonymous memory in
// kB of each live process whose process group is `group`, by name. Anonymous
// memory is what the process allocated itself: its heaps, and its share of
// the buffers it shares with the program's other processes. The pages of the
// libraries and fonts it maps count as private only while no other process
// on the machine maps the same file, so private memory moves by tens of
// megabytes as other programs start and end; anonymous memory does not.
export async function groupProcesses(group) {
  const processes = [];
  for (const { pid, name } of await groupMembers(group)) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
    const field = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
    processes.push({
      pid,
      name,
      pss: field('Pss'),
      private: field('Private_Clean') + field('Private_Dirty'),
      anonymous: field('Pss_Anon') + field('Pss_Shmem'),
    });
  }
  return processes;
}
