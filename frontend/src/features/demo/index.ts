export { DEMO_HINT_SHOWN_KEY, DEMO_HINT_STORE_FILE, loadDemoHintStore } from "./demoHintStore";
export { DEMO_HINT_DELAY_MS, useDemoHint, type DemoHint } from "./useDemoHint";
export { DemoCard, type DemoCardProps } from "./DemoCard";
