// Writers of the status bar's document texts. The bar renders these elements
// without children and leaves their text to this module (see useSharedText),
// so what is written here stays until the next write. The texts are fixed
// Chinese in every interface language.

const animationClass = 'save-status-animate';

export const savedClass = 'text-green-500';
export const failedClass = 'text-red-500';

// 24-hour local time with two digits each, e.g. 09:05:03. The hour cycle is
// named outright: with "hour12: false" alone some engines show midnight as 24.
export function statusTime(date: Date = new Date()): string {
  return date.toLocaleTimeString('zh-CN', { hourCycle: 'h23', hour: '2-digit', minute: '2-digit', second: '2-digit' });
}

// The message appears without the animation class first; adding the class two
// frames later, once the page has drawn the element without it, restarts the
// entry animation for every message. A status message must never make a save
// fail, so anything thrown here is dropped.
export function setSaveStatus(text: string, colourClass: string): void {
  try {
    const element = document.getElementById('save-status');
    if (!element?.isConnected) return;
    element.textContent = text;
    element.removeAttribute('class');
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        if (element.isConnected) element.className = `${colourClass} ${animationClass}`;
      }),
    );
  } catch {
    // The status bar is only informed, never relied on.
  }
}

function writeText(id: string, text: string): void {
  const element = document.getElementById(id);
  if (element) element.textContent = text;
}

export function setDocumentStats(lines: number, chars: number): void {
  writeText('stats-lines', `${lines} 行`);
  writeText('stats-words', `${chars} 字符`);
}

export function setEncodingStatus(name: string): void {
  writeText('stats-encoding', name);
}
