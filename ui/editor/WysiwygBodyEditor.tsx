import { useCallback, useState } from 'react';
import type { EditorProps } from './document/editorProps';
import { frontMatterBlock } from './frontMatter/frontMatter';
import { MilkdownEditor } from './lazyEditors';

// The WYSIWYG editor knows no front matter: read as CommonMark the block turns
// into a rule and a heading and would come back changed with the first edit.
// So the editor gets only the body, and the block's raw text, as it was when
// the editor was created, goes back in front of every text it reports. The
// host creates this component anew whenever it replaces the text itself, so
// the kept block is never older than the host's; the texts of `history` hold
// the same block. `active` is false while the host keeps the editor hidden.
export function WysiwygBodyEditor({ content, history, onChange, scrollPosRef, active = true }: EditorProps & { active?: boolean }) {
  const [split] = useState(() => {
    const frontMatterText = frontMatterBlock(content);
    const bodyOf = (text: string) => text.slice(frontMatterText.length);
    return { frontMatterText, body: bodyOf(content), history: history?.map(bodyOf) };
  });
  const { frontMatterText } = split;
  const reportWithFrontMatter = useCallback((text: string) => onChange(frontMatterText + text), [onChange, frontMatterText]);
  return (
    <MilkdownEditor
      content={split.body}
      history={split.history}
      onChange={reportWithFrontMatter}
      scrollPosRef={scrollPosRef}
      active={active}
    />
  );
}
