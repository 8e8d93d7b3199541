// What the host hands either editor: the text to show, where its changes go,
// and the scroll place to restore.
export interface EditorProps {
  content: string;
  onChange: (text: string) => void;
  scrollPosRef: { current: number };
}
