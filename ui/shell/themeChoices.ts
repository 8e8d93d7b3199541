import type { TextKey } from '../i18n';

export type ThemeModeIcon = 'monitor' | 'sun' | 'moon';

export interface ThemeMode {
  id: string;
  tKey: TextKey;
  icon: ThemeModeIcon;
}

export interface ColorScheme {
  id: string;
  tKey: TextKey;
  gradient: string;
  solid: string;
}

// A mode and a scheme are one choice: `activeTheme` holds exactly one of these
// eleven ids. The scheme "default" is the indigo one.
export const themeModes: readonly ThemeMode[] = [
  { id: 'system', tKey: 'themeSystem', icon: 'monitor' },
  { id: 'light', tKey: 'themeLight', icon: 'sun' },
  { id: 'dark', tKey: 'themeDark', icon: 'moon' },
];

export const colorSchemes: readonly ColorScheme[] = [
  { id: 'default', tKey: 'themeIndigo', gradient: 'linear-gradient(135deg, #4F46E5, #7C3AED)', solid: '#4F46E5' },
  { id: 'rose', tKey: 'themeRose', gradient: 'linear-gradient(135deg, #F472B6, #EC4899)', solid: '#EC4899' },
  { id: 'lavender', tKey: 'themeLavender', gradient: 'linear-gradient(135deg, #A78BFA, #8B5CF6)', solid: '#8B5CF6' },
  { id: 'sky', tKey: 'themeSky', gradient: 'linear-gradient(135deg, #38BDF8, #0EA5E9)', solid: '#0EA5E9' },
  { id: 'mint', tKey: 'themeMint', gradient: 'linear-gradient(135deg, #34D399, #10B981)', solid: '#10B981' },
  { id: 'navy', tKey: 'themeNavy', gradient: 'linear-gradient(135deg, #1E3A5F, #0F172A)', solid: '#1E3A5F' },
  { id: 'sand', tKey: 'themeSand', gradient: 'linear-gradient(135deg, #D4A574, #B8860B)', solid: '#B8860B' },
  { id: 'peach', tKey: 'themePeach', gradient: 'linear-gradient(135deg, #FB923C, #F97316)', solid: '#F97316' },
];

// The swatch's glow: its solid colour at a quarter opacity.
export function swatchShadow(scheme: ColorScheme): string {
  return `0 4px 12px ${scheme.solid}40`;
}
