import { Check } from 'lucide-react';
import { useTranslation, type TextKey } from '../i18n';
import { mergeClassNames } from '../lib/mergeClassNames';
import { useAppStore, type AppStore, type Locale } from '../store/useAppStore';
import { filledChoiceClasses, SectionLabel, SettingSection, SliderSection, tintedChoiceClasses } from './settingsControls';

const languageChoices: { locale: Locale; textKey: TextKey; testId: string }[] = [
  { locale: 'zh', textKey: 'languageChinese', testId: 'locale-zh' },
  { locale: 'en', textKey: 'languageEnglish', testId: 'locale-en' },
];

// The font names read the same in every language.
const editorFontOptions = [
  { label: 'DM Sans', value: 'DM Sans, Noto Sans SC, sans-serif' },
  { label: 'Literata', value: 'Literata, Noto Serif SC, serif' },
  { label: 'JetBrains Mono', value: 'JetBrains Mono, monospace' },
  { label: 'Noto Sans SC', value: 'Noto Sans SC, DM Sans, sans-serif' },
  { label: 'System Default', value: 'system-ui, sans-serif' },
];

type TypographyField = 'editorFontSize' | 'editorLineHeight' | 'editorPageWidth';
type TypographySetter = 'setEditorFontSize' | 'setEditorLineHeight' | 'setEditorPageWidth';

interface TypographySlider {
  testId: string;
  labelKey: TextKey;
  field: TypographyField;
  setter: TypographySetter;
  min: number;
  max: number;
  step: number;
  endMarks: [string, string];
  format: (value: number) => string;
  parse: (text: string) => number;
}

const parseDecimalInteger = (text: string) => Number.parseInt(text, 10);

const typographySliders: TypographySlider[] = [
  {
    testId: 'font-size-setting',
    labelKey: 'fontSize',
    field: 'editorFontSize',
    setter: 'setEditorFontSize',
    min: 12,
    max: 24,
    step: 1,
    endMarks: ['12px', '24px'],
    format: (value) => `${value}px`,
    parse: parseDecimalInteger,
  },
  {
    testId: 'line-height-setting',
    labelKey: 'lineHeight',
    field: 'editorLineHeight',
    setter: 'setEditorLineHeight',
    min: 1,
    max: 3,
    step: 0.25,
    endMarks: ['1.0', '3.0'],
    format: (value) => value.toFixed(2),
    parse: Number.parseFloat,
  },
  {
    testId: 'page-width-setting',
    labelKey: 'pageWidth',
    field: 'editorPageWidth',
    setter: 'setEditorPageWidth',
    min: 600,
    max: 1200,
    step: 20,
    endMarks: ['600px', '1200px'],
    format: (value) => `${value}px`,
    parse: parseDecimalInteger,
  },
];

function LanguageSetting() {
  const { t } = useTranslation();
  const locale = useAppStore((state) => state.locale);
  const setLocale = useAppStore((state) => state.setLocale);
  return (
    <SettingSection testId="language-setting">
      <SectionLabel>{t('language')}</SectionLabel>
      <div className="grid grid-cols-2 gap-2">
        {languageChoices.map((choice) => (
          <button
            key={choice.locale}
            type="button"
            data-testid={choice.testId}
            aria-pressed={choice.locale === locale}
            onClick={() => setLocale(choice.locale)}
            className={mergeClassNames(
              'px-3 py-2 rounded-lg text-sm font-medium transition-colors',
              filledChoiceClasses(choice.locale === locale),
            )}
          >
            {t(choice.textKey)}
          </button>
        ))}
      </div>
    </SettingSection>
  );
}

function FontSetting() {
  const { t } = useTranslation();
  const editorFont = useAppStore((state) => state.editorFont);
  const setEditorFont = useAppStore((state) => state.setEditorFont);
  return (
    <SettingSection testId="font-setting">
      <SectionLabel>{t('font')}</SectionLabel>
      <div className="flex flex-col gap-1.5">
        {editorFontOptions.map((option) => {
          const isCurrent = option.value === editorFont;
          return (
            <button
              key={option.value}
              type="button"
              aria-pressed={isCurrent}
              onClick={() => setEditorFont(option.value)}
              style={{ fontFamily: option.value }}
              className={mergeClassNames(
                'flex items-center justify-between w-full px-3 py-2 rounded-lg border text-sm text-left transition-colors',
                tintedChoiceClasses(isCurrent),
              )}
            >
              {option.label}
              {isCurrent && <Check size={14} aria-hidden="true" />}
            </button>
          );
        })}
      </div>
    </SettingSection>
  );
}

function TypographySliderSetting({ slider }: { slider: TypographySlider }) {
  const { t } = useTranslation();
  const value = useAppStore((state: AppStore) => state[slider.field]);
  const setValue = useAppStore((state: AppStore) => state[slider.setter]);
  return (
    <SliderSection
      testId={slider.testId}
      label={t(slider.labelKey)}
      valueText={slider.format(value)}
      value={value}
      min={slider.min}
      max={slider.max}
      step={slider.step}
      endMarks={slider.endMarks}
      onInput={(text) => setValue(slider.parse(text))}
    />
  );
}

// Language and the editor's typography.
export function SettingsAppearanceTab() {
  return (
    <>
      <LanguageSetting />
      <FontSetting />
      {typographySliders.map((slider) => (
        <TypographySliderSetting key={slider.field} slider={slider} />
      ))}
    </>
  );
}
