// Browser-storage keys owned by the store and its one-time migration.
export const storeKey = 'norvane:store';
export const migratedMarkerKey = 'norvane:store:migrated';
