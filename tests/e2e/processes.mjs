// The live processes of a process group, read from /proc: a program started
// in a group of its own with its web and network processes.
import { readdir, readFile } from 'node:fs/promises';

// The id and name of each live process whose process group is `group`;
// ended ones that their parent has not reaped yet do not count.
export async function groupMembers(group) {
  const members = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const [state, , pgrp] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(pgrp) === group && state !== 'Z') members.push({ pid: Number(entry), name });
  }
  return members;
}
