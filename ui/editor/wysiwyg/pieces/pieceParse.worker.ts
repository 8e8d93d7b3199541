// Reads pieces of a long Markdown text into the WYSIWYG editor's nodes, one
// message each. The answer goes back as JSON text, which the page takes in
// faster than a cloned tree.
import { headlessReading } from '../milkdownReading';
import { parseMarkdownPiece, type PieceRequest } from './pieceParsing';

self.onmessage = async (event: MessageEvent<{ id: number; request: PieceRequest }>) => {
  const { id, request } = event.data;
  try {
    const reading = await headlessReading();
    self.postMessage(JSON.stringify({ id, result: parseMarkdownPiece(request, reading) }));
  } catch (error) {
    self.postMessage(JSON.stringify({ id, error: String(error) }));
  }
};
