import { clsx, type ClassValue } from 'clsx';

// Joins the class names that count: for a component's own classes, none of
// which conflicts with another, so nothing needs to win.
export function joinClassNames(...inputs: ClassValue[]): string {
  return clsx(inputs);
}
