import { contentDigest } from '../../ui/lib/contentDigest';
import type { DirectoryEntry, DriveInfo, UserFolder } from '../../ui/workspace/workspaceRecords';

// A folder tree in memory that answers the workspace commands the way the
// native side does (error texts included), so the file browser's tests can
// check what actually changed, not only which calls went out.

type Args = Record<string, unknown>;

const separatorOf = (path: string) => (path.includes('\\') ? '\\' : '/');

function join(folder: string, name: string): string {
  const separator = separatorOf(folder);
  return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

// "a/" is a folder, "a" a file; a full record stands for itself (links).
export type EntryShape = string | DirectoryEntry;

function makeEntry(folder: string, shape: EntryShape): DirectoryEntry {
  if (typeof shape !== 'string') return shape;
  const isDir = shape.endsWith('/');
  const name = isDir ? shape.slice(0, -1) : shape;
  return { is_dir: isDir, is_file: !isDir, name, path: join(folder, name) };
}

export class FakeDisk {
  readonly folders = new Map<string, DirectoryEntry[]>();
  readonly contents = new Map<string, string>();
  drives: DriveInfo[] = [];
  userFolders: UserFolder[] = [];
  dialogAnswer: string | null = null;

  folder(path: string, shapes: EntryShape[]): this {
    const entries = shapes.map((shape) => makeEntry(path, shape));
    this.folders.set(path, entries);
    for (const entry of entries) {
      if (entry.is_dir && !this.folders.has(entry.path)) this.folders.set(entry.path, []);
      if (entry.is_file) this.contents.set(entry.path, `text of ${entry.name}`);
    }
    return this;
  }

  names(path: string): string[] {
    return (this.folders.get(path) ?? []).map((entry) => entry.name);
  }

  private located(path: string): { folder: DirectoryEntry[]; index: number } | null {
    for (const folder of this.folders.values()) {
      const index = folder.findIndex((entry) => entry.path === path);
      if (index >= 0) return { folder, index };
    }
    return null;
  }

  private parentEntries(path: string): DirectoryEntry[] {
    const separator = separatorOf(path);
    const cut = path.lastIndexOf(separator);
    const parent = path.slice(0, cut);
    const folder = this.folders.get(parent) ?? this.folders.get(parent + separator);
    if (!folder) throw `IO error: no folder for ${path}`;
    return folder;
  }

  private add(path: string, isDir: boolean): void {
    const name = path.slice(path.lastIndexOf(separatorOf(path)) + 1);
    this.parentEntries(path).push({ is_dir: isDir, is_file: !isDir, name, path });
    if (isDir) this.folders.set(path, []);
  }

  private readonly commands: Record<string, (args: Args) => unknown> = {
    get_drives: () => this.drives,
    get_user_folders: () => this.userFolders,
    'plugin:dialog|open': () => this.dialogAnswer,
    list_directory: ({ path }) => {
      const entries = this.folders.get(path as string);
      if (!entries) throw `Path not found: ${String(path)}`;
      return entries.map((entry) => ({ ...entry }));
    },
    read_file: ({ path }) => {
      const content = this.contents.get(path as string);
      if (content === undefined) throw `Path not found: ${String(path)}`;
      return content;
    },
    read_file_with_encoding: ({ path }) => {
      const content = this.contents.get(path as string);
      if (content === undefined) throw `Path not found: ${String(path)}`;
      return { content, encoding: 'UTF-8', confidence: 1, lossy: false, digest: contentDigest(content) };
    },
    // Creates exclusively, and the missing folder above the file.
    create_file: ({ path, content }) => {
      if (this.located(path as string)) throw `IO error: File already exists: ${String(path)}`;
      const separator = separatorOf(path as string);
      const folder = (path as string).slice(0, (path as string).lastIndexOf(separator));
      if (!this.folders.has(folder)) this.add(folder, true);
      this.add(path as string, false);
      this.contents.set(path as string, content as string);
      return null;
    },
    write_file: ({ path, content }) => {
      if (!this.located(path as string)) this.add(path as string, false);
      this.contents.set(path as string, content as string);
      return null;
    },
    create_directory: ({ path }) => {
      if (this.located(path as string)) throw `IO error: Path already exists: ${String(path)}`;
      this.add(path as string, true);
      return null;
    },
    rename_path: ({ oldPath, newPath }) => {
      const found = this.located(oldPath as string);
      if (!found) throw `Path not found: ${String(oldPath)}`;
      if (this.located(newPath as string)) throw `IO error: Target already exists: ${String(newPath)}`;
      const entry = found.folder[found.index];
      found.folder.splice(found.index, 1);
      this.add(newPath as string, entry.is_dir);
      const content = this.contents.get(oldPath as string);
      this.contents.delete(oldPath as string);
      if (content !== undefined) this.contents.set(newPath as string, content);
      return null;
    },
    delete_file: ({ path }) => {
      const found = this.located(path as string);
      if (!found) throw `Path not found: ${String(path)}`;
      found.folder.splice(found.index, 1);
      this.folders.delete(path as string);
      this.contents.delete(path as string);
      return null;
    },
  };

  // The body of the mocked `invoke`.
  answer = async (cmd: string, args?: unknown): Promise<unknown> => {
    const command = this.commands[cmd];
    if (!command) throw `unknown command ${cmd}`;
    return command((args ?? {}) as Args);
  };
}
