// Stands in for a side panel or a view while its module loads. The text is
// the same in both interface languages.
export function PanelPlaceholder() {
  return <div className="flex-1 flex items-center justify-center text-muted-foreground text-sm">加载中...</div>;
}
