// Reads pieces of a long Markdown text for the WYSIWYG editor, one message
// each. The answer goes back as JSON text, which the page takes in faster
// than a cloned tree.
import { parseMarkdownPiece, type PieceRequest } from './pieceParsing';

self.onmessage = (event: MessageEvent<{ id: number; request: PieceRequest }>) => {
  const { id, request } = event.data;
  try {
    self.postMessage(JSON.stringify({ id, result: parseMarkdownPiece(request) }));
  } catch (error) {
    self.postMessage(JSON.stringify({ id, error: String(error) }));
  }
};
