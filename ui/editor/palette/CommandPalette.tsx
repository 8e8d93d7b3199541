import { useCallback, useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type MouseEvent } from 'react';
import { useTranslation } from '../../i18n';
import { mergeClassNames } from '../../lib/mergeClassNames';
import { modalLayerOpen, useModalLayer } from '../../kit/modalLayer';
import { useWindowEvent } from '../../kit/useWindowEvent';
import { type PaletteCommand, paletteCommands } from './paletteCommands';
import { filterCommands, isPaletteShortcut, movedSelection } from './paletteRules';

interface PaletteState {
  open: boolean;
  query: string;
  selection: number;
}

const closedState: PaletteState = { open: false, query: '', selection: 0 };
const openedState: PaletteState = { open: true, query: '', selection: 0 };

function KeyCap({ children, selected }: { children: string; selected?: boolean }) {
  return (
    <kbd
      className={mergeClassNames(
        'px-1.5 py-0.5 rounded text-[10px] font-mono bg-muted text-muted-foreground',
        selected && 'bg-primary/15 text-primary',
      )}
    >
      {children}
    </kbd>
  );
}

interface RowProps {
  command: PaletteCommand;
  selected: boolean;
  onSelect: () => void;
  onRun: () => void;
}

function CommandRow({ command, selected, onSelect, onRun }: RowProps) {
  const rowRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (selected) rowRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [selected]);
  return (
    <div
      ref={rowRef}
      role="option"
      aria-selected={selected}
      data-command-id={command.id}
      className={mergeClassNames(
        'flex items-center gap-3 px-3 py-2 text-sm cursor-pointer',
        selected ? 'bg-primary/10 text-foreground' : 'text-muted-foreground hover:bg-muted hover:text-foreground',
      )}
      onMouseEnter={onSelect}
      onClick={onRun}
    >
      <span className="w-10 shrink-0 text-[10px] uppercase text-muted-foreground">{command.category}</span>
      <span className="flex-1 truncate">{command.label}</span>
      {command.shortcut && <KeyCap selected={selected}>{command.shortcut}</KeyCap>}
    </div>
  );
}

function Footer() {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-3 px-3 py-2 border-t border-border text-[11px] text-muted-foreground">
      <span className="flex items-center gap-1">
        <KeyCap>↑↓</KeyCap> {t('navigate')}
      </span>
      <span className="flex items-center gap-1">
        <KeyCap>↵</KeyCap> {t('execute')}
      </span>
      <span className="flex items-center gap-1">
        <KeyCap>Esc</KeyCap> {t('close')}
      </span>
    </div>
  );
}

// Opens and closes itself: Mod+Shift+P toggles it, "command-palette:open"
// opens it; Escape, a press outside the panel and running a command close it.
export function CommandPalette() {
  const { t } = useTranslation();
  const [state, setState] = useState<PaletteState>(closedState);
  const panelRef = useRef<HTMLDivElement>(null);
  const commands = paletteCommands(t);
  const shown = filterCommands(commands, state.query);
  const openedRef = useRef(state.open);
  openedRef.current = state.open;

  const open = useCallback(() => setState(openedState), []);
  const close = () => setState(closedState);
  useWindowEvent('command-palette:open', open);
  useModalLayer(state.open, panelRef, close);

  // The shortcut closes the palette, and opens it unless another dialog
  // holds the keys.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event, navigator.platform)) return;
      if (!openedRef.current && modalLayerOpen()) return;
      event.preventDefault();
      setState(openedRef.current ? closedState : openedState);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  if (!state.open) return null;

  const run = (command: PaletteCommand | undefined) => {
    if (!command) return;
    command.action();
    close();
  };

  const onInputKeyDown = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    const { key } = event;
    if (key === 'ArrowDown' || key === 'ArrowUp') {
      event.preventDefault();
      setState((current) => ({ ...current, selection: movedSelection(current.selection, key, shown.length) }));
    } else if (key === 'Enter') {
      event.preventDefault();
      run(shown[state.selection]);
    }
  };

  // The press decides, so a selection dragged out of the input keeps it open.
  const onBackdropMouseDown = (event: MouseEvent) => {
    if (event.target === event.currentTarget) close();
  };

  return (
    <div className="fixed inset-0 z-50 bg-black/50" data-testid="command-palette-overlay" onMouseDown={onBackdropMouseDown}>
      <div
        ref={panelRef}
        tabIndex={-1}
        role="dialog"
        data-testid="command-palette"
        className="absolute left-1/2 top-[15vh] -translate-x-1/2 w-full max-w-lg rounded-lg border border-border bg-card text-card-foreground shadow-lg overflow-hidden outline-none"
      >
        <input
          data-autofocus
          value={state.query}
          placeholder={t('searchCommands')}
          className="w-full px-4 py-3 bg-transparent text-sm text-foreground border-b border-border outline-none"
          onChange={(event) => setState((current) => ({ ...current, query: event.target.value, selection: 0 }))}
          onKeyDown={onInputKeyDown}
        />
        <div role="listbox" className="max-h-72 overflow-y-auto py-1">
          {shown.length === 0 ? (
            <div className="px-3 py-6 text-center text-sm text-muted-foreground">{t('noMatchingCommands')}</div>
          ) : (
            shown.map((command, index) => (
              <CommandRow
                key={command.id}
                command={command}
                selected={index === state.selection}
                onSelect={() => setState((current) => ({ ...current, selection: index }))}
                onRun={() => run(command)}
              />
            ))
          )}
        </div>
        <Footer />
      </div>
    </div>
  );
}
