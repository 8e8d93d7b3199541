import { afterEach, describe, expect, it } from 'vitest';
import { translate, type TranslateFn } from '../../ui/i18n';
import { recoveryToastDuration, reportRecovery } from '../../ui/shell/recoveryNote';
import { useToastStore } from '../../ui/kit/toastStore';

const t: TranslateFn = (key, params) => translate('en', key, params);

afterEach(() => {
  useToastStore.setState({ toast: null });
  window.history.replaceState(null, '', '/index.html');
});

describe('the note of a recovery', () => {
  it.each([
    { address: '/index.html?recovered=crashed', key: 'recoveredCrashed', left: '/index.html' },
    { address: '/index.html?recovered=memory#top', key: 'recoveredMemory', left: '/index.html#top' },
    { address: '/index.html?a=1&recovered=memory', key: 'recoveredMemory', left: '/index.html?a=1' },
    { address: '/index.html?recovered=other', key: 'recoveredCrashed', left: '/index.html' },
  ] as const)('$address shows its error toast once and leaves $left', ({ address, key, left }) => {
    window.history.replaceState(null, '', address);
    reportRecovery(t);
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'error', text: t(key), duration: recoveryToastDuration });
    expect(`${window.location.pathname}${window.location.search}${window.location.hash}`).toBe(left);
    useToastStore.setState({ toast: null });
    reportRecovery(t);
    expect(useToastStore.getState().toast).toBeNull();
  });

  it.each([
    { address: '/index.html?recovered=crashed', kind: 'error', texts: ['recoveredCrashed', 'recoveredTexts'] },
    { address: '/index.html', kind: 'warning', texts: ['recoveredTexts'] },
  ] as const)('names the unsaved texts taken back, in one note, at $address', ({ address, kind, texts }) => {
    window.history.replaceState(null, '', address);
    reportRecovery(t, { names: ['/docs/a.md', '未保存文档1.md'], changed: [], leftOver: 0 });
    const text = texts.map((key) => translate('en', key, { names: '/docs/a.md, 未保存文档1.md' })).join(' ');
    expect(useToastStore.getState().toast).toMatchObject({ kind, text, duration: recoveryToastDuration });
    expect(text).toContain('/docs/a.md, 未保存文档1.md');
    expect(window.location.search).toBe('');
  });

  it('says which files changed since their texts were typed, and how many texts were left unread', () => {
    reportRecovery(t, { names: ['/docs/a.md', '/elsewhere/settings.md'], changed: ['/elsewhere/settings.md'], leftOver: 3 });
    expect(useToastStore.getState().toast).toMatchObject({
      kind: 'warning',
      text:
        'Unsaved text was recovered: /docs/a.md, /elsewhere/settings.md. It is written to a file only when you save it. ' +
        'Changed or moved by another program since: /elsewhere/settings.md. Saving asks first. ' +
        'The recovery journal is over its limit: 3 more texts were not loaded and remain in the recovery folder of the data folder.',
    });
  });

  it('says nothing on an ordinary start', () => {
    window.history.replaceState(null, '', '/index.html?a=1');
    reportRecovery(t);
    expect(useToastStore.getState().toast).toBeNull();
    expect(window.location.search).toBe('?a=1');
  });
});
