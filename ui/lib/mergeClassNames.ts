import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

// Joins the class names that count and lets the later of two conflicting
// utility classes win, so a caller's classes override a component's defaults.
// Its first call builds the table of every utility's conflicts, long enough
// to hold up the first paint: what the first screen shows joins its classes
// with joinClassNames instead.
export function mergeClassNames(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
