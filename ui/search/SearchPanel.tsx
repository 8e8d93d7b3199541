import { ArrowLeftRight, FileText } from 'lucide-react';
import { Fragment, type KeyboardEvent, useEffect, useRef, useState } from 'react';
import { type TextKey, useTranslation } from '../i18n';
import { askQuestion } from '../lib/askQuestion';
import { errorText } from '../lib/errorText';
import { mergeClassNames } from '../lib/mergeClassNames';
import { tabLabel } from '../kit/tabLabel';
import { type ToastKind, useToastStore } from '../kit/toastStore';
import { type SearchResult, useAppStore } from '../store/useAppStore';
import { planReplace, replaceInFiles, searchArgument } from './folderReplace';
import { failureReportDuration, fileProblemList, replaceAllReport } from './replaceReport';
import { highlightParts, type SearchModes } from './searchPatterns';
import { searchedFolder, useFolderSearch } from './useFolderSearch';

const debounceMs = 300;
const markClass = 'bg-primary/30 text-foreground rounded px-0.5';
const actionButton = 'px-2 py-1 text-xs rounded-md bg-primary text-primary-foreground disabled:opacity-50';

// The snippet as text nodes, each match of the query in a mark element: the
// file's characters are never read as markup.
function Snippet({ snippet, query, modes }: { snippet: string; query: string; modes: SearchModes }) {
  return (
    <>
      {highlightParts(snippet, query, modes).map((part, index) =>
        part.marked ? (
          <mark key={index} className={markClass}>
            {part.text}
          </mark>
        ) : (
          <Fragment key={index}>{part.text}</Fragment>
        ),
      )}
    </>
  );
}

interface ToggleProps {
  label: string;
  title: string;
  on: boolean;
  onToggle: () => void;
}

function Toggle({ label, title, on, onToggle }: ToggleProps) {
  return (
    <button
      type="button"
      title={title}
      aria-pressed={on}
      onClick={onToggle}
      className={mergeClassNames(
        'px-1.5 py-0.5 rounded font-mono text-xs',
        on ? 'bg-primary text-primary-foreground' : 'text-muted-foreground hover:bg-muted',
      )}
    >
      {label}
    </button>
  );
}

const toggles: { mode: keyof SearchModes; label: string; title: TextKey }[] = [
  { mode: 'caseSensitive', label: 'Aa', title: 'caseSensitive' },
  { mode: 'wholeWord', label: 'Ab', title: 'wholeWord' },
  { mode: 'regex', label: '.*', title: 'useRegex' },
];

interface ResultListProps {
  results: SearchResult[];
  // More files matched than the list holds.
  partial: boolean;
  selected: number;
  query: string;
  modes: SearchModes;
  onSelect: (index: number) => void;
}

function ResultList({ results, partial, selected, query, modes, onSelect }: ResultListProps) {
  const { t } = useTranslation();
  const openFile = useAppStore((state) => state.openFile);
  return (
    <>
      <p data-testid="search-count" className="px-3 py-1 text-xs text-muted-foreground">
        {t(partial ? 'searchPartial' : 'foundResults', { count: results.length })}
      </p>
      {results.map((result, index) => (
        <div
          key={`${result.path}\n${index}`}
          data-testid="search-result"
          className={mergeClassNames('px-3 py-1.5 cursor-pointer', index === selected ? 'bg-accent' : 'hover:bg-muted')}
          onMouseEnter={() => onSelect(index)}
          onClick={() => openFile(result.path)}
        >
          <div className="flex items-center gap-1.5 min-w-0">
            <FileText size={14} className="shrink-0 text-muted-foreground" />
            <span className="font-medium text-sm truncate">{result.title}</span>
          </div>
          <div data-testid="search-snippet" className="text-xs text-muted-foreground line-clamp-2 break-all">
            <Snippet snippet={result.snippet} query={query} modes={modes} />
          </div>
        </div>
      ))}
    </>
  );
}

