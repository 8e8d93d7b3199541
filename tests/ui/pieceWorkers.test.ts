// The workers that read a long text's pieces hold what their heaps grew to
// while reading: they must go with the last load that uses them, and not
// before it.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pieceParser } from '../../ui/editor/wysiwyg/pieces/pieceWorkers';
import type { PieceRequest } from '../../ui/editor/wysiwyg/pieces/pieceParsing';

// A worker that answers each request with its start, unless told to hold
// its answers.
class FakeWorker {
  static made: FakeWorker[] = [];
  static holding = false;
  onmessage: ((event: { data: string }) => void) | null = null;
  onerror: ((event: { message: string }) => void) | null = null;
  terminated = false;

  constructor() {
    FakeWorker.made.push(this);
  }

  postMessage({ id, request }: { id: number; request: PieceRequest }): void {
    if (FakeWorker.holding) return;
    queueMicrotask(() => this.onmessage?.({ data: JSON.stringify({ id, result: { start: request.start } }) }));
  }

  terminate(): void {
    this.terminated = true;
  }
}

const request = (start: number): PieceRequest => ({ piece: 'text', start, preamble: '' });
const workersLeft = () => FakeWorker.made.filter((worker) => !worker.terminated).length;

beforeEach(() => {
  FakeWorker.made = [];
  FakeWorker.holding = false;
  vi.stubGlobal('Worker', FakeWorker);
  window.__norvaneProcessors = 3;
});

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__norvaneProcessors;
});

describe('piece workers', () => {
  it('end as soon as the load that used them is read', async () => {
    const { parser, count } = pieceParser();
    expect(count).toBe(2);
    expect((await parser.parse(request(10))).start).toBe(10);
    expect(workersLeft()).toBe(2);
    parser.close();
    expect(workersLeft()).toBe(0);
  });

  it('stay while another load still reads with them', async () => {
    const first = pieceParser().parser;
    const second = pieceParser().parser;
    expect(FakeWorker.made).toHaveLength(2);
    first.close();
    expect(workersLeft()).toBe(2);
    expect((await second.parse(request(20))).start).toBe(20);
    second.close();
    expect(workersLeft()).toBe(0);
  });

  it('give up the pieces of a load closed before they were read', async () => {
    FakeWorker.holding = true;
    const { parser } = pieceParser();
    const pending = parser.parse(request(30));
    parser.close();
    await expect(pending).rejects.toThrow();
    expect(workersLeft()).toBe(0);
  });
});
