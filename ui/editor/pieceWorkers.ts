import { parseMarkdownPiece, type PieceResult } from './pieceParsing';
import type { PieceParser } from './piecedReading';

// How many pieces are read at once: the page keeps one core.
export function pieceParserCount(): number {
  return Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
}

type Waiting = { resolve: (result: PieceResult) => void; reject: (reason: Error) => void };

// Reads pieces in `count` module workers, each request in the next worker
// in turn. A worker that fails fails every piece it holds; the reading then
// goes on in one pass.
export function workerPieceParser(count: number): PieceParser {
  const waiting = new Map<number, Waiting & { worker: Worker }>();
  const failAll = (worker: Worker | null, reason: string) => {
    for (const [id, entry] of waiting) {
      if (worker && entry.worker !== worker) continue;
      waiting.delete(id);
      entry.reject(new Error(reason));
    }
  };
  const workers = Array.from({ length: count }, () => {
    const worker = new Worker(new URL('./pieceParse.worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<string>) => {
      const answer = JSON.parse(event.data) as { id: number; result?: PieceResult; error?: string };
      const entry = waiting.get(answer.id);
      waiting.delete(answer.id);
      if (answer.result) entry?.resolve(answer.result);
      else entry?.reject(new Error(answer.error ?? 'no answer'));
    };
    worker.onerror = (event) => failAll(worker, event.message || 'the worker failed');
    return worker;
  });
  let next = 0;
  return {
    parse(request) {
      const worker = workers[next++ % workers.length];
      const id = next;
      return new Promise<PieceResult>((resolve, reject) => {
        waiting.set(id, { resolve, reject, worker });
        worker.postMessage({ id, request });
      });
    },
    close() {
      for (const worker of workers) worker.terminate();
      failAll(null, 'closed');
    },
  };
}

// Reads pieces in this thread, one per task, where there are no workers.
export function directPieceParser(): PieceParser {
  let closed = false;
  return {
    parse: (request) =>
      new Promise((resolve, reject) =>
        setTimeout(() => (closed ? reject(new Error('closed')) : resolve(parseMarkdownPiece(request))), 0),
      ),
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
