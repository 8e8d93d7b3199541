import { useEffect, useLayoutEffect, useRef } from 'react';

export interface HostEventHandlers {
  insertText: (text: string) => void;
  fixLint: (content: string) => void;
  editFrontMatter: () => void;
  removeFrontMatter: () => void;
  changeEncoding: (path: string, encoding: string) => void;
  reloadDocument: (path: string) => void;
  replaceDocument: (path: string, text: string) => void;
}

// A non-empty text field of an event's payload; anything else counts as missing.
function payloadText(detail: unknown, field: string): string | null {
  if (typeof detail !== 'object' || detail === null) return null;
  const value: unknown = (detail as Record<string, unknown>)[field];
  return typeof value === 'string' && value !== '' ? value : null;
}

type Listener = (detail: unknown) => void;

function listenersFor(handlers: { current: HostEventHandlers }): [string, Listener][] {
  return [
    [
      'editor:insert-text',
      (detail) => {
        const text = payloadText(detail, 'text');
        if (text !== null) handlers.current.insertText(text);
      },
    ],
    [
      'lint:fix',
      (detail) => {
        const content = payloadText(detail, 'content');
        if (content !== null) handlers.current.fixLint(content);
      },
    ],
    ['frontmatter:edit', () => handlers.current.editFrontMatter()],
    ['frontmatter:remove', () => handlers.current.removeFrontMatter()],
    [
      'encoding:change',
      (detail) => {
        const path = payloadText(detail, 'path');
        const encoding = payloadText(detail, 'encoding');
        if (path !== null && encoding !== null) handlers.current.changeEncoding(path, encoding);
      },
    ],
    [
      'document:reload',
      (detail) => {
        const path = payloadText(detail, 'path');
        if (path !== null) handlers.current.reloadDocument(path);
      },
    ],
    [
      // The text may be empty: a replace can remove everything.
      'document:replace',
      (detail) => {
        const path = payloadText(detail, 'path');
        const text: unknown = typeof detail === 'object' && detail !== null ? (detail as { text?: unknown }).text : null;
        if (path !== null && typeof text === 'string') handlers.current.replaceDocument(path, text);
      },
    ],
  ];
}

// The window events other parts send the host. Events with a missing or empty
// payload are ignored. The listeners stay for the host's lifetime and always
// reach the handlers of its latest render.
export function useHostEvents(handlers: HostEventHandlers): void {
  const latest = useRef(handlers);
  useLayoutEffect(() => {
    latest.current = handlers;
  });
  useEffect(() => {
    const listeners = listenersFor(latest).map(([type, listener]): [string, EventListener] => [
      type,
      (event) => listener((event as CustomEvent<unknown>).detail),
    ]);
    for (const [type, listener] of listeners) window.addEventListener(type, listener);
    return () => {
      for (const [type, listener] of listeners) window.removeEventListener(type, listener);
    };
  }, []);
}
