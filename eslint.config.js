import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

export default tseslint.config(
  { ignores: ["dist", "dist-*", "build", "host", "node_modules", "test-results", "playwright-report"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["**/*.{js,mjs,cjs}"],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    // The API client is the one door to the service: nothing else may call fetch.
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/api/client.ts", "src/**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-globals": ["error", { name: "fetch", message: "Go through DeskClient in src/api." }],
    },
  },
  // The layers, one way down: screens → app → ui → api → platform. A screen never reaches into
  // another screen; a helper two screens need moves down into ui/ or app/.
  ...layer(
    "src/platform/**",
    "^(\\.\\./)+(api|app|ui|screens)/",
    "platform/ is the floor: it imports no other layer.",
  ),
  ...layer("src/api/**", "^(\\.\\./)+(app|ui|screens)/", "api/ may import only platform/."),
  ...layer("src/ui/**", "^(\\.\\./)+(app|screens)/", "ui/ may import only api/ and platform/."),
  ...layer(
    "src/app/**",
    "^(\\.\\./)+screens/",
    "app/ opens screens only through the lazy table in app/screens.ts.",
  ),
  ...layer(
    "src/screens/*/*.{ts,tsx}",
    "^\\.\\./[^.]",
    "A screen never imports another screen: move the helper into ui/ or app/.",
  ),
  ...layer(
    "src/screens/*/*/*.{ts,tsx}",
    "^\\.\\./\\.\\./[^.]",
    "A screen never imports another screen: move the helper into ui/ or app/.",
  ),
);

function layer(files, regex, message) {
  return [
    { files: [files], rules: { "no-restricted-imports": ["error", { patterns: [{ regex, message }] }] } },
  ];
}
