import { useCallback, useEffect, useRef, useState } from 'react';
import { useAppStore } from '../store/useAppStore';
import { readUndoFlags, runHistoryStep, type HistoryStep } from './editorHistory';
import { isHistoryShortcut } from '../kit/toolbarRules';

const pollInterval = 300;
const settleDelay = 50;

// Returns a function that calls `callback` once, `delay` ms after each call;
// calls still waiting when the component unmounts are dropped.
function useDelayedCall(callback: () => void, delay: number): () => void {
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);
  return useCallback(() => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      callback();
    }, delay);
    timers.current.add(timer);
  }, [callback, delay]);
}

// Whether undo and redo can make a step, and the two steps. The editors report
// no history changes, so the flags are polled, and read again shortly after
// every step and every undo or redo key. The window events "editor:undo" and
// "editor:redo" make a step as the buttons do.
export function useEditorHistory() {
  const activeFile = useAppStore((state) => state.activeFile);
  const [canUndo, setCanUndo] = useState(false);
  const [canRedo, setCanRedo] = useState(false);

  const refresh = useCallback(() => {
    const flags = readUndoFlags(useAppStore.getState().activeFile);
    setCanUndo(flags.canUndo);
    setCanRedo(flags.canRedo);
  }, []);
  const refreshSoon = useDelayedCall(refresh, settleDelay);

  // Another document starts the polling over.
  useEffect(() => {
    const timer = setInterval(refresh, pollInterval);
    return () => clearInterval(timer);
  }, [activeFile, refresh]);

  const step = useCallback(
    (historyStep: HistoryStep) => {
      runHistoryStep(historyStep);
      refreshSoon();
    },
    [refreshSoon],
  );

  useEffect(() => {
    const undo = () => step('undo');
    const redo = () => step('redo');
    const keyDown = (event: KeyboardEvent) => {
      if (isHistoryShortcut(event)) refreshSoon();
    };
    window.addEventListener('editor:undo', undo);
    window.addEventListener('editor:redo', redo);
    window.addEventListener('keydown', keyDown);
    return () => {
      window.removeEventListener('editor:undo', undo);
      window.removeEventListener('editor:redo', redo);
      window.removeEventListener('keydown', keyDown);
    };
  }, [step, refreshSoon]);

  return { canUndo, canRedo, step };
}
