import type { AppSliceCreator, NotesSlice } from './types';

// The placeholders stay as they are: nothing fills them in.
export const defaultDailyNotesTemplate = [
  '---',
  'date: {{date}}',
  'tags: [daily]',
  '---',
  '',
  '# {{title}}',
  '',
  '## 今日计划',
  '',
  '',
  '## 今日记录',
  '',
  '',
  '## 明日待办',
  '',
]
  .map((line) => `${line}\n`)
  .join('');

export const createNotesSlice: AppSliceCreator<NotesSlice> = (set) => ({
  dailyNotesDir: 'Daily Notes',
  dailyNotesTemplate: defaultDailyNotesTemplate,
  templatesDir: 'Templates',
  setDailyNotesDir: (folder) => set({ dailyNotesDir: folder }),
  setDailyNotesTemplate: (template) => set({ dailyNotesTemplate: template }),
  setTemplatesDir: (folder) => set({ templatesDir: folder }),
});
