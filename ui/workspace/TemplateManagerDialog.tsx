export interface TemplateManagerDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

// Renders nothing for now: the template manager arrives with its own work.
export function TemplateManagerDialog(_props: TemplateManagerDialogProps) {
  return null;
}
