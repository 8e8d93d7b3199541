// The memory of a program's processes, read from /proc.
import { readdir, readFile } from 'node:fs/promises';

// PSS and private memory (pages no other process maps) in kB of each live
// process whose process group is `group`, by name.
export async function groupProcesses(group) {
  const processes = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const [state, , pgrp] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(pgrp) !== group || state === 'Z') continue;
    const rollup = await readFile(`/proc/${entry}/smaps_rollup`, 'utf8').catch(() => '');
    const field = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
    processes.push({ name, pss: field('Pss'), private: field('Private_Clean') + field('Private_Dirty') });
  }
  return processes;
}
