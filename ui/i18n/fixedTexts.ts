// Texts that read the same in every interface language, so they stand
// beside the text tables rather than in them.

// The image toasts' texts are the same in both interface languages; a failure
// always carries its reason.
export const imageSavedText = (fileName: string): string => `Image saved: ${fileName}`;
export const imageSaveFailedText = (reason: string): string => `Failed to save image: ${reason}`;
