import type { ReactNode } from 'react';
import { mergeClassNames } from '../lib/mergeClassNames';

// The building blocks of the settings dialog's sections.

export function ToggleSwitch({ checked, onChange }: { checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      onClick={() => onChange(!checked)}
      className={mergeClassNames(
        'relative inline-flex h-5 w-9 shrink-0 cursor-pointer items-center rounded-full border-2 border-transparent transition-colors duration-200',
        checked ? 'bg-primary' : 'bg-muted',
      )}
    >
      <span
        className={mergeClassNames(
          'pointer-events-none block size-4 rounded-full bg-white shadow-md transition-transform duration-200',
          checked ? 'translate-x-4' : 'translate-x-0',
        )}
      />
    </button>
  );
}

// A choice that is filled with the primary colour while it is the current one.
export function filledChoiceClasses(isCurrent: boolean): string {
  return isCurrent ? 'bg-primary text-primary-foreground' : 'bg-muted/50 text-foreground hover:bg-muted';
}

// A choice that is tinted with the primary colour while it is the current one.
export function tintedChoiceClasses(isCurrent: boolean): string {
  return isCurrent
    ? 'bg-primary/10 text-primary border-primary/30'
    : 'bg-muted/50 text-foreground border-transparent';
}

// One section of a settings tab; the tab's wrapper draws the rule between two.
export function SettingSection({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <section data-testid={testId} className="space-y-3 not-last:pb-5">
      {children}
    </section>
  );
}

export function SectionLabel({ children }: { children: ReactNode }) {
  return <span className="text-sm font-medium text-foreground">{children}</span>;
}

interface SliderSectionProps {
  testId: string;
  label: string;
  valueText: string;
  value: number;
  min: number;
  max: number;
  step: number;
  endMarks: [string, string];
  onInput: (text: string) => void;
}

// A labelled range slider with its current value beside the label and its two
// end marks beneath. Every change is handed on as the slider's text.
export function SliderSection({ testId, label, valueText, value, min, max, step, endMarks, onInput }: SliderSectionProps) {
  return (
    <SettingSection testId={testId}>
      <div className="flex items-center justify-between">
        <SectionLabel>{label}</SectionLabel>
        <span className="text-xs text-muted-foreground tabular-nums">{valueText}</span>
      </div>
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        aria-label={label}
        onChange={(event) => onInput(event.target.value)}
        className="w-full h-1.5 rounded-full bg-muted appearance-none cursor-pointer accent-primary"
      />
      <div className="flex justify-between text-[10px] text-muted-foreground">
        <span>{endMarks[0]}</span>
        <span>{endMarks[1]}</span>
      </div>
    </SettingSection>
  );
}
