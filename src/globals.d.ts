// Build settings, fixed when the UI is built (vite.config.ts).
declare const __PORTAL_ORIGIN__: string;
declare const __DISTRIBUTION__: "direct" | "store";
declare const __DEV_BUILD__: boolean;
