// Types of the benchmark document's generator, for the interface's tests.
export declare const firstHeading: string;
export declare const lastHeading: string;
export declare const lastLine: string;
export declare function benchmarkDocument(variant?: number): string;
export declare function documentSize(text: string): string;
