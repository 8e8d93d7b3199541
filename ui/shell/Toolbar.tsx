import {
  ArrowLeft,
  ArrowRight,
  BookOpen,
  CircleDot,
  CodeXml,
  Download,
  FilePlus,
  Keyboard,
  PanelLeft,
  Save,
} from 'lucide-react';
import { Suspense, useCallback, useEffect, useState, type ReactNode } from 'react';
import { autoSaveActiveDocument, saveActiveDocument } from '../editor/document/documentState';
import { useTranslation } from '../i18n';
import { joinClassNames } from '../lib/joinClassNames';
import { useAppStore } from '../store/useAppStore';
import { lazyPart } from '../kit/lazyPart';
import { ErrorBoundary } from './ErrorBoundary';
import { useFirstPaintDone } from './firstPaint';
import { saveTitleKey } from '../kit/toolbarRules';
import { useEditorHistory } from './useEditorHistory';

const AboutDialog = lazyPart(() => import('./AboutDialog'), 'AboutDialog');
const SettingsDialog = lazyPart(() => import('./SettingsDialog'), 'SettingsDialog');

const iconSize = 18;
const plainButton = 'p-1.5 rounded-md hover:bg-muted text-muted-foreground hover:text-foreground';

interface ToolbarProps {
  onToggleSidebar: () => void;
  onNewFile: () => void;
}

interface BarButtonProps {
  title: string;
  className: string;
  onClick: () => void;
  disabled?: boolean;
  pressed?: boolean;
  children: ReactNode;
}

// Icon-only: the title is the button's tooltip and its name.
function BarButton({ title, className, onClick, disabled, pressed, children }: BarButtonProps) {
  return (
    <button type="button" title={title} className={className} onClick={() => onClick()} disabled={disabled} aria-pressed={pressed}>
      {children}
    </button>
  );
}

function historyButtonClasses(enabled: boolean): string {
  return joinClassNames(
    'p-1.5 rounded-md transition-all duration-150',
    enabled
      ? 'text-muted-foreground hover:text-foreground hover:bg-muted cursor-pointer'
      : 'text-muted-foreground/25 cursor-not-allowed opacity-50',
  );
}

function toggleButtonClasses(on: boolean): string {
  return joinClassNames(
    'p-1.5 rounded-md transition-colors',
    on ? 'bg-primary/10 text-primary' : 'text-muted-foreground hover:text-foreground hover:bg-muted',
  );
}

// A window with a left pane, the pane filled while the sidebar is open.
function SidebarIcon({ open }: { open: boolean }) {
  return (
    <PanelLeft size={iconSize}>
      {open && <path d="M9 3H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h4z" fill="currentColor" fillOpacity={0.4} stroke="none" />}
    </PanelLeft>
  );
}

// A ring around a faint disc with a dot in the centre.
function FocusIcon() {
  return (
    <CircleDot size={iconSize}>
      <circle cx="12" cy="12" r="6" fill="currentColor" fillOpacity={0.15} stroke="none" />
    </CircleDot>
  );
}

// A flag that the window event `eventName` sets and only the returned close
// function clears.
function useWindowFlag(eventName: string): [boolean, () => void] {
  const [isSet, setFlag] = useState(false);
  useEffect(() => {
    const raise = () => setFlag(true);
    window.addEventListener(eventName, raise);
    return () => window.removeEventListener(eventName, raise);
  }, [eventName]);
  const clear = useCallback(() => setFlag(false), []);
  return [isSet, clear];
}

function requestExport(): void {
  window.dispatchEvent(new CustomEvent('export:open'));
}

function switchEditorMode(toggleSourceMode: () => void): void {
  autoSaveActiveDocument();
  toggleSourceMode();
}

// The dialogs load once the first frame is painted, which neither shows on;
// a request to open one before that is kept and shown when it has loaded.
// Should they fail to load or render, only they are missing, as with the
// overlays.
function ToolbarDialogs() {
  const painted = useFirstPaintDone();
  const [aboutOpen, closeAbout] = useWindowFlag('open-about');
  const [settingsOpen, closeSettings] = useWindowFlag('open-settings');
  if (!painted) return null;
  return (
    <ErrorBoundary fallback={null}>
      <Suspense fallback={null}>
        <AboutDialog isOpen={aboutOpen} onClose={closeAbout} />
        <SettingsDialog isOpen={settingsOpen} onClose={closeSettings} />
      </Suspense>
    </ErrorBoundary>
  );
}

