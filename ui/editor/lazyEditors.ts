import { lazyPart } from '../kit/lazyPart';

// The two editors are modules of their own, loaded the first time a document
// is shown in their mode; so is the front matter dialog, the first time it
// opens.
export const MilkdownEditor = lazyPart(() => import('./wysiwyg/MilkdownEditor'), 'MilkdownEditor');
export const SourceModeLayout = lazyPart(() => import('./source/SourceModeLayout'), 'SourceModeLayout');
export const FrontMatterDialog = lazyPart(() => import('./frontMatter/FrontMatterDialog'), 'FrontMatterDialog');
