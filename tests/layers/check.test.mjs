// The direction check on small trees: one that keeps the direction, one
// that climbs in both halves, one with a folder the table does not place.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { findProblems } from './check.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const fixture = (name) => join(here, 'fixtures', name);

const cases = [
  ['level', []],
  [
    'climbing',
    [
      'src/lib/reply.h:2: "commands/export/export_files.h" climbs from ground (src/lib/) to command bodies (src/commands/)',
      'ui/kit/toastStore.ts:1: "../shell/AppShell" climbs from kit (ui/kit/) to page shell (ui/shell/)',
    ],
  ],
  [
    'unplaced',
    ['src/gadgets/gadget.h: in no layer (name its folder in the table of tests/layers/check.mjs and in ARCHITECTURE.md)'],
  ],
];

for (const [name, expected] of cases) {
  test(`the ${name} tree: ${expected.length} problem(s)`, () => {
    assert.deepEqual(findProblems(fixture(name)).sort(), expected.sort());
  });
}

test('the command fails on a climb and passes a tree that keeps the direction', () => {
  const run = (name) => spawnSync(process.execPath, [join(here, 'check.mjs'), fixture(name)], { encoding: 'utf8' });
  const climbing = run('climbing');
  assert.equal(climbing.status, 1);
  assert.match(climbing.stderr, /src\/lib\/reply\.h:2: "commands\/export\/export_files\.h" climbs/);
  assert.equal(run('level').status, 0);
});
