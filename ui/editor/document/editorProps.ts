// What the host hands either editor: the text to show, where its changes go,
// and the scroll place to restore.
export interface EditorProps {
  content: string;
  onChange: (text: string) => void;
  scrollPosRef: { current: number };
  // The texts the document showed before `content`, oldest first, when the
  // program changed it while it was not shown: the editor starts from the
  // first and takes each later one, `content` last, as one step of its
  // history. Read once, with `content`.
  history?: readonly string[];
}
