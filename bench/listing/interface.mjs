// The interface's side of the recursive listing: the time from posting
// "list_directory_recursive" on the tree named by the first argument (made
// by `listing_bench --make-tree`) through the page's command bridge to
// holding the parsed entries, measured inside the page with
// performance.now(), JSON.parse included. `find` walking and printing the
// same tree, read whole, is timed in the same run as the reference.
import { spawn } from 'node:child_process';
import { launch, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';

const RUNS = 5;
const SCRIPT_LIMIT_MS = 120_000;

const tree = process.argv[2];
if (!tree) throw new Error('usage: node bench/listing/interface.mjs TREE');

// Each run: the reply received, then parsed. One warm-up run first.
const inPage = `
  const [root, runs, done] = arguments;
  (async () => {
    const samples = [];
    let bytes = 0;
    let entries = 0;
    for (let run = 0; run <= runs; run++) {
      const start = performance.now();
      const reply = await window.webkit.messageHandlers.norvane.postMessage({
        cmd: 'list_directory_recursive',
        payload: JSON.stringify({ path: root }),
      });
      const received = performance.now();
      const envelope = JSON.parse(reply);
      const parsed = performance.now();
      if (!envelope.ok) throw new Error(envelope.error);
      if (run > 0) samples.push({ received: received - start, parsed: parsed - start });
      bytes = new TextEncoder().encode(reply).length;
      entries = envelope.value.length;
    }
    return { samples, bytes, entries };
  })().then(done, (error) => done({ error: String(error) }));`;

// Milliseconds `find` takes to walk and print the tree, read whole.
function timeFind(root) {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const child = spawn('find', [root], { stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', () => {});
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve(performance.now() - start) : reject(new Error(`find failed (${code})`))));
  });
}

async function findTimes(root) {
  await timeFind(root);
  const times = [];
  for (let run = 0; run < RUNS; run++) times.push(await timeFind(root));
  return times;
}

const best = (values) => Math.min(...values);
const ms = (value) => `${value.toFixed(1)} ms`;

async function main() {
  await startDriver();
  const app = await launch();
  try {
    await app.waitForAppRoot();
    await app.session.manage().setTimeouts({ script: SCRIPT_LIMIT_MS });
    const answer = await app.session.executeAsyncScript(inPage, tree, RUNS);
    if (answer.error) throw new Error(answer.error);
    const { samples, bytes, entries } = answer;
    const received = samples.map((sample) => sample.received);
    const parsed = samples.map((sample) => sample.parsed);
    const find = await findTimes(tree);
    console.log(`list_directory_recursive from the page: ${entries.toLocaleString('en-US')} entries, reply ${bytes.toLocaleString('en-US')} bytes (${(bytes / 1e6).toFixed(1)} MB)`);
    console.log(`  reply received ${ms(best(received)).padStart(10)}   parsed ${ms(best(parsed)).padStart(10)}   (best of ${RUNS}; parsed runs: ${parsed.map(ms).join(', ')})`);
    console.log(`  find ${ms(best(find)).padStart(10)}   ratio ${(best(parsed) / best(find)).toFixed(2)}x (page time, parse included / find time)`);
  } finally {
    await app.close();
    await stopDriver();
  }
}

await main();
