import { useCallback, useState } from 'react';
import { useAppStore } from '../store/useAppStore';
import { acceptsExportRequest } from './exportRequest';

export interface OverlayFlags {
  exportOpen: boolean;
  templatesOpen: boolean;
  requestExport: () => void;
  openTemplates: () => void;
  closeExport: () => void;
  closeTemplates: () => void;
}

// The shell keeps the show flags of the export dialog and the template
// manager; the dialogs only ask to close. The functions keep their identity,
// so listeners registered with them stay registered.
export function useOverlayFlags(): OverlayFlags {
  const [exportOpen, setExportOpen] = useState(false);
  const [templatesOpen, setTemplatesOpen] = useState(false);

  const requestExport = useCallback(() => {
    if (acceptsExportRequest(useAppStore.getState().activeFile)) setExportOpen(true);
  }, []);
  const openTemplates = useCallback(() => setTemplatesOpen(true), []);
  const closeExport = useCallback(() => setExportOpen(false), []);
  const closeTemplates = useCallback(() => setTemplatesOpen(false), []);

  return { exportOpen, templatesOpen, requestExport, openTemplates, closeExport, closeTemplates };
}
