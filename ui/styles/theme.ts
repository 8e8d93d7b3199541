import { useEffect } from 'react';
import { useAppStore } from '../store/useAppStore';

/** How a theme id shows on the page: dark or light, and the colour scheme. */
export interface ResolvedTheme {
  isDark: boolean;
  colorScheme: string;
}

const systemDarkQuery = '(prefers-color-scheme: dark)';

/**
 * Maps a theme id to dark or light and a colour scheme. "system" reads the
 * system's colour preference at the moment of the call; an id that names no
 * mode and no dark scheme is a light page carrying that id as its scheme.
 */
export function resolveTheme(theme: string): ResolvedTheme {
  switch (theme) {
    case 'system':
      return { isDark: window.matchMedia(systemDarkQuery).matches, colorScheme: 'light' };
    case 'light':
      return { isDark: false, colorScheme: 'light' };
    case 'dark':
      return { isDark: true, colorScheme: 'dark' };
    case 'navy':
      return { isDark: true, colorScheme: 'navy' };
    default:
      return { isDark: false, colorScheme: theme };
  }
}

/**
 * Shows a theme on the page: the class "dark" and the attribute
 * "data-color-scheme" of the root element are the only places a theme lives.
 * In system mode the class keeps following the system preference until the
 * returned function is called; in every other mode nothing listens and the
 * returned function does nothing.
 */
export function applyTheme(theme: string): () => void {
  const root = document.documentElement;
  const { isDark, colorScheme } = resolveTheme(theme);
  root.classList.toggle('dark', isDark);
  root.setAttribute('data-color-scheme', colorScheme);

  if (theme !== 'system') return () => {};

  const preference = window.matchMedia(systemDarkQuery);
  const follow = () => {
    root.classList.toggle('dark', resolveTheme('system').isDark);
  };
  preference.addEventListener('change', follow);
  return () => preference.removeEventListener('change', follow);
}

/**
 * Applies the store's `activeTheme` after the first render and after every
 * render that changed it; unmounting stops following the system preference.
 */
export function useThemeApplication(): void {
  const activeTheme = useAppStore((state) => state.activeTheme);
  useEffect(() => applyTheme(activeTheme), [activeTheme]);
}
