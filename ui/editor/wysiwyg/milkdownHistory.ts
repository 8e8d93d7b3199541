import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import { historyProviderConfig, historyProviderPlugin } from '@milkdown/kit/plugin/history';
import { redo, undo } from '@milkdown/kit/prose/history';
import { keymap } from '@milkdown/kit/prose/keymap';
import type { Command } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { $prose } from '@milkdown/kit/utils';

// The web view's own undo cannot serve this editor: ProseMirror rewrites the
// editable content itself, so the native history does not describe the
// document. The editor keeps ProseMirror's history instead.

// The keys are always taken, even with nothing to undo, so their default is
// prevented and the shell's global shortcut never makes a second step.
function takingKey(command: Command): Command {
  return (state, dispatch) => {
    command(state, dispatch);
    return true;
  };
}

const historyKeys = $prose(() =>
  keymap({
    'Mod-z': takingKey(undo),
    'Mod-y': takingKey(redo),
    'Shift-Mod-z': takingKey(redo),
  }),
);

export const milkdownHistory: MilkdownPlugin[] = [historyProviderConfig, historyProviderPlugin, historyKeys];

export function undoIn(view: EditorView): void {
  undo(view.state, view.dispatch);
}

export function redoIn(view: EditorView): void {
  redo(view.state, view.dispatch);
}
