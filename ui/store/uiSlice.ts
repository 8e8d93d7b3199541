import type { AppSliceCreator, UiSlice } from './types';

export const createUiSlice: AppSliceCreator<UiSlice> = (set) => ({
  isSidebarOpen: true,
  sidebarWidth: 256,
  searchQuery: '',
  searchResults: [],
  isSearchOpen: false,
  toggleSidebar: () => set((state) => ({ isSidebarOpen: !state.isSidebarOpen })),
  setSidebarWidth: (width) => set({ sidebarWidth: width }),
  setSearchQuery: (query) => set({ searchQuery: query }),
  setSearchResults: (results) => set({ searchResults: results }),
  setSearchOpen: (open) => set({ isSearchOpen: open }),
});
