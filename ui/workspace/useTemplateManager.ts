import { useCallback, useEffect, useRef, useState } from 'react';
import { dropPathRecords, settleSaves } from '../editor/document/documentState';
import { errorText } from '../lib/errorText';
import { invoke } from '../lib/invoke';
import { useAppStore } from '../store/useAppStore';
import { createTemplate, readTemplates, templatesFolder, type Template } from './templateFiles';

export interface TemplateManagerState {
  templates: Template[];
  selected: Template | null;
  editText: string;
  newName: string;
  creating: boolean;
  loading: boolean;
  error: string | null;
  showVariables: boolean;
  pendingDelete: Template | null;
}

const openedState: TemplateManagerState = {
  templates: [],
  selected: null,
  editText: '',
  newName: '',
  creating: false,
  loading: false,
  error: null,
  showVariables: false,
  pendingDelete: null,
};

const reasonOf = (reason: unknown) => errorText(reason, String(reason));

// The template manager's state and actions. Every opening starts afresh and
// loads the list; only the latest load started may fill it, and closing
// overtakes every load, so a slow old list never replaces a newer one.
export function useTemplateManager(isOpen: boolean) {
  const currentDir = useAppStore((state) => state.currentDir);
  const templatesDir = useAppStore((state) => state.templatesDir);
  const folder = templatesFolder(currentDir, templatesDir);
  const [state, setState] = useState<TemplateManagerState>(openedState);
  const latestLoad = useRef(0);
  const folderRef = useRef(folder);
  folderRef.current = folder;

  const update = useCallback((change: Partial<TemplateManagerState>) => setState((current) => ({ ...current, ...change })), []);

  // Answers whether the list loaded is the one shown.
  const loadList = useCallback(async (): Promise<boolean> => {
    const load = ++latestLoad.current;
    update({ loading: true, error: null });
    const templates = await readTemplates(folderRef.current);
    if (load !== latestLoad.current) return false;
    update({ templates, loading: false });
    return true;
  }, [update]);

  useEffect(() => {
    if (!isOpen) return;
    setState(openedState);
    void loadList();
    return () => {
      latestLoad.current += 1;
    };
  }, [isOpen, loadList]);

  const select = (template: Template) =>
    update({ selected: template, editText: template.content, error: null, creating: false });

  const startCreating = () => update({ creating: true, newName: '', selected: null, editText: '' });

  const create = async () => {
    const name = state.newName.trim();
    if (name === '') {
      update({ error: 'Please enter a template name' });
      return;
    }
    let created: Template;
    try {
      created = await createTemplate(folderRef.current, name);
    } catch (reason) {
      update({ error: `创建失败: ${reasonOf(reason)}` });
      return;
    }
    update({ newName: '', creating: false });
    if (await loadList()) update({ selected: created, editText: created.content });
  };

  const save = async () => {
    const { selected, editText } = state;
    if (!selected) return;
    try {
      await invoke('write_file', { path: selected.path, content: editText });
    } catch (reason) {
      update({ error: `保存失败: ${reasonOf(reason)}` });
      return;
    }
    const saved = { ...selected, content: editText };
    setState((current) => ({
      ...current,
      templates: current.templates.map((template) => (template.path === saved.path ? saved : template)),
      selected: current.selected?.path === saved.path ? saved : current.selected,
      error: null,
    }));
  };

  const confirmDelete = async () => {
    const doomed = state.pendingDelete;
    if (!doomed) return;
    // A template open as a document is treated as the file browser treats
    // any deleted document: its waiting save runs first, then its tab and
    // its records go, so no later save brings the file back.
    try {
      await settleSaves();
      await invoke('delete_file', { path: doomed.path });
    } catch (reason) {
      update({ error: `删除失败: ${reasonOf(reason)}` });
      return;
    }
    dropPathRecords(doomed.path);
    useAppStore.getState().closePath(doomed.path);
    setState((current) => {
      const wasSelected = current.selected?.path === doomed.path;
      return {
        ...current,
        templates: current.templates.filter((template) => template.path !== doomed.path),
        selected: wasSelected ? null : current.selected,
        editText: wasSelected ? '' : current.editText,
        pendingDelete: null,
      };
    });
  };

  return {
    state,
    update,
    select,
    startCreating,
    cancelCreating: () => update({ creating: false }),
    create,
    save,
    askDelete: (template: Template) => update({ pendingDelete: template }),
    cancelDelete: () => update({ pendingDelete: null }),
    confirmDelete,
  };
}

export type TemplateManager = ReturnType<typeof useTemplateManager>;
