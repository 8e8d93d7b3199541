import { useTranslation } from '../i18n';
import { useAppStore } from '../store/useAppStore';
import { EncodingPicker } from './EncodingPicker';
import { useSharedText } from './useSharedText';
import { zoomedIn, zoomedOut } from '../kit/zoom';

const zoomButtonClasses = 'px-1 hover:text-foreground';

function ZoomControls() {
  const { t } = useTranslation();
  const zoom = useAppStore((state) => state.zoom);
  const setZoom = useAppStore((state) => state.setZoom);
  return (
    <>
      <button
        type="button"
        data-testid="zoom-out"
        title={t('zoomOut')}
        className={zoomButtonClasses}
        onClick={() => setZoom(zoomedOut(zoom))}
      >
        −
      </button>
      <span className="w-10 text-center cursor-default" title={t('zoomHint')}>
        {zoom}%
      </span>
      <button
        type="button"
        data-testid="zoom-in"
        title={t('zoomIn')}
        className={zoomButtonClasses}
        onClick={() => setZoom(zoomedIn(zoom))}
      >
        +
      </button>
    </>
  );
}

// The line and character counts. The document code writes them on every edit
// and load; the bar writes its zero texts at mount and again when the
// interface language changes, and never clears them otherwise.
function DocumentCounts() {
  const { t } = useTranslation();
  const lines = useSharedText<HTMLSpanElement>(t('linesCount', { count: 0 }));
  const words = useSharedText<HTMLSpanElement>(t('wordsCount', { count: 0 }));
  return (
    <>
      <span ref={lines} id="stats-lines" />
      <span className="mx-2">|</span>
      <span ref={words} id="stats-words" />
    </>
  );
}

// The footer of the main column: the save message, the zoom, the counts and
// the encoding of the active document. The save message, the counts and the
// encoding button are written by the document code through their ids, so the
// bar never renders their text as children (see useSharedText). Every text
// keeps to one line: the controls on the right never shrink, and a save
// message too long for what is left is cut. The bar's size never follows its
// texts (a fixed height, the column's width), and it says so with size and
// layout containment: a new count or save message then lays out the bar
// alone, not the editor beside it, which for a long document took longer than
// a frame.
export function StatusBar() {
  return (
    <footer
      data-testid="status-bar"
      className="h-7 flex items-center px-4 bg-sidebar-bg border-t border-border text-xs font-ui shrink-0 overflow-visible [contain:size_layout]"
    >
      <div className="flex-1 min-w-0 overflow-hidden whitespace-nowrap">
        <span id="save-status" />
      </div>
      <div className="flex items-center shrink-0 whitespace-nowrap text-muted-foreground">
        <ZoomControls />
        <span className="ml-3 mr-2">|</span>
        <DocumentCounts />
        <span className="mx-2">|</span>
        <EncodingPicker />
      </div>
    </footer>
  );
}
