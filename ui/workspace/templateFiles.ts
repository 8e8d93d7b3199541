import { invoke } from '../lib/invoke';
import { childPath, invalidNameText, isPlainName, pathSeparator } from './paths';
import type { DirectoryEntry } from './workspaceRecords';

// The template manager's files: where templates live, how they are read and
// created, and the placeholders offered for insertion. Templates are plain
// Markdown files; nothing fills their placeholders in.

export interface Template {
  name: string;
  path: string;
  content: string;
}

export const templateVariables: ReadonlyArray<{ name: string; description: string }> = [
  { name: 'date', description: '当前日期 (YYYY-MM-DD)' },
  { name: 'time', description: '当前时间 (HH:mm)' },
  { name: 'datetime', description: '日期时间 (YYYY-MM-DD HH:mm)' },
  { name: 'title', description: '笔记标题' },
  { name: 'year', description: '年份' },
  { name: 'month', description: '月份 (1-12)' },
  { name: 'day', description: '日期 (1-31)' },
  { name: 'weekday', description: '星期几' },
  { name: 'clipboard', description: '剪贴板内容' },
];

export const defaultTemplateText = '---\ntags: [template]\n---\n\n# {{title}}\n\n';

const templateEnding = '.md';

// The templates folder inside the current folder, written with the current
// folder's separator: "." gives "./Templates".
export function templatesFolder(currentDir: string, templatesDir: string): string {
  return childPath(currentDir, templatesDir, pathSeparator(currentDir));
}

// The file of a template named `name`. A name that would lead out of the
// templates folder is refused.
export function templatePath(folder: string, name: string): string {
  const fileName = name + templateEnding;
  if (!isPlainName(name)) throw invalidNameText(name);
  return childPath(folder, fileName, pathSeparator(folder));
}

// The Markdown files of the folder (the ending's letter case counts), in
// the listing's order, each read in turn. A file that cannot be read is
// left out, and a folder that cannot be listed (not made yet) has none.
export async function readTemplates(folder: string): Promise<Template[]> {
  let listing: DirectoryEntry[];
  try {
    listing = await invoke<DirectoryEntry[]>('list_directory', { path: folder });
  } catch {
    return [];
  }
  const templates: Template[] = [];
  for (const entry of listing) {
    if (!entry.is_file || !entry.name.endsWith(templateEnding)) continue;
    try {
      const content = await invoke<string>('read_file', { path: entry.path });
      templates.push({ name: entry.name.slice(0, -templateEnding.length), path: entry.path, content });
    } catch {
      // An unreadable file (not UTF-8, say) is not a template to offer.
    }
  }
  return templates;
}

// Creates the template's file with the default text. The file is created
// exclusively: whatever already holds its name stays untouched and the
// creation fails.
export async function createTemplate(folder: string, name: string): Promise<Template> {
  const path = templatePath(folder, name);
  await invoke('create_file', { path, content: defaultTemplateText });
  return { name, path, content: defaultTemplateText };
}

// `{{name}}` in place of the text between `start` and `end`, and the caret
// right after it.
export function insertVariable(text: string, start: number, end: number, name: string): { text: string; caret: number } {
  const placeholder = `{{${name}}}`;
  return { text: text.slice(0, start) + placeholder + text.slice(end), caret: start + placeholder.length };
}
