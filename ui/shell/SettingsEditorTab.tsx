import { useTranslation, type TextKey } from '../i18n';
import { mergeClassNames } from '../lib/mergeClassNames';
import { useAppStore, type ImagePathMode } from '../store/useAppStore';
import { filledChoiceClasses, SectionLabel, SettingSection, tintedChoiceClasses, ToggleSwitch } from './settingsControls';

// Seconds between automatic saves; the labels read the same in every language.
const autoSaveIntervalOptions = [5, 10, 30, 60];

const imagePathChoices: { mode: ImagePathMode; testId: string; titleKey: TextKey; descriptionKey: TextKey }[] = [
  {
    mode: 'relative',
    testId: 'image-path-relative',
    titleKey: 'imagepathRelative',
    descriptionKey: 'imagepathRelativeDesc',
  },
  {
    mode: 'absolute',
    testId: 'image-path-absolute',
    titleKey: 'imagepathAbsolute',
    descriptionKey: 'imagepathAbsoluteDesc',
  },
];

function AutoSaveIntervals() {
  const { t } = useTranslation();
  const interval = useAppStore((state) => state.autoSaveInterval);
  const setAutoSaveInterval = useAppStore((state) => state.setAutoSaveInterval);
  return (
    <div className="space-y-2">
      <span className="text-xs text-muted-foreground">{t('autoSaveInterval')}</span>
      <div className="grid grid-cols-4 gap-2">
        {autoSaveIntervalOptions.map((seconds) => (
          <button
            key={seconds}
            type="button"
            data-testid={`auto-save-interval-${seconds}`}
            aria-pressed={seconds === interval}
            onClick={() => setAutoSaveInterval(seconds)}
            className={mergeClassNames(
              'px-2 py-1.5 rounded-lg text-sm font-medium tabular-nums transition-colors',
              filledChoiceClasses(seconds === interval),
            )}
          >
            {`${seconds}s`}
          </button>
        ))}
      </div>
    </div>
  );
}

function AutoSaveSetting() {
  const { t } = useTranslation();
  const autoSave = useAppStore((state) => state.autoSave);
  const setAutoSave = useAppStore((state) => state.setAutoSave);
  return (
    <SettingSection testId="auto-save">
      <div className="flex items-center justify-between">
        <SectionLabel>{t('autoSave')}</SectionLabel>
        <ToggleSwitch checked={autoSave} onChange={setAutoSave} />
      </div>
      {autoSave && <AutoSaveIntervals />}
    </SettingSection>
  );
}

function ImagePathSetting() {
  const { t } = useTranslation();
  const imagePathMode = useAppStore((state) => state.imagePathMode);
  const setImagePathMode = useAppStore((state) => state.setImagePathMode);
  return (
    <SettingSection testId="image-path-mode">
      <SectionLabel>{t('imagepathMode')}</SectionLabel>
      <div className="flex flex-col gap-2">
        {imagePathChoices.map((choice) => (
          <button
            key={choice.mode}
            type="button"
            data-testid={choice.testId}
            aria-pressed={choice.mode === imagePathMode}
            onClick={() => setImagePathMode(choice.mode)}
            className={mergeClassNames(
              'w-full px-3 py-2.5 rounded-lg border text-left transition-colors',
              tintedChoiceClasses(choice.mode === imagePathMode),
            )}
          >
            <span className="block text-sm font-medium">{t(choice.titleKey)}</span>
            <span className="block mt-0.5 text-xs text-muted-foreground">{t(choice.descriptionKey)}</span>
          </button>
        ))}
      </div>
    </SettingSection>
  );
}

// Automatic saving and how inserted images are referenced.
export function SettingsEditorTab() {
  return (
    <>
      <AutoSaveSetting />
      <ImagePathSetting />
    </>
  );
}
