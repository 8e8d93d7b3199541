import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { useTranslation } from '../i18n';
import { joinClassNames } from '../lib/joinClassNames';
import { useAppStore } from '../store/useAppStore';
import { encodingChoices, sendEncodingChange, shownEncoding } from './encoding';
import { useSharedText } from './useSharedText';

// While the menu is open, a click anywhere else in the window closes it.
// Clicks inside the picker are left to the button and the menu: the click
// that opens the menu may still be on its way up to the window when the
// listener is added.
function useCloseOnClickOutside(isOpen: boolean, picker: RefObject<HTMLDivElement | null>, close: () => void): void {
  useEffect(() => {
    if (!isOpen) return;
    const onClick = (event: MouseEvent) => {
      if (!picker.current?.contains(event.target as Node)) close();
    };
    window.addEventListener('click', onClick);
    return () => window.removeEventListener('click', onClick);
  }, [isOpen, picker, close]);
}

interface EncodingMenuProps {
  shown: string;
  onPick: (encoding: string) => void;
}

// Clicks inside the menu stop here, so they never reach the window.
function EncodingMenu({ shown, onPick }: EncodingMenuProps) {
  return (
    <div
      role="menu"
      className="absolute right-0 bottom-full mb-2 min-w-[140px] py-1 border border-border rounded-lg shadow-lg z-50 bg-popover"
      onClick={(event) => event.stopPropagation()}
    >
      {encodingChoices.map((encoding) => (
        <button
          key={encoding}
          type="button"
          role="menuitem"
          onClick={() => onPick(encoding)}
          className={joinClassNames(
            'block w-full text-left text-xs px-3 py-1.5 hover:bg-muted',
            encoding === shown ? 'text-primary font-medium' : 'text-foreground',
          )}
        >
          {encoding}
        </button>
      ))}
    </div>
  );
}

// The status bar's encoding button, "stats-encoding", and its menu for reading
// the active document again in another encoding. The document code also
// writes the button's text, so it is shared text (see useSharedText): the
// button shows the store's encoding again only when that value changes.
export function EncodingPicker() {
  const { t } = useTranslation();
  const activeFile = useAppStore((state) => state.activeFile);
  const shown = useAppStore((state) => shownEncoding(state.fileEncodings, state.activeFile));
  const setFileEncoding = useAppStore((state) => state.setFileEncoding);
  const [isOpen, setIsOpen] = useState(false);
  const picker = useRef<HTMLDivElement>(null);
  const button = useSharedText<HTMLButtonElement>(shown);
  const close = useCallback(() => setIsOpen(false), []);
  useCloseOnClickOutside(isOpen, picker, close);

  const pick = (encoding: string) => {
    if (activeFile === null) return;
    setFileEncoding(activeFile, encoding);
    setIsOpen(false);
    sendEncodingChange({ path: activeFile, encoding });
  };

  return (
    <div ref={picker} className="relative">
      <button
        ref={button}
        id="stats-encoding"
        data-testid="encoding-button"
        type="button"
        title={t('clickToChangeEncoding')}
        className="cursor-pointer hover:text-foreground"
        onClick={() => setIsOpen((open) => !open)}
      />
      {isOpen && <EncodingMenu shown={shown} onPick={pick} />}
    </div>
  );
}