// The search tab of the side panel: finds the query in the Markdown and text
// files of the current folder, opens a result, and replaces the query's
// matches in the selected file or in every listed one.
export function SearchPanel() {
  const { t } = useTranslation();
  const [query, setQuery] = useState('');
  const [replacement, setReplacement] = useState('');
  const [replaceShown, setReplaceShown] = useState(false);
  const [modes, setModes] = useState<SearchModes>({ caseSensitive: false, wholeWord: false, regex: false });
  const modesRef = useRef(modes);
  modesRef.current = modes;
  const { results, searching, selected, setSelected, partial, skipped, failure, runSearch } = useFolderSearch(modesRef);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => inputRef.current?.focus(), []);

  useEffect(() => {
    const timer = setTimeout(() => {
      useAppStore.getState().setSearchQuery(query);
      void runSearch(query);
    }, debounceMs);
    return () => clearTimeout(timer);
  }, [query, runSearch]);

  const tell = (kind: ToastKind, text: string, duration?: number) => useToastStore.getState().showToast(kind, text, duration);

  // Replaces in the file `path`, or with null in every file of the folder
  // that matches, after a question that says how many files and matches
  // that changes. A pattern that matches empty text replaces nothing.
  const replaceIn = async (path: string | null) => {
    const search = searchArgument(query, searchedFolder(), modesRef.current);
    try {
      if (path === null) {
        const plan = await planReplace(search, replacement, null);
        if (plan.emptyMatch) return tell('error', t('replaceEmptyMatch'));
        if (plan.files === 0) return tell('info', t('replaceNothing'));
        const question = t('replaceAllQuestion', { files: plan.files, matches: plan.matches });
        if ((await askQuestion(question, [t('questionReplace'), t('questionCancel')])) !== 0) return;
      }
      const done = await replaceInFiles(search, replacement, path);
      if (done.emptyMatch) return tell('error', t('replaceEmptyMatch'));
      for (const failed of done.failures) console.error('Replace failed for', failed.path, failed.error);
      const [failed] = done.failures;
      if (path === null) {
        const report = replaceAllReport(done, search.root_path, t);
        tell(report.kind, report.text, failed === undefined ? undefined : failureReportDuration);
      } else if (failed !== undefined) {
        tell('error', t('replaceFailed', { name: tabLabel(failed.path), error: failed.error }));
      }
      if (done.files > 0 || path === null) await runSearch(query);
    } catch (reason) {
      console.error('Replace failed:', reason);
      tell('error', t('searchFailed', { error: errorText(reason, String(reason)) }));
    }
  };

  const replaceSelected = async () => {
    if (query.trim() === '' || results.length === 0 || selected < 0) return;
    await replaceIn(results[selected].path);
  };

  const replaceAllMatches = async () => {
    if (query.trim() === '' || results.length === 0) return;
    await replaceIn(null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setSelected((index) => Math.min(index + 1, results.length - 1));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setSelected((index) => Math.max(index - 1, -1));
    } else if (event.key === 'Enter' && selected >= 0 && selected < results.length) {
      useAppStore.getState().openFile(results[selected].path);
    }
  };

  return (
    <div data-testid="search-panel" className="h-full flex flex-col min-h-0">
      <div className="flex flex-col gap-1.5 px-3 py-2 shrink-0">
        <div className="flex items-center gap-1">
          <input
            ref={inputRef}
            data-testid="search-input"
            value={query}
            placeholder={t('searchPlaceholder')}
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={onKeyDown}
            className="flex-1 min-w-0 px-2 py-1 text-sm rounded-md border border-border bg-background"
          />
          <button
            type="button"
            data-testid="search-toggle-replace"
            title={t('toggleReplace')}
            aria-pressed={replaceShown}
            onClick={() => setReplaceShown((shown) => !shown)}
            className={mergeClassNames(
              'p-1 rounded-md',
              replaceShown ? 'bg-primary text-primary-foreground' : 'text-muted-foreground hover:bg-muted',
            )}
          >
            <ArrowLeftRight size={14} />
          </button>
        </div>
        {replaceShown && (
          <div className="flex items-center gap-1">
            <input
              data-testid="replace-input"
              value={replacement}
              placeholder={t('replacePlaceholder')}
              onChange={(event) => setReplacement(event.target.value)}
              className="flex-1 min-w-0 px-2 py-1 text-sm rounded-md border border-border bg-background"
            />
            <button
              type="button"
              data-testid="replace-one"
              title="替换当前选中"
              disabled={results.length === 0 || selected < 0}
              onClick={() => void replaceSelected()}
              className={actionButton}
            >
              {t('replace')}
            </button>
            <button
              type="button"
              data-testid="replace-all"
              title="替换全部匹配"
              disabled={results.length === 0}
              onClick={() => void replaceAllMatches()}
              className={actionButton}
            >
              {t('replaceAll')}
            </button>
          </div>
        )}
        <div className="flex items-center gap-1">
          {toggles.map(({ mode, label, title }) => (
            <Toggle
              key={mode}
              label={label}
              title={t(title)}
              on={modes[mode]}
              onToggle={() => setModes((current) => ({ ...current, [mode]: !current[mode] }))}
            />
          ))}
          {results.length > 0 && (
            <span data-testid="search-position" className="ml-auto text-xs text-muted-foreground">
              {selected >= 0 ? selected + 1 : '-'}/{results.length}
            </span>
          )}
        </div>
        {failure !== null && (
          <p role="alert" className="text-xs text-destructive break-all">
            {failure}
          </p>
        )}
        {skipped.length > 0 && (
          <p data-testid="search-skipped" className="text-xs text-muted-foreground whitespace-pre-line break-all">
            {t('searchSkipped', { count: skipped.length, list: fileProblemList(skipped, searchedFolder(), t) })}
          </p>
        )}
      </div>
      <div className="flex-1 overflow-y-auto sidebar-scrollbar">
        {searching ? (
          <p className="px-3 py-4 text-sm text-muted-foreground">{t('searching')}</p>
        ) : query !== '' && results.length === 0 ? (
          <p className="px-3 py-4 text-sm text-center text-muted-foreground">{t('noResultsFound')}</p>
        ) : query !== '' ? (
          <ResultList
            results={results}
            partial={partial}
            selected={selected}
            query={query}
            modes={modes}
            onSelect={(index) => setSelected(() => index)}
          />
        ) : (
          <div className="px-3 py-6 text-center text-muted-foreground">
            <p className="text-sm">{t('searchMdHint')}</p>
            <div className="mt-3 text-xs text-left space-y-1">
              <p>{t('searchHelp1')}</p>
              <p>{t('searchHelp2')}</p>
              <p>{t('searchHelp3')}</p>
              <p>{t('searchHelp4')}</p>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}
