import { commands, config, Editor, init, keymap, parser, ParserReady, pasteRule, remarkCtx, schema, schemaCtx } from '@milkdown/kit/core';
import { Clock, Container, Ctx } from '@milkdown/kit/ctx';
import type { Schema } from '@milkdown/kit/prose/model';
import type { RemarkParser } from '@milkdown/kit/transformer';
import { markdownPlugins } from './milkdownMarkdown';

// What the WYSIWYG editor reads Markdown with: its remark processor, whose
// transforms run on each syntax tree, and its schema, whose node specs turn
// the tree into the editor's document.
export interface EditorReading {
  remark: RemarkParser;
  schema: Schema;
}

let made: Promise<EditorReading> | null = null;

// The editor's reading made from the editor's own Markdown plugins, without
// an editor view, so that it works where there is no page (a worker): the
// system plugins up to the parser's, then the plugins, as the editor runs
// them. Made once per thread.
export function headlessReading(): Promise<EditorReading> {
  made ??= makeReading();
  return made;
}

async function makeReading(): Promise<EditorReading> {
  const ctx = new Ctx(new Container(), new Clock());
  const plugins = [schema, parser, commands, keymap, pasteRule, init(Editor.make()), config(() => {}), ...markdownPlugins];
  const runs = plugins.map((plugin) => plugin(ctx));
  for (const run of runs) void run();
  await ctx.wait(ParserReady);
  return { remark: ctx.get(remarkCtx), schema: ctx.get(schemaCtx) };
}
