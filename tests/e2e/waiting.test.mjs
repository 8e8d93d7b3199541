// The waits every end-to-end test stands on: a limit runs out only when what
// was waited for truly did not come, however the wall clock moves and
// however slowly the machine answers.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { poll } from './waiting.mjs';

const LIMIT = 300;

test('a step of the wall clock does not end a wait', async (t) => {
  const realNow = Date.now.bind(Date);
  let stepped = 0;
  // The machine sets its clock an hour on after the first look.
  t.mock.method(Date, 'now', () => realNow() + stepped);
  let looks = 0;
  const seen = await poll(async () => {
    looks += 1;
    stepped = 3_600_000;
    return looks === 3 ? 'seen' : undefined;
  }, 'the third look', LIMIT);
  assert.equal(seen, 'seen');
});

test('a look under way when the limit passes does not end the wait: one begun after it decides', async () => {
  const start = performance.now();
  let looks = 0;
  const outcome = await poll(
    async () => {
      looks += 1;
      if (performance.now() - start >= LIMIT) return 'seen after the limit';
      if (looks === 1) return undefined;
      // Begun after the poll's first pause, this look ends just past the
      // limit without seeing it, well within its own time to answer.
      await sleep(Math.max(start + LIMIT + 10 - performance.now(), 0));
      return undefined;
    },
    'the look after the limit',
    LIMIT,
  );
  assert.equal(outcome, 'seen after the limit');
});

test('a wait that never sees its event fails, not before its limit, and names it', async () => {
  const start = performance.now();
  await assert.rejects(poll(async () => undefined, 'nothing', LIMIT), { message: `nothing: not seen within ${LIMIT} ms` });
  assert.ok(performance.now() - start >= LIMIT, `gave up after ${performance.now() - start} ms`);
});

test('a look that never answers fails the wait instead of holding it', async () => {
  await assert.rejects(poll(() => new Promise(() => {}), 'a hung driver', LIMIT), { message: `a hung driver: no answer within ${LIMIT} ms` });
});
