import { ChevronLeft, ChevronRight, X } from 'lucide-react';
import { useCallback, useLayoutEffect, useRef, useState, type MouseEvent, type ReactNode, type RefObject } from 'react';
import { tabToClose } from '../editor/document/closeQuestion';
import { useTranslation } from '../i18n';
import { joinClassNames } from '../lib/joinClassNames';
import { useAppStore } from '../store/useAppStore';
import { tabLabel } from '../kit/tabLabel';
import { scrollButtons, scrollLeftShowing, tabScrollStep } from './tabScroll';

interface TabProps {
  path: string;
  isActive: boolean;
  showsClose: boolean;
  onSelect: (path: string) => void;
  onClose: (path: string) => void;
}

// The press of the main button makes a tab's document active, and leaves the
// focus and the page's selection where they are. The web view hands the page
// the keys and the mouse in two queues of their own, so on a busy page a key
// typed just after a click comes now and then between its press and its
// release. The press's own default takes the focus and the caret out of the
// editor; a switch made only at the release then leaves that key no editor
// to land in, and it is lost. Made at the press, the switch gives the focus
// to the document shown next before any later key comes, and a key typed
// before goes to the document it was typed in, which reports it as it goes.
// Only an editor keeps the focus until then: a field or a row of the side
// panel gives it up, as the press would have taken it, so that the document
// shown next takes it.
function Tab({ path, isActive, showsClose, onSelect, onClose }: TabProps) {
  const label = tabLabel(path);
  const press = (event: MouseEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && focused.closest('[contenteditable="true"]') === null) focused.blur();
    onSelect(path);
  };
  // The tab under the close button must not become active as it closes.
  const close = (event: MouseEvent) => {
    event.stopPropagation();
    onClose(path);
  };
  return (
    <div
      role="tab"
      aria-selected={isActive}
      onMouseDown={press}
      className={joinClassNames(
        'group flex items-center gap-1.5 h-full px-3 text-sm font-ui border-r border-border/50 select-none shrink-0 cursor-pointer',
        isActive ? 'text-foreground font-semibold' : 'text-muted-foreground hover:text-foreground hover:bg-muted/30',
      )}
    >
      <span className="truncate max-w-32">{label}</span>
      <button
        type="button"
        aria-label={`Close ${label}`}
        onMouseDown={(event) => event.stopPropagation()}
        onClick={close}
        className={joinClassNames(
          'p-0.5 rounded-sm text-muted-foreground hover:text-foreground hover:bg-muted transition-opacity',
          showsClose ? 'opacity-100' : 'opacity-0 group-hover:opacity-100',
        )}
      >
        <X size={12} />
      </button>
    </div>
  );
}

function ScrollButton({ label, onClick, children }: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onClick}
      className="h-full px-1 shrink-0 text-muted-foreground hover:text-foreground hover:bg-muted/30"
    >
      {children}
    </button>
  );
}

// Which scroll buttons the strip needs, read again when the bar mounts, when
// the open documents change and whenever the strip scrolls; a change of the
// window's size alone leaves them as they are.
function useScrollButtons(openFiles: string[]) {
  const stripRef = useRef<HTMLDivElement>(null);
  const [showsLeft, setShowsLeft] = useState(false);
  const [showsRight, setShowsRight] = useState(false);
  const update = useCallback(() => {
    if (!stripRef.current) return;
    const buttons = scrollButtons(stripRef.current);
    setShowsLeft(buttons.left);
    setShowsRight(buttons.right);
  }, []);
  useLayoutEffect(update, [openFiles, update]);
  const scrollBy = (direction: -1 | 1) => stripRef.current?.scrollBy({ left: direction * tabScrollStep, behavior: 'smooth' });
  return { stripRef, showsLeft, showsRight, update, scrollBy };
}

// Where the strip's active tab lies in its scrolled content, or null while it
// has none.
function activeTabSpan(strip: HTMLElement) {
  const tab = strip.querySelector('[role="tab"][aria-selected="true"]');
  if (!tab) return null;
  const stripLeft = strip.getBoundingClientRect().left;
  const { left, right } = tab.getBoundingClientRect();
  return { start: left - stripLeft + strip.scrollLeft, end: right - stripLeft + strip.scrollLeft };
}

// Scrolls the active tab into view whenever the active document changes (a
// tab opened beyond the strip's edge, or one chosen from elsewhere). Bringing
// it in can show a scroll button, which narrows the strip; a change of the
// buttons before the next frame shows the tab again. Later changes of the
// buttons come from the user's scrolling and are left alone.
function useActiveTabInView(
  stripRef: RefObject<HTMLDivElement | null>,
  activeFile: string | null,
  buttons: string,
  update: () => void,
) {
  const revealing = useRef(false);
  const reveal = useCallback(() => {
    const strip = stripRef.current;
    const span = strip && activeTabSpan(strip);
    if (!strip || !span) return;
    strip.scrollLeft = scrollLeftShowing(strip, span);
    update();
  }, [stripRef, update]);
  useLayoutEffect(() => {
    revealing.current = true;
    reveal();
    const frame = requestAnimationFrame(() => (revealing.current = false));
    return () => cancelAnimationFrame(frame);
  }, [activeFile, reveal]);
  useLayoutEffect(() => {
    if (revealing.current) reveal();
  }, [buttons, reveal]);
}

// One tab per open document, in the store's order, with scroll buttons while
// the tabs are wider than the bar. Nothing at all while no document is open.
export function TabBar() {
  const { t } = useTranslation();
  const openFiles = useAppStore((state) => state.openFiles);
  const activeFile = useAppStore((state) => state.activeFile);
  const setActiveFile = useAppStore((state) => state.setActiveFile);
  const closeFile = useAppStore((state) => state.closeFile);
  const closeTab = useCallback(
    async (path: string) => {
      const closing = await tabToClose(path);
      if (closing !== null) closeFile(closing);
    },
    [closeFile],
  );
  const { stripRef, showsLeft, showsRight, update, scrollBy } = useScrollButtons(openFiles);
  useActiveTabInView(stripRef, activeFile, `${showsLeft} ${showsRight}`, update);

  if (openFiles.length === 0) return null;
  return (
    <div className="flex items-center h-10 bg-muted/50 border-b border-border">
      {showsLeft && (
        <ScrollButton label={t('scrollLeft')} onClick={() => scrollBy(-1)}>
          <ChevronLeft size={14} />
        </ScrollButton>
      )}
      <div ref={stripRef} role="tablist" onScroll={update} className="flex-1 flex items-center overflow-x-auto scrollbar-none">
        {openFiles.map((path) => (
          <Tab
            key={path}
            path={path}
            isActive={path === activeFile}
            showsClose={path === activeFile || openFiles.length === 1}
            onSelect={setActiveFile}
            onClose={closeTab}
          />
        ))}
      </div>
      {showsRight && (
        <ScrollButton label={t('scrollRight')} onClick={() => scrollBy(1)}>
          <ChevronRight size={14} />
        </ScrollButton>
      )}
    </div>
  );
}
