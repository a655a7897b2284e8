import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";

const clientCreation = {
  name: "@supabase/supabase-js",
  importNames: ["createClient"],
  message: "Only src/backend/ creates the back-end client.",
};

const bridgeAccess = {
  selector: "MemberExpression[property.name='__TANDEM_BRIDGE__']",
  message: "Only src/platform/ reaches the shell's bridge.",
};

export default tseslint.config(
  { ignores: ["dist/", "node_modules/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "no-restricted-syntax": ["error", bridgeAccess],
      "no-restricted-imports": [
        "error",
        {
          paths: [clientCreation],
          patterns: [
            {
              group: ["**/platform/bridge", "**/platform/bridge.ts"],
              message: "Use the operations of src/platform/ instead of the bridge itself.",
            },
          ],
        },
      ],
    },
  },
  {
    // Features reach each other only through what a feature exports (its index).
    files: ["src/features/**/*.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: [clientCreation],
          patterns: [
            {
              // features sit two levels down: ../../backend, ../../platform and
              // ../../components are the shared layers, not other features
              group: ["../*/*", "!../*/index", "!../../backend", "!../../platform", "!../../components", "**/platform/bridge"],
              message: "Import another feature through its index, and the shell through src/platform/.",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["scripts/**/*.mjs"],
    languageOptions: { globals: { process: "readonly", console: "readonly" } },
  },
  {
    files: ["src/platform/**/*.ts"],
    rules: { "no-restricted-syntax": "off", "no-restricted-imports": "off" },
  },
  {
    files: ["src/backend/**/*.ts"],
    rules: { "no-restricted-imports": "off" },
  },
  {
    files: ["**/*.test.{ts,tsx}", "src/**/testing/**"],
    rules: { "no-restricted-syntax": "off", "no-restricted-imports": "off" },
  },
);
