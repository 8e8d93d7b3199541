// @vitest-environment node
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { readDocument, readDocumentAfresh } from '../../ui/editor/document/readDocument';
import { invoke } from '../../ui/lib/invoke';
import { useAppStore } from '../../ui/store/useAppStore';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

// A file as the core sees it: what detection answers for its bytes, and the
// labels that decode them cleanly. Any other label falls back to UTF-8,
// answered with confidence 0.5, and lossy unless the bytes are valid UTF-8.
interface FakeFile {
  detected: { encoding: string; confidence: number };
  clean: string[];
  validUtf8?: boolean;
}

const digest = '4-0123456789abcdef';

function serve(file: FakeFile): void {
  vi.mocked(invoke).mockImplementation(async (_cmd, args) => {
    const { encoding } = args as { encoding: string | null };
    if (encoding === null) return { content: 'detected', ...file.detected, lossy: false, digest };
    const label = encoding.toUpperCase();
    return file.clean.includes(label)
      ? { content: label, encoding: label, confidence: 1, lossy: false, digest }
      : { content: 'fallback', encoding: 'UTF-8', confidence: 0.5, lossy: !file.validUtf8, digest };
  });
}

const utf8File: FakeFile = { detected: { encoding: 'UTF-8', confidence: 1 }, clean: ['UTF-8', 'GBK'], validUtf8: true };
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
    expect(await readDocument('/d.md', { encodingChosen: true })).toMatchObject({ content: 'fallback', lossy: true });
  });

  // The core says whether a read lost bytes: a label it does not accept on
  // valid UTF-8 is answered with the fallback's confidence, yet loses nothing.
  it('keeps a read that lost nothing, whatever its confidence', async () => {
    serve(utf8File);
    remember('UTF-16 LE');
    expect(await readDocument('/d.md')).toMatchObject({ content: 'fallback', confidence: 0.5, lossy: false });
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});
