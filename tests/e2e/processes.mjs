// Live processes read from /proc: one by its id, or the members of a
// process group (a program started in a group of its own with its web and
// network processes). Ended ones that their parent has not reaped yet do
// not count.
import { readdir, readFile } from 'node:fs/promises';

// The name, state and process group of the process `pid`; null once it
// has gone.
async function processStat(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => '');
  if (stat === '') return null;
  const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
  const [state, , pgrp] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { name, state, group: Number(pgrp) };
}

// Whether the process `pid` still runs.
export async function processRuns(pid) {
  const stat = await processStat(pid);
  return stat !== null && stat.state !== 'Z';
}

// The id and name of each live process whose process group is `group`.
export async function groupMembers(group) {
  const members = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await processStat(entry);
    if (stat?.group === group && stat.state !== 'Z') members.push({ pid: Number(entry), name: stat.name });
  }
  return members;
}
