import { invoke } from './invoke';

// Asks a native question with its own buttons (labels may carry a GTK
// mnemonic, "保存(_S)"). Answers the index of the button pressed, or null
// when the user dismissed the question (Escape, closing it) or it could not
// be shown.
export async function askQuestion(message: string, buttons: string[]): Promise<number | null> {
  try {
    const answer = await invoke<unknown>('plugin:dialog|message', { message, buttons });
    return typeof answer === 'number' && Number.isInteger(answer) && answer >= 0 && answer < buttons.length ? answer : null;
  } catch (error) {
    console.error('Question failed:', error);
    return null;
  }
}
