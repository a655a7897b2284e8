import { cleanup } from "@testing-library/react";
import { afterEach, describe } from "vitest";
import { itShowsTheDecision, type CardHandlers } from "../../components/testing/decisionCards";
import { SuggestionCard, type SuggestionKind } from "./SuggestionCard";

afterEach(cleanup);

const HANDLERS = ["onAcceptStart", "onAcceptRetro", "onSnooze", "onDismiss"] as const;

const suggestion = (kind: SuggestionKind) => (h: CardHandlers<(typeof HANDLERS)[number]>) => (
  <SuggestionCard
    suggestion={{ kind, project: { name: "Casa Azul" } }}
    onAcceptStart={h.onAcceptStart}
    onAcceptRetro={h.onAcceptRetro}
    onSnooze={h.onSnooze}
    onDismiss={h.onDismiss}
  />
);

describe("SuggestionCard", () => {
  itShowsTheDecision(HANDLERS, [
    {
      card: "a start suggestion",
      element: suggestion("start"),
      texts: ['Parece que você começou a trabalhar no projeto "Casa Azul".'],
      buttons: [
        ["Iniciar", "onAcceptStart"],
        ["Lembrar depois", "onSnooze"],
        ["Ignorar", "onDismiss"],
      ],
    },
    {
      card: "a switch suggestion",
      element: suggestion("switch"),
      texts: ['Parece que você mudou pra outro projeto: "Casa Azul".'],
      buttons: [
        ["Trocar", "onAcceptStart"],
        ["Lembrar depois", "onSnooze"],
        ["Ignorar", "onDismiss"],
      ],
    },
    {
      card: "a retro suggestion",
      element: suggestion("retro"),
      texts: ['Você trabalhou em "Casa Azul" no Revit sem apontar. Registrar esse tempo?'],
      buttons: [
        ["Registrar", "onAcceptRetro"],
        ["Não", "onDismiss"],
      ],
    },
  ]);
});
