import js from "@eslint/js";
import tseslint from "typescript-eslint";
import importPlugin from "eslint-plugin-import";
import reactHooks from "eslint-plugin-react-hooks";

// Import zones, from the top: src/app composes the features; a feature uses
// the shared folders and other features through their index only; the shared
// folders (backend, components, hooks, platform) never import a feature or the
// composition. Imports are relative, so each zone is a pattern on the path as
// written; src/testing is the tests' own support and may load the page.

const clientCreation = {
  name: "@supabase/supabase-js",
  importNames: ["createClient"],
  message: "Only src/backend/ creates the back-end client.",
};

const bridgeModule = {
  regex: "(^|/)platform/bridge(\\.ts)?$",
  message: "Use the operations of src/platform/ instead of the bridge itself.",
};

const featureOrApp = {
  regex: "^(\\.\\.?/)+(features|app)(/|$)",
  message: "A shared folder never imports a feature or the page's composition (src/app).",
};

const app = {
  regex: "^(\\.\\.?/)+app(/|$)",
  message: "Only src/app composes the page; nothing imports it.",
};

const testSupport = {
  regex: "^(\\.\\.?/)+testing(/|$)",
  message: "src/testing is for tests only.",
};

// another feature's internals, seen from a file at the top of a feature
// folder (../F/file) or one folder down (../../F/file); the index is allowed,
// and to tests also the feature's test support (F/testing/)
const featureInternals = (parents, { tests = false } = {}) => ({
  regex: `^(\\.\\./){${parents}}[^./][^/]*/(?!index(\\.tsx?)?$${tests ? "|testing/" : ""}).+`,
  message: "Import another feature through its index.",
});

// a feature's internals seen from src/app or src/testing; to the composition's
// tests also the feature's test support (F/testing/)
const featureInternalsFromAbove = ({ tests = false } = {}) => ({
  regex: `^(\\.\\.?/)+features/[^/]+/(?!index(\\.tsx?)?$${tests ? "|testing/" : ""}).+`,
  message: "Import a feature through its index.",
});

const restrictImports = ({ createsClient = false, patterns }) => [
  "error",
  { paths: createsClient ? [] : [clientCreation], patterns: [bridgeModule, ...patterns] },
];

const TESTS = ["src/**/*.test.{ts,tsx}", "src/**/testing/**"];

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
    },
  },
  {
    // No module reaches itself again through its imports (type-only imports
    // leave nothing to run in a cycle and are not followed).
    files: ["src/**/*.{js,ts,tsx}"],
    plugins: { import: importPlugin },
    settings: {
      "import/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import/resolver": { node: { extensions: [".js", ".ts", ".tsx"] } },
      // the packages are not read: a cycle of ours never passes through them
      "import/ignore": ["node_modules"],
    },
    rules: { "import/no-cycle": ["error", { ignoreExternal: true }] },
  },
  {
    // the bridge's own module, and the test doubles that stand in for it
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/platform/**", ...TESTS],
    rules: {
      "no-restricted-syntax": [
        "error",
        { selector: "MemberExpression[property.name='BRIDGE_GLOBAL']", message: "Only src/platform/ reaches the shell's bridge." },
      ],
    },
  },
  {
    files: ["src/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [featureInternalsFromAbove(), testSupport] }) },
  },
  {
    files: ["src/app/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [featureInternalsFromAbove(), testSupport] }) },
  },
  {
    files: ["src/{components,hooks,platform}/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [featureOrApp, testSupport] }) },
  },
  {
    files: ["src/backend/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ createsClient: true, patterns: [featureOrApp, testSupport] }) },
  },
  {
    files: ["src/features/*/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [app, featureInternals(1), testSupport] }) },
  },
  {
    files: ["src/features/*/*/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [app, featureInternals(2), testSupport] }) },
  },
  {
    // Tests keep their zone, and may also use the tests' own support.
    files: ["src/{backend,components,hooks,platform}/**/*.test.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [featureOrApp] }) },
  },
  {
    files: ["src/features/*/*.test.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [app, featureInternals(1, { tests: true })] }) },
  },
  {
    files: ["src/features/*/*/**/*.test.{ts,tsx}", "src/features/*/testing/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [app, featureInternals(2, { tests: true })] }) },
  },
  {
    files: ["src/app/**/*.test.{ts,tsx}", "src/app/testing/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ patterns: [featureInternalsFromAbove({ tests: true })] }) },
  },
  {
    files: ["src/testing/**/*.{ts,tsx}"],
    rules: { "no-restricted-imports": restrictImports({ createsClient: true, patterns: [app, featureInternalsFromAbove()] }) },
  },
  {
    // The script the shell adds to every page before the page's own: a plain
    // script, not a module. Its globals (the page's and the values the shell
    // fills in) are checked by its type check, shell/tsconfig.json.
    files: ["shell/**/*.js"],
    languageOptions: { sourceType: "script" },
    rules: { "no-undef": "off" },
  },
  {
    files: ["scripts/**/*.mjs"],
    languageOptions: { globals: { process: "readonly", console: "readonly" } },
  },
);
