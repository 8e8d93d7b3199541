import { afterEach, describe, expect, it, vi } from 'vitest';
import { base64, invoke, type BridgeMessage } from '../../ui/lib/invoke';

// Stands in for the native bridge: records every message and answers with
// what `answer` returns for it.
function installBridge(answer: (message: BridgeMessage) => Promise<string>): BridgeMessage[] {
  const messages: BridgeMessage[] = [];
  window.webkit = {
    messageHandlers: {
      norvane: {
        postMessage(message) {
          messages.push(message);
          return answer(message);
        },
      },
    },
  };
  return messages;
}

const replyWith = (envelope: string) => installBridge(() => Promise.resolve(envelope));

afterEach(() => {
  vi.unstubAllGlobals();
  Reflect.deleteProperty(window, 'webkit');
});

describe('invoke', () => {
  it.each([
    ['a record', '{"ok":true,"value":{"content":"# 标题","encoding":"UTF-8","confidence":1}}', { content: '# 标题', encoding: 'UTF-8', confidence: 1 }],
    ['null', '{"ok":true,"value":null}', null],
    ['false', '{"ok":true,"value":false}', false],
    ['zero', '{"ok":true,"value":0}', 0],
    ['a byte list', '{"ok":true,"value":[0,128,255]}', [0, 128, 255]],
    ['a text', '{"ok":true,"value":"C:\\\\notes\\\\a.md"}', 'C:\\notes\\a.md'],
  ])('resolves with the value of a success reply (%s)', async (_name, reply, value) => {
    replyWith(reply);
    await expect(invoke('read_file_with_encoding', { path: 'a.md' })).resolves.toStrictEqual(value);
  });

  it.each([
    ['an error text', '{"ok":false,"error":"Path not found: /tmp/missing.md"}', 'Path not found: /tmp/missing.md'],
    ['an empty error text', '{"ok":false,"error":""}', ''],
    ['an error that is not a text', '{"ok":false,"error":{"code":7}}', { code: 7 }],
  ])('rejects with the error of a failure reply as it stands (%s)', async (_name, reply, error) => {
    replyWith(reply);
    await expect(invoke('read_file', { path: '/tmp/missing.md' })).rejects.toStrictEqual(error);
  });

  it('resolves a binary reply with the bytes fetched from the address it names', async () => {
    const fetched: string[] = [];
    vi.stubGlobal('fetch', (path: string) => {
      fetched.push(path);
      return Promise.resolve(new Response(Uint8Array.from([37, 80, 68, 70, 0, 255])));
    });
    replyWith('{"ok":true,"bytes":"/reply-bytes/0a1b"}');
    const answer = await invoke<ArrayBuffer>('read_file_binary', { path: '/tmp/a.pdf' });
    expect([...new Uint8Array(answer)]).toEqual([37, 80, 68, 70, 0, 255]);
    expect(fetched).toEqual(['/reply-bytes/0a1b']);
  });

  it('rejects when the bytes of a binary reply are gone', async () => {
    vi.stubGlobal('fetch', () => Promise.resolve(new Response('', { status: 404 })));
    replyWith('{"ok":true,"bytes":"/reply-bytes/0a1b"}');
    await expect(invoke('read_file_binary', { path: '/tmp/a.pdf' })).rejects.toBe('reply bytes unavailable (404)');
  });

  it('sends the name with the arguments as JSON text', async () => {
    const messages = replyWith('{"ok":true,"value":null}');
    await invoke('rename_path', { oldPath: 'a.md', newPath: 'b 笔记.md', nested: { list: [1, null] } });
    expect(messages).toStrictEqual([
      { cmd: 'rename_path', payload: '{"oldPath":"a.md","newPath":"b 笔记.md","nested":{"list":[1,null]}}' },
    ]);
  });

  it('sends an empty argument object when there are no arguments', async () => {
    const messages = replyWith('{"ok":true,"value":null}');
    await invoke('get_pending_open_file');
    expect(messages).toStrictEqual([{ cmd: 'get_pending_open_file', payload: '{}' }]);
  });

  it('sends a byte payload as base64 text', async () => {
    const messages = replyWith('{"ok":false,"error":"raw bytes refused"}');
    await expect(invoke('write_file', new Uint8Array([0, 1, 127, 128, 255]))).rejects.toBe('raw bytes refused');
    expect(messages).toStrictEqual([{ cmd: 'write_file', bytes: 'AAF/gP8=' }]);
  });

  it('sends byte arguments beside the JSON text as base64 text', async () => {
    const messages = replyWith('{"ok":true,"value":"/n/.assets/a.png"}');
    await invoke('save_image', { path: '/n/.assets/a.png', data: new Uint8Array([137, 80, 78, 71]), empty: new Uint8Array() });
    expect(messages).toStrictEqual([
      { cmd: 'save_image', payload: '{"path":"/n/.assets/a.png"}', binary: { data: 'iVBORw==', empty: '' } },
    ]);
  });

  it('encodes every byte value across chunk boundaries', () => {
    const bytes = Uint8Array.from({ length: 100_003 }, (_, i) => (i * 13) % 256);
    expect(base64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });

  it.each([
    ['an Error', () => Promise.reject(new Error('handler went away')), 'handler went away'],
    ['a text', () => Promise.reject('channel closed'), 'channel closed'],
  ])('turns a bridge rejection with %s into its message text', async (_name, answer, text) => {
    installBridge(answer);
    await expect(invoke('list_directory', { path: '.' })).rejects.toBe(text);
  });

  it.each([
    ['the bridge is missing', () => Reflect.deleteProperty(window, 'webkit')],
    ['the reply is not JSON', () => replyWith('<html>')],
  ])('rejects with a text when %s', async (_name, arrange) => {
    arrange();
    const reason: unknown = await invoke('list_directory', { path: '.' }).then(
      () => 'resolved',
      (rejection: unknown) => rejection,
    );
    expect(reason).toBeTypeOf('string');
    expect(reason).not.toBe('resolved');
  });
});
