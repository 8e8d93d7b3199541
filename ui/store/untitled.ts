// Names of untitled documents: "未保存文档" + a decimal number + ".md".
const untitledNamePattern = /^未保存文档([0-9]+)\.md$/;

export function untitledName(number: number): string {
  return `未保存文档${number}.md`;
}

export function untitledNumber(name: string): number | null {
  const match = untitledNamePattern.exec(name);
  return match ? Number.parseInt(match[1], 10) : null;
}
