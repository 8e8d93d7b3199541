import { useEffect } from 'react';
import { takeRecoveredTexts } from '../editor/document/journal';
import { useTranslation } from '../i18n';
import { useThemeApplication } from '../styles/theme';
import { installErrorLog } from './errorLog';
import { openPendingFile } from './pendingFile';
import { reportRecovery } from './recoveryNote';
import { reportStartNotice } from './startNotice';
import { useStorageNotices } from './storageNotice';
import { useGlobalShortcuts } from './useGlobalShortcuts';
import type { OverlayFlags } from './useOverlayFlags';
import { useWindowEvent } from '../kit/useWindowEvent';

// What the shell sets up once its first render is committed, in this order:
// the error log, the theme, the global shortcuts, the two overlay events, the
// query for the file named on the command line (again whenever a later start
// of the program hands its file over), what of the data folder this start
// could not use, the note of a recovery from a lost page process and of the
// unsaved texts taken back, and the notices of stored settings lost or not
// kept.
const openPendingFileNow = () => void openPendingFile();

export function useShellStartup({ requestExport, openTemplates }: OverlayFlags): void {
  useEffect(() => {
    installErrorLog();
  }, []);
  useThemeApplication();
  useGlobalShortcuts(requestExport);
  useWindowEvent('export:open', requestExport);
  useWindowEvent('templates:open', openTemplates);
  useEffect(() => {
    void openPendingFile();
  }, []);
  useWindowEvent('norvane:later-start', openPendingFileNow);
  const { t } = useTranslation();
  // One toast shows at a time: the note of a lost page, which may have
  // taken typed text, goes last and so wins.
  useEffect(() => reportStartNotice(t), [t]);
  useEffect(() => {
    void takeRecoveredTexts().then((recovered) => reportRecovery(t, recovered));
  }, [t]);
  useStorageNotices(t);
}
