import {
  Disc,
  Download,
  FileText,
  Folder,
  HardDrive,
  Image,
  Monitor,
  Music,
  Star,
  Usb,
  Video,
  type LucideIcon,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation, type TextKey } from '../i18n';
import type { DriveInfo, UserFolder } from './workspaceRecords';

interface ThisPcViewProps {
  drives: DriveInfo[];
  folders: UserFolder[];
  onEnterFolder: (path: string) => void;
}

// Maps rather than records: a name from outside such as "constructor" must
// find nothing.
const driveIcons = new Map<string, LucideIcon>([
  ['Removable', Usb],
  ['CD-ROM', Disc],
]);

const folderIcons = new Map<string, { Icon: LucideIcon; colour: string }>([
  ['Documents', { Icon: FileText, colour: 'text-blue-500' }],
  ['Pictures', { Icon: Image, colour: 'text-green-500' }],
  ['Downloads', { Icon: Download, colour: 'text-cyan-500' }],
  ['Desktop', { Icon: Monitor, colour: 'text-purple-500' }],
  ['Music', { Icon: Music, colour: 'text-pink-500' }],
  ['Videos', { Icon: Video, colour: 'text-red-500' }],
]);

// The native side names the folders in English whatever the system's
// language; a word it may add later is shown as it comes.
const folderLabels = new Map<string, TextKey>([
  ['Documents', 'documents'],
  ['Pictures', 'pictures'],
  ['Downloads', 'downloads'],
  ['Desktop', 'desktop'],
  ['Music', 'music'],
  ['Videos', 'videos'],
]);

const itemClasses = 'flex items-center gap-2 w-full px-3 py-1.5 text-sm text-left text-foreground hover:bg-muted rounded-md';

function SectionHeading({ icon, label }: { icon: ReactNode; label: string }) {
  return (
    <div className="flex items-center gap-2 px-3 py-1 text-xs font-semibold text-muted-foreground">
      {icon}
      <span>{label}</span>
    </div>
  );
}

function DriveButton({ drive, onEnterFolder }: { drive: DriveInfo; onEnterFolder: (path: string) => void }) {
  const Icon = driveIcons.get(drive.drive_type) ?? HardDrive;
  return (
    <button
      type="button"
      data-testid="file-tree-drive"
      data-path={drive.path}
      className={itemClasses}
      onClick={() => onEnterFolder(drive.path)}
    >
      <Icon size={16} className="shrink-0 text-muted-foreground" />
      <span className="truncate">{`${drive.name} (${drive.path})`}</span>
    </button>
  );
}

function UserFolderButton({ folder, onEnterFolder }: { folder: UserFolder; onEnterFolder: (path: string) => void }) {
  const { t } = useTranslation();
  const { Icon, colour } = folderIcons.get(folder.folder_type) ?? { Icon: Folder, colour: 'text-muted-foreground' };
  const labelKey = folderLabels.get(folder.name);
  return (
    <button
      type="button"
      data-testid="file-tree-user-folder"
      data-path={folder.path}
      className={itemClasses}
      title={folder.path}
      onClick={() => onEnterFolder(folder.path)}
    >
      <Icon size={16} className={`shrink-0 ${colour}`} />
      <span className="truncate">{labelKey === undefined ? folder.name : t(labelKey)}</span>
    </button>
  );
}

// The drives, then the user's standard folders; each opens the folder view
// on its path.
export function ThisPcView({ drives, folders, onEnterFolder }: ThisPcViewProps) {
  const { t } = useTranslation();
  return (
    <div data-testid="file-tree-this-pc" className="py-1">
      <SectionHeading icon={<Monitor size={14} />} label={t('thisPC')} />
      {drives.length === 0 ? (
        <div className="px-3 py-1.5 text-sm text-muted-foreground">...</div>
      ) : (
        drives.map((drive) => <DriveButton key={drive.path} drive={drive} onEnterFolder={onEnterFolder} />)
      )}
      <div className="my-2 border-t border-border" />
      <SectionHeading icon={<Star size={14} className="text-yellow-500 fill-yellow-500" />} label={t('quickAccess')} />
      {folders.map((folder) => (
        <UserFolderButton key={folder.path} folder={folder} onEnterFolder={onEnterFolder} />
      ))}
    </div>
  );
}
