import { useEffect, useRef, type RefObject } from 'react';
import { useTranslation, type TextKey } from '../i18n';
import { mergeClassNames } from '../lib/mergeClassNames';

export type MenuAction = 'newFile' | 'newFolder' | 'rename' | 'delete';

interface FileTreeContextMenuProps {
  x: number;
  y: number;
  onAction: (action: MenuAction) => void;
  onClose: () => void;
}

const testIds: Record<MenuAction, string> = {
  newFile: 'file-tree-menu-new-file',
  newFolder: 'file-tree-menu-new-folder',
  rename: 'file-tree-menu-rename',
  delete: 'file-tree-menu-delete',
};

// A press anywhere outside the menu closes it. The press decides, not the
// click, so the right-click that opens a menu on another row first closes
// this one.
function useCloseOnPressOutside(menu: RefObject<HTMLDivElement | null>, onClose: () => void): void {
  useEffect(() => {
    const onMouseDown = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    document.addEventListener('mousedown', onMouseDown);
    return () => document.removeEventListener('mousedown', onMouseDown);
  }, [menu, onClose]);
}

function MenuItem({ action, onPick }: { action: MenuAction; onPick: (action: MenuAction) => void }) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      role="menuitem"
      data-testid={testIds[action]}
      onClick={() => onPick(action)}
      className={mergeClassNames(
        'block w-full text-left text-sm px-3 py-1.5 hover:bg-muted',
        action === 'delete' ? 'text-destructive' : 'text-foreground',
      )}
    >
      {t(action satisfies TextKey)}
    </button>
  );
}

// The file browser's menu for one row, at the pointer. Fixed, so the side
// panel's clipping does not cut it off.
export function FileTreeContextMenu({ x, y, onAction, onClose }: FileTreeContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  useCloseOnPressOutside(menu, onClose);
  const pick = (action: MenuAction) => {
    onClose();
    onAction(action);
  };
  return (
    <div
      ref={menu}
      role="menu"
      data-testid="file-tree-menu"
      className="fixed z-50 min-w-[160px] py-1 bg-card text-card-foreground border border-border rounded-md shadow-lg"
      style={{ left: x, top: y }}
    >
      <MenuItem action="newFile" onPick={pick} />
      <MenuItem action="newFolder" onPick={pick} />
      <div className="my-1 border-t border-border" />
      <MenuItem action="rename" onPick={pick} />
      <MenuItem action="delete" onPick={pick} />
    </div>
  );
}