function ViewToggles() {
  const { t } = useTranslation();
  const isSourceMode = useAppStore((state) => state.isSourceMode);
  const typewriterMode = useAppStore((state) => state.typewriterMode);
  const focusMode = useAppStore((state) => state.focusMode);
  const toggleSourceMode = useAppStore((state) => state.toggleSourceMode);
  const toggleTypewriterMode = useAppStore((state) => state.toggleTypewriterMode);
  const toggleFocusMode = useAppStore((state) => state.toggleFocusMode);
  return (
    <>
      <BarButton
        title={t(isSourceMode ? 'switchToWysiwygMode' : 'switchToSourceMode')}
        className={toggleButtonClasses(isSourceMode)}
        pressed={isSourceMode}
        onClick={() => switchEditorMode(toggleSourceMode)}
      >
        {isSourceMode ? <BookOpen size={iconSize} /> : <CodeXml size={iconSize} />}
      </BarButton>
      <BarButton title={t('typewriterMode')} className={toggleButtonClasses(typewriterMode)} pressed={typewriterMode} onClick={toggleTypewriterMode}>
        <Keyboard size={iconSize} />
      </BarButton>
      <BarButton title={t('focusMode')} className={toggleButtonClasses(focusMode)} pressed={focusMode} onClick={toggleFocusMode}>
        <FocusIcon />
      </BarButton>
    </>
  );
}

function HistoryButtons() {
  const { t } = useTranslation();
  const { canUndo, canRedo, step } = useEditorHistory();
  return (
    <>
      <BarButton title={t('undo')} className={historyButtonClasses(canUndo)} disabled={!canUndo} onClick={() => step('undo')}>
        <ArrowLeft size={iconSize} strokeWidth={2.5} />
      </BarButton>
      <BarButton title={t('redo')} className={historyButtonClasses(canRedo)} disabled={!canRedo} onClick={() => step('redo')}>
        <ArrowRight size={iconSize} strokeWidth={2.5} />
      </BarButton>
    </>
  );
}

function DocumentButtons({ onToggleSidebar, onNewFile }: ToolbarProps) {
  const { t } = useTranslation();
  const isSidebarOpen = useAppStore((state) => state.isSidebarOpen);
  const activeFile = useAppStore((state) => state.activeFile);
  const unsavedFiles = useAppStore((state) => state.unsavedFiles);
  return (
    <>
      <BarButton title={t('toggleSidebar')} className={plainButton} onClick={onToggleSidebar}>
        <SidebarIcon open={isSidebarOpen} />
      </BarButton>
      <BarButton title={t('newDocument')} className={plainButton} onClick={onNewFile}>
        <FilePlus size={iconSize} />
      </BarButton>
      <BarButton title={t(saveTitleKey(activeFile, unsavedFiles))} className={plainButton} onClick={saveActiveDocument}>
        <Save size={iconSize} />
      </BarButton>
      <BarButton title={t('exportDocument')} className={plainButton} onClick={requestExport}>
        <Download size={iconSize} />
      </BarButton>
    </>
  );
}

// The bar above the tabs: document commands, undo and redo, and the view
// toggles. It also hosts the About and settings dialogs, which the activity
// bar opens through window events.
export function Toolbar({ onToggleSidebar, onNewFile }: ToolbarProps) {
  return (
    <>
      <div className="flex items-center gap-1 px-2 h-10 bg-muted/50 border-b border-border">
        <DocumentButtons onToggleSidebar={onToggleSidebar} onNewFile={onNewFile} />
        <div className="w-px h-5 bg-border mx-0.5" />
        <HistoryButtons />
        <div className="flex-1" />
        <ViewToggles />
      </div>
      <ToolbarDialogs />
    </>
  );
}
