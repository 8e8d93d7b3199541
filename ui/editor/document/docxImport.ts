import { translateNow } from '../../i18n';

const docxEnding = '.docx';

// Only the lower-case ending marks a Word document; REPORT.DOCX is read as text.
export function isDocxPath(path: string): boolean {
  return path.endsWith(docxEnding);
}

// Word documents are not converted (the core has no converter): their load
// fails with this reason, and the file is left as it is.
export function docxNotConverted(): Error {
  return new Error(translateNow('docxNotConverted'));
}
