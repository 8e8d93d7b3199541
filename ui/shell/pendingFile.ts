import { invoke } from '../lib/invoke';
import { useAppStore } from '../store/useAppStore';
import { pendingFileFolder } from './pendingFileFolder';

// Asks the native side for the files waiting to be opened (the one named on
// the command line, then those later starts of the program handed over),
// which it hands out one per call, each once, and opens each as a tab in its
// own folder until none is left: starts that came before the page listened
// have no event of their own. A failed query is only written to the console.
export async function openPendingFile(): Promise<void> {
  for (;;) {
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
}
