import type { ReactNode } from 'react';

// A small icon button of the readers' toolbars.
export function ToolButton(props: { testId: string; title?: string; disabled?: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className="rounded p-1 hover:bg-accent disabled:opacity-40 disabled:hover:bg-transparent"
      data-testid={props.testId}
      title={props.title}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}
