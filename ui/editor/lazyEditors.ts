import { lazy } from 'react';

// The two editors are modules of their own, loaded the first time a document
// is shown in their mode; so is the front matter dialog, the first time it
// opens.
export const MilkdownEditor = lazy(() => import('./wysiwyg/MilkdownEditor').then((module) => ({ default: module.MilkdownEditor })));
export const SourceModeLayout = lazy(() =>
  import('./source/SourceModeLayout').then((module) => ({ default: module.SourceModeLayout })),
);
export const FrontMatterDialog = lazy(() =>
  import('./frontMatter/FrontMatterDialog').then((module) => ({ default: module.FrontMatterDialog })),
);
