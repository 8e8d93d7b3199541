import { bench, describe } from 'vitest';
import { useAppStore } from '../../ui/store/useAppStore';

// A realistic record: thirty open tabs with long paths, so a write costs
// what it costs in a busy session.
const paths = Array.from({ length: 30 }, (_, index) => `/home/me/Documents/notes/project-${index}/chapter-${index}.md`);
useAppStore.setState({ openFiles: paths, activeFile: paths[0] });

let zoom = 100;

describe('application store', () => {
  // Every change rewrites the whole persisted record.
  bench('one change written to storage', () => {
    zoom = zoom === 100 ? 110 : 100;
    useAppStore.getState().setZoom(zoom);
  });

  // What any write pays at least: serialising and storing a record this size.
  bench('reference: storing a record of the same size', () => {
    localStorage.setItem('bench:reference', localStorage.getItem('norvane:store') ?? '');
  });
});
