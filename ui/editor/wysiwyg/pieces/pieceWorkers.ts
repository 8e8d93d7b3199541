import { usableProcessors } from '../../../lib/processors';
import { headlessReading } from '../milkdownReading';
import { parseMarkdownPiece, type PieceResult } from './pieceParsing';
import type { PieceParser } from './piecedReading';

// How many pieces are read at once: the page keeps one core.
function pieceParserCount(): number {
  return Math.max(1, Math.min(4, usableProcessors() - 1));
}

type Waiting = { resolve: (result: PieceResult) => void; reject: (reason: Error) => void; worker: Worker };

interface WorkerPool {
  workers: Worker[];
  waiting: Map<number, Waiting>;
  next: number;
  users: number;
}

let pool: WorkerPool | null = null;

function createPool(count: number): WorkerPool {
  const created: WorkerPool = { workers: [], waiting: new Map(), next: 0, users: 0 };
  created.workers = Array.from({ length: count }, () => {
    const worker = new Worker(new URL('./pieceParse.worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<string>) => {
      const answer = JSON.parse(event.data) as { id: number; result?: PieceResult; error?: string };
      const entry = created.waiting.get(answer.id);
      created.waiting.delete(answer.id);
      if (answer.result) entry?.resolve(answer.result);
      else entry?.reject(new Error(answer.error ?? 'no answer'));
    };
    // A worker that fails takes the pool with it; the loads it served read
    // their text in one pass.
    worker.onerror = (event) => endPool(created, event.message || 'the worker failed');
    return worker;
  });
  return created;
}

function endPool(ended: WorkerPool, reason: string): void {
  for (const worker of ended.workers) worker.terminate();
  for (const entry of ended.waiting.values()) entry.reject(new Error(reason));
  ended.waiting.clear();
  if (pool === ended) pool = null;
}

// Reads pieces in `count` module workers, each request in the next worker
// in turn.
function workerPieceParser(count: number): PieceParser {
  if (!pool || pool.workers.length !== count) {
    if (pool) endPool(pool, 'replaced');
    pool = createPool(count);
  }
  const used = pool;
  used.users += 1;
  const mine = new Set<number>();
  let closed = false;
  return {
    parse(request) {
      if (closed) return Promise.reject(new Error('closed'));
      const worker = used.workers[used.next % used.workers.length];
      used.next += 1;
      const id = used.next;
      mine.add(id);
      return new Promise<PieceResult>((resolve, reject) => {
        const settle = () => mine.delete(id);
        used.waiting.set(id, {
          resolve: (result) => (settle(), resolve(result)),
          reject: (reason) => (settle(), reject(reason)),
          worker,
        });
        worker.postMessage({ id, request });
      });
    },
    // The workers go with the last load that uses them. Kept idle, each one
    // would hold what its engine's heap grew to while it read (most of a
    // document's cost in memory), though the next document's first pieces
    // are read faster by a worker that compiled the parser already. Pieces
    // still being read for a load given up on would hold up the next one.
    close() {
      if (closed) return;
      closed = true;
      used.users -= 1;
      if (used.users === 0) {
        endPool(used, 'closed');
        return;
      }
      for (const id of mine) {
        used.waiting.get(id)?.reject(new Error('closed'));
        used.waiting.delete(id);
      }
    },
  };
}

// Reads pieces in this thread, one per task, where there are no workers.
export function directPieceParser(): PieceParser {
  let closed = false;
  return {
    parse: async (request) => {
      const reading = await headlessReading();
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (closed) throw new Error('closed');
      return parseMarkdownPiece(request, reading);
    },
    close() {
      closed = true;
    },
  };
}

// Workers where the page has them.
export function pieceParser(): { parser: PieceParser; count: number } {
  if (typeof Worker === 'function') {
    try {
      const count = pieceParserCount();
      return { parser: workerPieceParser(count), count };
    } catch {
      // Read here instead.
    }
  }
  return { parser: directPieceParser(), count: 1 };
}
