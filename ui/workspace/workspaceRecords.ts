// The records of the native workspace commands, as their JSON arrives.

// One folder entry of "list_directory". A link or junction has both flags
// false.
export interface DirectoryEntry {
  is_dir: boolean;
  is_file: boolean;
  name: string;
  path: string;
}

// A folder's subtree as "list_directory_tree" answers it: every entry it
// could read, and how many subfolders it could not.
export interface TreeListing {
  entries: DirectoryEntry[];
  skipped: number;
}

// One drive root of "get_drives".
export interface DriveInfo {
  name: string;
  path: string;
  drive_type: string;
}

// One standard user folder of "get_user_folders"; `name` and `folder_type`
// hold the same English word, which the interface translates.
export interface UserFolder {
  name: string;
  path: string;
  folder_type: string;
}
