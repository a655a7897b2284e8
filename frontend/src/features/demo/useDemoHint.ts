import { useCallback, useEffect, useRef, useState } from "react";
import { notifyIfPermitted, showPanel } from "../../platform";
import { DEMO_HINT_SHOWN_KEY, loadDemoHintStore } from "./demoHintStore";
import { isDemoOrganization } from "./demoMode";

/** The wait between the back end's confirmation of the demo mode and the card. */
export const DEMO_HINT_DELAY_MS = 5_000;

export interface DemoHint {
  visible: boolean;
  dismiss(): void;
}

const delay = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function hintDue(orgId: string): Promise<boolean> {
  const store = await loadDemoHintStore();
  // any stored value but false, null, 0 or "" means the user has seen it
  if (await store.get(DEMO_HINT_SHOWN_KEY)) return false;
  return isDemoOrganization(orgId);
}

/**
 * The demonstration card for an organisation in demo mode: checked once per
 * mount, shown five seconds after the back end confirmed the demo mode, until
 * the user dismisses it for good.
 */
export function useDemoHint(orgId: string | null | undefined): DemoHint {
  const [visible, setVisible] = useState(false);
  const checked = useRef(false);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (!orgId || checked.current) return;
    checked.current = true;
    void (async () => {
      if (!(await hintDue(orgId).catch(() => false))) return;
      await delay(DEMO_HINT_DELAY_MS);
      if (!mounted.current) return;
      setVisible(true);
      showPanel().catch(() => undefined);
      void notifyIfPermitted("Detectamos o projeto Chalé Aurora", "Assim a Vemra sugere automaticamente o início do cronômetro.");
    })();
  }, [orgId]);

  const dismiss = useCallback(() => {
    setVisible(false);
    void (async () => {
      const store = await loadDemoHintStore();
      await store.set(DEMO_HINT_SHOWN_KEY, true);
      await store.save();
    })().catch(() => undefined);
  }, []);

  return { visible, dismiss };
}
