import { useTranslation } from '../i18n';

// The texts of the first three views are the same in both interface languages.

export function EmptyState() {
  return (
    <div className="h-full flex flex-col items-center justify-center gap-2 text-muted-foreground">
      <div className="text-2xl font-semibold">Norvane</div>
      <div className="text-sm">从侧边栏选择一个文件开始编辑</div>
    </div>
  );
}

export function LoadingView() {
  return <div className="h-full flex items-center justify-center text-muted-foreground">加载中...</div>;
}

export function EditorModuleLoading() {
  return <div className="h-full flex items-center justify-center text-muted-foreground">加载编辑器...</div>;
}

// In place of an editor for a document that could not be read: its reason,
// and nothing to edit or save over the file.
export function LoadErrorView({ reason }: { reason: string }) {
  const { t } = useTranslation();
  return (
    <div
      data-testid="document-load-error"
      role="alert"
      className="h-full flex flex-col items-center justify-center gap-2 px-6 text-center"
    >
      <div className="text-lg font-semibold text-foreground">{t('documentUnreadable')}</div>
      <div className="text-sm text-muted-foreground break-all whitespace-pre-wrap">{reason}</div>
    </div>
  );
}
