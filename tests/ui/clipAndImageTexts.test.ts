// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { translate } from '../../ui/i18n';
import { imageSavedText, imageSaveFailedText } from '../../ui/i18n/fixedTexts';

describe('image toasts', () => {
  it('name the saved file and give the reason of a failure, in the same words in both languages', () => {
    expect(imageSavedText('image-20240101-120000.png')).toBe('Image saved: image-20240101-120000.png');
    expect(imageSaveFailedText('Permission denied')).toBe('Failed to save image: Permission denied');
  });
});

describe('Word documents', () => {
  it('say in the interface language that they are not converted, naming no internal command', () => {
    for (const locale of ['zh', 'en'] as const) {
      const reason = translate(locale, 'docxNotConverted');
      expect(reason).toContain('.docx');
      expect(reason).not.toMatch(/import_docx|Command/);
    }
    expect(translate('zh', 'docxNotConverted')).toMatch(/[\u4e00-\u9fff]/);
  });
});
