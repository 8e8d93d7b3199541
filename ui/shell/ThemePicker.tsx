import { Monitor, Moon, Sun, type LucideIcon } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { useTranslation } from '../i18n';
import { joinClassNames } from '../lib/joinClassNames';
import { useAppStore } from '../store/useAppStore';
import { colorSchemes, swatchShadow, themeModes, type ColorScheme, type ThemeMode, type ThemeModeIcon } from './themeChoices';

const modeIcons: Record<ThemeModeIcon, { Icon: LucideIcon; idleColor: string; filled: boolean }> = {
  monitor: { Icon: Monitor, idleColor: 'text-foreground', filled: false },
  sun: { Icon: Sun, idleColor: 'text-amber-500', filled: false },
  moon: { Icon: Moon, idleColor: 'text-slate-700', filled: true },
};

// Closes the popup on a mouse press anywhere outside `wrapper`. The listener
// stays for as long as the picker is mounted, open or not.
function useCloseOnPressOutside(wrapper: RefObject<HTMLDivElement | null>, close: () => void): void {
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (!wrapper.current?.contains(event.target as Node)) close();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [wrapper, close]);
}

function ModeButton({ mode }: { mode: ThemeMode }) {
  const { t } = useTranslation();
  const selected = useAppStore((state) => state.activeTheme === mode.id);
  const setActiveTheme = useAppStore((state) => state.setActiveTheme);
  const { Icon, idleColor, filled } = modeIcons[mode.icon];
  return (
    <button
      type="button"
      aria-pressed={selected}
      onClick={() => setActiveTheme(mode.id)}
      className={joinClassNames(
        'flex-1 flex flex-col items-center gap-1 py-2.5 px-2 rounded-lg transition-all duration-200',
        selected ? 'bg-primary text-primary-foreground shadow-md scale-105' : 'bg-muted/50 hover:bg-muted hover:scale-102',
      )}
    >
      <Icon size={20} strokeWidth={1.5} fill={filled ? 'currentColor' : 'none'} className={selected ? undefined : idleColor} />
      <span className="text-[11px] font-medium">{t(mode.tKey)}</span>
    </button>
  );
}

function SchemeButton({ scheme }: { scheme: ColorScheme }) {
  const { t } = useTranslation();
  const selected = useAppStore((state) => state.activeTheme === scheme.id);
  const setActiveTheme = useAppStore((state) => state.setActiveTheme);
  const label = t(scheme.tKey);
  return (
    <button
      type="button"
      title={label}
      aria-pressed={selected}
      onClick={() => setActiveTheme(scheme.id)}
      className={joinClassNames(
        'flex flex-col items-center gap-1 p-2 rounded-lg transition-all duration-200',
        selected
          ? 'ring-2 ring-primary ring-offset-2 ring-offset-background scale-105'
          : 'hover:bg-muted/50 hover:scale-102',
      )}
    >
      <span
        className="block w-8 h-8 rounded-full border-2 border-white/20"
        style={{ background: scheme.gradient, boxShadow: swatchShadow(scheme) }}
      />
      <span className="text-[11px] font-medium">{label}</span>
    </button>
  );
}

function ThemePopup() {
  return (
    <div className="theme-picker-popup">
      <div className="flex gap-2 mb-4">
        {themeModes.map((mode) => (
          <ModeButton key={mode.id} mode={mode} />
        ))}
      </div>
      <div className="grid grid-cols-4 gap-2">
        {colorSchemes.map((scheme) => (
          <SchemeButton key={scheme.id} scheme={scheme} />
        ))}
      </div>
    </div>
  );
}

// The activity bar's theme item with its popup of modes and colour schemes.
// A choice keeps the popup open; the item toggles it and a press outside the
// item and the popup closes it.
export function ThemePicker() {
  const { t } = useTranslation();
  const [isOpen, setIsOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setIsOpen(false), []);
  useCloseOnPressOutside(wrapper, close);
  const label = t('theme');
  return (
    <div ref={wrapper} className="relative">
      <button
        type="button"
        className="activity-bar-item"
        title={label}
        aria-label={label}
        onClick={() => setIsOpen((open) => !open)}
      >
        <Sun size={20} strokeWidth={1.5} />
      </button>
      {isOpen && <ThemePopup />}
    </div>
  );
}
