import { afterEach, describe, expect, it } from 'vitest';
import { translate, type Locale } from '../../ui/i18n';
import { reportStartNotice, startNoticeDuration } from '../../ui/shell/startNotice';
import { useToastStore } from '../../ui/kit/toastStore';

afterEach(() => {
  useToastStore.setState({ toast: null });
  delete window.__norvaneStartNotices;
});

const notice = { path: '/home/ana/.local/share/norvane', reason: 'it is not a folder' };

describe('what the start could not use', () => {
  it.each<[Locale, string, string]>([
    [
      'zh',
      'dataFolder',
      '无法使用数据文件夹 /home/ana/.local/share/norvane：it is not a folder。设置和打开的标签可能不会保留，再次启动会另开一个窗口。',
    ],
    [
      'en',
      'dataFolder',
      'The data folder /home/ana/.local/share/norvane cannot be used: it is not a folder. Settings and open tabs may not be kept, and starting Norvane again opens another window.',
    ],
    [
      'en',
      'lock',
      "The instance lock /home/ana/.local/share/norvane cannot be used: it is not a folder. Starting Norvane again opens another window, and the windows overwrite each other's settings.",
    ],
    [
      'en',
      'socket',
      'Files handed over by later starts cannot be received at /home/ana/.local/share/norvane: it is not a folder. While this window runs, files opened from elsewhere cannot reach it.',
    ],
    [
      'en',
      'journal',
      'The recovery folder /home/ana/.local/share/norvane cannot be used: it is not a folder. Unsaved text cannot be recovered if the program ends unexpectedly.',
    ],
  ])('%s, %s: a warning that names the place and the reason, once', (locale, kind, text) => {
    window.__norvaneStartNotices = [{ kind, ...notice }];
    const t = (key: Parameters<typeof translate>[1], params?: Parameters<typeof translate>[2]) => translate(locale, key, params);
    reportStartNotice(t);
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'warning', text, duration: startNoticeDuration });
    useToastStore.setState({ toast: null });
    reportStartNotice(t);
    expect(useToastStore.getState().toast).toBeNull();
  });

  it.each([undefined, [], [{ kind: 'toString', ...notice }]])('says nothing for %o', (given) => {
    window.__norvaneStartNotices = given;
    reportStartNotice((key) => translate('en', key));
    expect(useToastStore.getState().toast).toBeNull();
  });

  it('tells every place the start could not use in one warning', () => {
    window.__norvaneStartNotices = [
      { kind: 'lock', path: '/d/instance.lock', reason: 'it is a symbolic link' },
      { kind: 'journal', path: '/d/recovery', reason: 'it belongs to another user' },
    ];
    reportStartNotice((key, params) => translate('en', key, params));
    expect(useToastStore.getState().toast?.text).toBe(
      "The instance lock /d/instance.lock cannot be used: it is a symbolic link. Starting Norvane again opens another window, and the windows overwrite each other's settings. " +
        'The recovery folder /d/recovery cannot be used: it belongs to another user. Unsaved text cannot be recovered if the program ends unexpectedly.',
    );
  });
});
