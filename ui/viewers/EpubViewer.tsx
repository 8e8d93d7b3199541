export interface EpubViewerProps {
  filePath: string;
}

// Renders nothing for now: the EPUB view arrives with its own work.
export function EpubViewer(_props: EpubViewerProps) {
  return null;
}
