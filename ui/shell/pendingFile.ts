import { invoke } from '../lib/invoke';
import { useAppStore } from '../store/useAppStore';
import { pendingFileFolder } from './pendingFileFolder';

// Asks the native side for the file named on the command line, which it hands
// out once, and opens it as a tab in its own folder. A failed query is only
// written to the console.
export async function openPendingFile(): Promise<void> {
  let path: string | null;
  try {
    path = await invoke<string | null>('get_pending_open_file');
  } catch (reason) {
    console.error('查询待打开文件失败:', reason);
    return;
  }
  if (!path) return;
  console.info('打开启动文件:', path);
  const { openFile, setCurrentDir } = useAppStore.getState();
  openFile(path);
  const folder = pendingFileFolder(path);
  if (folder !== null) setCurrentDir(folder);
}
