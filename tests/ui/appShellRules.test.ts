// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { contentViewFor, type ContentView } from '../../ui/shell/contentView';
import { acceptsExportRequest } from '../../ui/shell/exportRequest';
import { pendingFileFolder } from '../../ui/shell/pendingFileFolder';
import { shellShortcut, type ShellShortcut, type ShortcutKeys } from '../../ui/shell/shortcuts';
import { afterSidebarButton, afterTabClick, sidePanelShows, type SidePanelState } from '../../ui/shell/sidePanel';
import type { SidebarTab } from '../../ui/shell/sidebarTabs';
import { draggedSidebarWidth, sidebarRoom } from '../../ui/shell/sidebarWidth';

const open = (tab: SidebarTab | null): SidePanelState => ({ isSidebarOpen: true, tab });
const closed = (tab: SidebarTab | null): SidePanelState => ({ isSidebarOpen: false, tab });

describe('side panel: a click on an activity-bar tab', () => {
  it.each<[string, SidePanelState, SidebarTab, SidePanelState]>([
    ['on the selected tab collapses the panel, the sidebar stays open', open('files'), 'files', open(null)],
    ['on another tab switches the panel', open('files'), 'search', open('search')],
    ['with no tab selected shows that tab', open(null), 'outline', open('outline')],
    ['while closed on another tab opens the sidebar with that tab', closed('outline'), 'search', open('search')],
    ['while closed on the selected tab opens the sidebar with no tab', closed('outline'), 'outline', open(null)],
    ['while closed with no tab opens the sidebar with that tab', closed(null), 'files', open('files')],
  ])('%s', (_name, before, clicked, after) => {
    expect(afterTabClick(before, clicked)).toStrictEqual(after);
  });
});

describe("side panel: the toolbar's sidebar button", () => {
  it.each<[string, SidePanelState, SidePanelState]>([
    ['closes an open sidebar and keeps its tab', open('outline'), closed('outline')],
    ['closes an open sidebar with no tab', open(null), closed(null)],
    ['opens a closed sidebar with its tab', closed('search'), open('search')],
    ['opens a closed sidebar with no tab on the file browser', closed(null), open('files')],
  ])('%s', (_name, before, after) => {
    expect(afterSidebarButton(before)).toStrictEqual(after);
  });

  it('needs two presses to bring back a sidebar that is open with no tab', () => {
    const once = afterSidebarButton(open(null));
    expect(sidePanelShows(once)).toBe(false);
    expect(afterSidebarButton(once)).toStrictEqual(open('files'));
  });
});

describe('side panel: shows', () => {
  it.each<[SidePanelState, boolean]>([
    [open('files'), true],
    [open(null), false],
    [closed('files'), false],
    [closed(null), false],
  ])('%o → %s', (state, shows) => {
    expect(sidePanelShows(state)).toBe(shows);
  });
});

describe('the folder of the pending file', () => {
  it.each<[string, string | null]>([
    ['C:\\Notes\\plan.md', 'C:\\Notes'],
    ['/home/ana/notes/plan.md', '/home/ana/notes'],
    ['notes/plan.md', 'notes'],
    // A backslash anywhere decides: the cut is at the last backslash.
    ['C:\\Notes\\sub/plan.md', 'C:\\Notes'],
    ['C:/Notes\\plan.md', 'C:/Notes'],
    ['C:\\plan.md', 'C:'],
    ['C:\\Notes\\Archive', 'C:\\Notes'],
    ['plan.md', '.'],
    ['/home/ana/back\\slash.md', '/home/ana'],
    ['back\\slash.md', '.'],
    // Nothing before the separator, or the folder equal to the path: no change.
    ['/plan.md', null],
    ['\\plan.md', null],
    ['.', null],
  ])('%s → %s', (path, folder) => {
    expect(pendingFileFolder(path)).toBe(folder);
  });
});

const press = (key: string, held: Partial<Omit<ShortcutKeys, 'key'>> = {}): ShortcutKeys => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  defaultPrevented: false,
  ...held,
});
const ctrl = { ctrlKey: true };
const meta = { metaKey: true };

