// The texts of these views are the same in both interface languages.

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
