// @vitest-environment node
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { readDocument, readDocumentAfresh } from '../../ui/editor/document/readDocument';
import { invoke } from '../../ui/lib/invoke';
import { useAppStore } from '../../ui/store/useAppStore';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

// A file as the core sees it: what detection answers for its bytes, and the
// labels that decode them cleanly. Any other label falls back to UTF-8 with
// replacement characters, answered with confidence 0.5.
interface FakeFile {
  detected: { encoding: string; confidence: number };
  clean: string[];
}

function serve(file: FakeFile): void {
  vi.mocked(invoke).mockImplementation(async (_cmd, args) => {
    const { encoding } = args as { encoding: string | null };
    if (encoding === null) return { content: 'detected', ...file.detected };
    const label = encoding.toUpperCase();
    return file.clean.includes(label)
      ? { content: label, encoding: label, confidence: 1 }
      : { content: 'lossy', encoding: 'UTF-8', confidence: 0.5 };
  });
}

const utf8File: FakeFile = { detected: { encoding: 'UTF-8', confidence: 1 }, clean: ['UTF-8', 'GBK'] };
const gbkFile: FakeFile = { detected: { encoding: 'GBK', confidence: 0.7 }, clean: ['GBK', 'SHIFT_JIS', 'WINDOWS-1252'] };

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  useAppStore.setState({ fileEncodings: {} });
});

const remember = (encoding: string | null) =>
  useAppStore.setState({ fileEncodings: encoding === null ? {} : { '/d.md': encoding } });

describe('a file read again after another program may have rewritten it', () => {
  it.each<[string, FakeFile, string | null, string]>([
    ['valid UTF-8 wins over a remembered legacy encoding that also fits', utf8File, 'GBK', 'UTF-8'],
    ['a remembered encoding that no longer fits gives way to detection', gbkFile, 'UTF-8', 'GBK'],
    ['a remembered legacy encoding that fits wins over the detected one', gbkFile, 'Shift_JIS', 'SHIFT_JIS'],
    ['nothing remembered: detection', gbkFile, null, 'GBK'],
  ])('%s', async (_, file, remembered, used) => {
    serve(file);
    remember(remembered);
    expect((await readDocumentAfresh('/d.md')).encoding).toBe(used);
  });
});

describe('a document opened with its remembered encoding', () => {
  it('is detected afresh when that encoding no longer fits its bytes', async () => {
    serve(gbkFile);
    remember('UTF-8');
    expect(await readDocument('/d.md')).toMatchObject({ encoding: 'GBK', confidence: 0.7 });
  });

  it('shows what an encoding the user has just chosen gives, lossy or not', async () => {
    serve(gbkFile);
    remember('Big5');
    expect(await readDocument('/d.md', { encodingChosen: true })).toMatchObject({ content: 'lossy', confidence: 0.5 });
  });
});