describe('global shortcuts', () => {
  it.each<[string, ShortcutKeys, ShellShortcut | null]>([
    ['Ctrl+S saves', press('s', ctrl), 'save'],
    ['Meta+S saves', press('s', meta), 'save'],
    ['Ctrl+Shift+S does nothing', press('S', { ...ctrl, shiftKey: true }), null],
    ['Ctrl+S under Caps Lock does nothing', press('S', ctrl), null],
    ['S alone does nothing', press('s'), null],
    ['Ctrl+S with its default already prevented still saves', press('s', { ...ctrl, defaultPrevented: true }), 'save'],
    ['Ctrl+N opens a new document', press('n', ctrl), 'newFile'],
    ['Meta+N opens a new document', press('n', meta), 'newFile'],
    ['Ctrl+Shift+N does nothing', press('N', { ...ctrl, shiftKey: true }), null],
    ['Ctrl+Shift+E exports', press('E', { ...ctrl, shiftKey: true }), 'export'],
    ['Meta+Shift+E exports', press('E', { ...meta, shiftKey: true }), 'export'],
    ['Ctrl+Shift+e under Caps Lock exports', press('e', { ...ctrl, shiftKey: true }), 'export'],
    ['Ctrl+Shift+E with its default already prevented still exports', press('E', { ...ctrl, shiftKey: true, defaultPrevented: true }), 'export'],
    ['Ctrl+E is left to quick open', press('e', ctrl), null],
    ['Shift+E alone does nothing', press('E', { shiftKey: true }), null],
    ['Ctrl+Z undoes', press('z', ctrl), 'undo'],
    ['Meta+Z undoes', press('z', meta), 'undo'],
    ['Ctrl+Z under Caps Lock undoes', press('Z', ctrl), 'undo'],
    ['Ctrl+Shift+Z does nothing', press('Z', { ...ctrl, shiftKey: true }), null],
    ['Ctrl+Z handled by the editor already is left alone', press('z', { ...ctrl, defaultPrevented: true }), null],
    ['Ctrl+Y redoes', press('y', ctrl), 'redo'],
    ['Meta+Y redoes', press('y', meta), 'redo'],
    ['Ctrl+Shift+Y redoes', press('Y', { ...ctrl, shiftKey: true }), 'redo'],
    ['Ctrl+Y handled by the editor already is left alone', press('y', { ...ctrl, defaultPrevented: true }), null],
    ['Z alone does nothing', press('z'), null],
    ['Ctrl+P is left to quick open', press('p', ctrl), null],
    ['Ctrl+Shift+P is left to the command palette', press('P', { ...ctrl, shiftKey: true }), null],
    ['Ctrl+Enter does nothing', press('Enter', ctrl), null],
  ])('%s', (_name, keys, shortcut) => {
    expect(shellShortcut(keys)).toBe(shortcut);
  });
});

describe('an export request', () => {
  it.each<[string | null, boolean]>([
    [null, false],
    ['', false],
    ['C:\\Notes\\plan.md', true],
    ['未命名-1', true],
  ])('with the active document %o is accepted: %s', (activeFile, accepted) => {
    expect(acceptsExportRequest(activeFile)).toBe(accepted);
  });
});

describe('the view of the active document', () => {
  it.each<[string | null, ContentView]>([
    [null, 'editor'],
    ['C:\\Notes\\plan.md', 'editor'],
    ['C:\\Books\\novel.epub', 'epub'],
    ['/papers/paper.pdf', 'pdf'],
    ['/papers/PAPER.PDF', 'editor'],
    ['C:\\Books\\NOVEL.EPUB', 'editor'],
    ['/papers/paper.pdf.md', 'editor'],
    ['/papers/pdf', 'editor'],
  ])('%s → %s', (activeFile, view) => {
    expect(contentViewFor(activeFile)).toBe(view);
  });
});

describe('the side panel width while dragging', () => {
  it.each<[number, number, number, number, number]>([
    // start width, press x, pointer x, the window's room, width
    [256, 300, 300, 1000, 256],
    [256, 300, 350, 1000, 306],
    [256, 300, 200, 1000, 160],
    [256, 300, 100, 1000, 160],
    [256, 300, 900, 1000, 480],
    [256, 300, 524, 1000, 480],
    [256, 300, 204, 1000, 160],
    [600, 300, 300, 1000, 480],
    [100, 300, 300, 1000, 160],
    // A narrow window stops the drag where the main column would get too narrow.
    [256, 300, 900, 288, 288],
    [256, 300, 320, 288, 276],
    [256, 300, 100, 288, 160],
  ])('from %i px, pressed at %i, pointer at %i, room %i → %i px', (startWidth, startX, pointerX, room, width) => {
    expect(draggedSidebarWidth({ startX, startWidth }, pointerX, room)).toBe(width);
  });
});

describe('the room for the side panel', () => {
  it.each([
    [1200, 688],
    [800, 288],
    [600, 160],
  ])('a window %i px wide leaves %i px', (windowWidth, room) => {
    expect(sidebarRoom(windowWidth)).toBe(room);
  });
});
