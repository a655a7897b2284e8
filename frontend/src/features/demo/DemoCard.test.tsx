import { cleanup } from "@testing-library/react";
import { afterEach, describe } from "vitest";
import { itShowsTheDecision } from "../../components/testing/decisionCards";
import { DemoCard } from "./DemoCard";

afterEach(cleanup);

describe("DemoCard", () => {
  itShowsTheDecision(
    ["onDismiss"],
    [
      {
        card: "the demonstration",
        element: (h) => <DemoCard onDismiss={h.onDismiss} />,
        texts: [
          'Detectamos o projeto "Chalé Aurora".',
          "Assim a Vemra sugere automaticamente o início do cronômetro quando você trabalha no Revit ou SketchUp. Isso aqui é só uma demonstração.",
        ],
        buttons: [["Entendi", "onDismiss"]],
      },
    ],
  );
});
