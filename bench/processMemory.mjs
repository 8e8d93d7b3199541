// The memory of a program's processes, read from /proc.
import { readFile } from 'node:fs/promises';
import { groupMembers } from '../tests/e2e/processes.mjs';

// PSS and private memory (pages no other process maps) in kB of each live
// process whose process group is `group`, by name.
export async function groupProcesses(group) {
  const processes = [];
  for (const { pid, name } of await groupMembers(group)) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
    const field = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
    processes.push({ pid, name, pss: field('Pss'), private: field('Private_Clean') + field('Private_Dirty') });
  }
  return processes;
}
