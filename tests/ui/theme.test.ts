import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../ui/store/useAppStore';
import { applyTheme, resolveTheme, useThemeApplication } from '../../ui/styles/theme';

const darkQuery = '(prefers-color-scheme: dark)';

// A system colour preference that the test can flip. Only the exact dark
// query ever matches, so asking for any other query reads as "light".
function installSystemPreference(initiallyDark: boolean) {
  let dark = initiallyDark;
  const listeners = new Set<() => void>();
  const matchMedia = vi.fn((query: string) => ({
    media: query,
    get matches() {
      return query === darkQuery && dark;
    },
    addEventListener: (type: string, listener: () => void) => {
      if (type === 'change' && query === darkQuery) listeners.add(listener);
    },
    removeEventListener: (type: string, listener: () => void) => {
      if (type === 'change') listeners.delete(listener);
    },
  }));
  vi.stubGlobal('matchMedia', matchMedia);
  return {
    listenerCount: () => listeners.size,
    flip(nowDark: boolean) {
      dark = nowDark;
      for (const listener of [...listeners]) listener();
    },
  };
}

const root = document.documentElement;

function pageState() {
  return { dark: root.classList.contains('dark'), scheme: root.getAttribute('data-color-scheme') };
}

beforeEach(() => {
  root.className = '';
  root.removeAttribute('data-color-scheme');
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('resolveTheme', () => {
  it.each([
    ['system', false, { isDark: false, colorScheme: 'light' }],
    ['system', true, { isDark: true, colorScheme: 'light' }],
    ['light', true, { isDark: false, colorScheme: 'light' }],
    ['dark', false, { isDark: true, colorScheme: 'dark' }],
    ['navy', false, { isDark: true, colorScheme: 'navy' }],
    ['default', true, { isDark: false, colorScheme: 'default' }],
    ['rose', true, { isDark: false, colorScheme: 'rose' }],
    ['peach', false, { isDark: false, colorScheme: 'peach' }],
    ['Dark', true, { isDark: false, colorScheme: 'Dark' }],
    ['solarized', false, { isDark: false, colorScheme: 'solarized' }],
    ['', true, { isDark: false, colorScheme: '' }],
  ])('%j with a dark system preference %s', (theme, systemDark, expected) => {
    installSystemPreference(systemDark);
    expect(resolveTheme(theme)).toEqual(expected);
  });
});

describe('applyTheme', () => {
  it.each([
    ['light', false, false, 'light', 0],
    ['system', false, false, 'light', 1],
    ['system', true, true, 'light', 1],
    ['dark', false, true, 'dark', 0],
    ['navy', false, true, 'navy', 0],
    ['default', true, false, 'default', 0],
    ['rose', true, false, 'rose', 0],
    ['sand', false, false, 'sand', 0],
    ['unknown', true, false, 'unknown', 0],
  ])(
    '%j (system dark %s) gives class "dark" %s and scheme %j, with %i listener',
    (theme, systemDark, dark, scheme, listeners) => {
      const preference = installSystemPreference(systemDark);
      // Start from the opposite page so that both adding and removing show.
      root.classList.toggle('dark', !dark);
      root.setAttribute('data-color-scheme', 'stale');

      applyTheme(theme);

      expect(pageState()).toEqual({ dark, scheme });
      expect(preference.listenerCount()).toBe(listeners);
    },
  );

  it('keeps the other classes of the root element', () => {
    installSystemPreference(false);
    root.classList.add('keep-me');
    applyTheme('dark');
    applyTheme('light');
    expect(root.className).toBe('keep-me');
  });

  it('follows the system preference in system mode, leaving the scheme at "light"', () => {
    const preference = installSystemPreference(false);
    applyTheme('system');

    preference.flip(true);
    expect(pageState()).toEqual({ dark: true, scheme: 'light' });
    preference.flip(false);
    expect(pageState()).toEqual({ dark: false, scheme: 'light' });
  });

  it('stops following once its returned function is called', () => {
    const preference = installSystemPreference(false);
    const stop = applyTheme('system');
    stop();

    expect(preference.listenerCount()).toBe(0);
    preference.flip(true);
    expect(pageState()).toEqual({ dark: false, scheme: 'light' });
  });
});

describe('useThemeApplication', () => {
  beforeEach(() => {
    useAppStore.getState().setActiveTheme('system');
  });

  it('applies the store theme and follows later changes of it', () => {
    const preference = installSystemPreference(true);
    renderHook(() => useThemeApplication());
    expect(pageState()).toEqual({ dark: true, scheme: 'light' });

    act(() => useAppStore.getState().setActiveTheme('navy'));
    expect(pageState()).toEqual({ dark: true, scheme: 'navy' });

    act(() => useAppStore.getState().setActiveTheme('lavender'));
    expect(pageState()).toEqual({ dark: false, scheme: 'lavender' });
    expect(preference.listenerCount()).toBe(0);
  });

  it('stops following the system preference when the theme leaves "system"', () => {
    const preference = installSystemPreference(false);
    renderHook(() => useThemeApplication());
    preference.flip(true);
    expect(pageState()).toEqual({ dark: true, scheme: 'light' });

    act(() => useAppStore.getState().setActiveTheme('rose'));
    expect(pageState()).toEqual({ dark: false, scheme: 'rose' });
    expect(preference.listenerCount()).toBe(0);

    preference.flip(false);
    preference.flip(true);
    expect(pageState()).toEqual({ dark: false, scheme: 'rose' });
  });

  it('stops following the system preference when unmounted', () => {
    const preference = installSystemPreference(false);
    const { unmount } = renderHook(() => useThemeApplication());
    unmount();

    expect(preference.listenerCount()).toBe(0);
    preference.flip(true);
    expect(pageState()).toEqual({ dark: false, scheme: 'light' });
  });
});
