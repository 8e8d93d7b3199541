import { Schema } from '@milkdown/kit/prose/model';
import { EditorState, Plugin } from '@milkdown/kit/prose/state';
import { EditorView } from '@milkdown/kit/prose/view';
import { describe, expect, it } from 'vitest';
import { editableReleasePlugin } from '../../ui/editor/wysiwyg/editableReleasePlugin';

const schema = new Schema({ nodes: { doc: { content: 'paragraph+' }, paragraph: { content: 'text*', toDOM: () => ['p', 0] }, text: {} } });
const settle = () => new Promise<void>((resolve) => queueMicrotask(resolve));

function viewOf(text: string): EditorView {
  const doc = schema.node('doc', null, [schema.node('paragraph', null, [schema.text(text)])]);
  return new EditorView(document.createElement('div'), { state: EditorState.create({ doc, plugins: [editableReleasePlugin] }) });
}

describe('the editable element of a WYSIWYG editor', () => {
  it('is left empty once the view is destroyed', async () => {
    const view = viewOf('kept by the web view’s undo steps');
    const editable = view.dom;
    view.destroy();
    await settle();
    expect(editable.childNodes).toHaveLength(0);
  });

  it('keeps its elements when the plugins change and the view goes on', async () => {
    const view = viewOf('still shown');
    view.updateState(view.state.reconfigure({ plugins: [editableReleasePlugin, new Plugin({})] }));
    await settle();
    expect(view.dom.textContent).toBe('still shown');
    view.destroy();
  });
});
