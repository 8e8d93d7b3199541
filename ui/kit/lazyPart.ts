import { type ComponentType, type LazyExoticComponent, lazy } from 'react';

// A component in a module of its own, loaded the first time it renders.
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- any props, as React's own lazy takes
export function lazyPart<M extends Record<K, ComponentType<any>>, K extends keyof M>(
  load: () => Promise<M>,
  name: K,
): LazyExoticComponent<M[K]> {
  return lazy(async () => ({ default: (await load())[name] }));
}
