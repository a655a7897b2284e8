import { cleanup } from "@testing-library/react";
import { afterEach, describe } from "vitest";
import { itShowsTheDecision } from "../../components/testing/decisionCards";
import { AutoPauseCard } from "./AutoPauseCard";

afterEach(cleanup);

describe("AutoPauseCard", () => {
  itShowsTheDecision(
    ["onResume", "onDismiss"],
    [
      {
        card: "an automatic pause",
        element: (h) => (
          <AutoPauseCard autoPaused={{ idleMinutes: 7, projectName: "Casa Azul" }} onResume={h.onResume} onDismiss={h.onDismiss} />
        ),
        texts: ['Sem atividade há 7 min — pausamos o apontamento em "Casa Azul".'],
        buttons: [
          ["Retomar", "onResume"],
          ["OK", "onDismiss"],
        ],
      },
    ],
  );
});
