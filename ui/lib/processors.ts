declare global {
  interface Window {
    // Set by the shell before the page loads.
    __norvaneProcessors?: number;
  }
}

// The processors the program may run on: the shell's count, which keeps to
// the process's affinity, where there is one; the machine's otherwise.
export function usableProcessors(): number {
  return globalThis.window?.__norvaneProcessors ?? (navigator.hardwareConcurrency || 2);
}
