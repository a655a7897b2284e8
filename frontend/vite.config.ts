import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { playwright } from "@vitest/browser-playwright";

// The layout tests run in the system's Chromium (Debian's package), never a
// browser build of the test tools' own; these flags keep it off the network.
const CHROMIUM = "/usr/bin/chromium";
const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export default defineConfig({
  plugins: [react(), tailwindcss()],
  build: {
    // One style sheet; the page's script module, and one for each view that
    // it loads when the view is first shown. Nothing inlined, no preload
    // links: every file is served from inside the program.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    rollupOptions: {
      // The features and shared folders run nothing when loaded, so a module
      // that only a view uses stays with that view even when the page's
      // script imports another name of the same feature's index.
      treeshake: { moduleSideEffects: (id: string) => !/\/src\/(features|components|hooks)\//.test(id) },
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/index-[hash][extname]",
      },
    },
  },
  test: {
    // Time-outs only catch a test that hangs: the first test of a file pays for
    // its imports, seconds on a small loaded machine.
    testTimeout: 20_000,
    hookTimeout: 30_000,
    // the backend tests load the page many times, each load with a client of its own
    onConsoleLog: (log: string) => !log.includes("Multiple GoTrueClient instances"),
    // A test makes "session.dat" fail to open on purpose; the back-end client
    // then rejects a promise of its own that nobody awaits.
    onUnhandledError: (error) => !String(error.message ?? error).includes("cannot open session.dat"),
    projects: [
      {
        extends: true,
        test: {
          name: "unit",
          environment: "jsdom",
          include: ["src/**/*.test.{ts,tsx}"],
          exclude: ["src/**/*.backend.test.{ts,tsx}", "src/**/*.layout.test.{ts,tsx}"],
        },
      },
      {
        // Sizes, colours and order as a real browser engine lays them out, in
        // a viewport the size of the panel window.
        extends: true,
        // bundled before the run, so that no dependency found later reloads the page mid-run
        optimizeDeps: {
          include: ["react", "react-dom/client", "react/jsx-dev-runtime", "lucide-react", "@testing-library/react", "@supabase/supabase-js"],
        },
        test: {
          name: "layout",
          include: ["src/**/*.layout.test.{ts,tsx}"],
          // after the other suites, so that the browser does not slow the back-end tests down
          sequence: { groupOrder: 1 },
          browser: {
            enabled: true,
            headless: true,
            provider: playwright({ launchOptions: { executablePath: CHROMIUM, args: CHROMIUM_FLAGS } }),
            instances: [{ browser: "chromium" }],
            viewport: { width: 360, height: 540 },
            screenshotFailures: false,
          },
        },
      },
      {
        // Against the local back end of devserver/, started once per run.
        extends: true,
        test: {
          name: "backend",
          environment: "jsdom",
          include: ["src/**/*.backend.test.{ts,tsx}"],
          globalSetup: ["src/testing/localBackend.globalSetup.ts"],
          setupFiles: ["src/testing/localBackend.setup.ts"],
          testTimeout: 30_000,
          hookTimeout: 60_000,
        },
      },
    ],
  },
});
