import { act } from '@testing-library/react';

// The page paints a frame: its frame callbacks run, then the tasks they queued.
export const paintFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
