import { HardHat } from "lucide-react";
import { DECISION_TEXT, DecisionCard, type DecisionButton } from "../../components/DecisionCard";

export type SuggestionKind = "start" | "switch" | "retro";

/** What the card shows of a document suggestion. */
export interface SuggestionView {
  kind: SuggestionKind;
  project: { name: string };
}

export interface SuggestionCardProps {
  suggestion: SuggestionView;
  onAcceptStart: () => void;
  onAcceptRetro: () => void;
  onSnooze: () => void;
  onDismiss: () => void;
}

/** Offers to start, switch or back-fill the timer for the document's project. */
export function SuggestionCard({ suggestion, onAcceptStart, onAcceptRetro, onSnooze, onDismiss }: SuggestionCardProps) {
  const name = suggestion.project.name;
  const views: Record<SuggestionKind, { text: string; buttons: DecisionButton[] }> = {
    start: {
      text: `Parece que você começou a trabalhar no projeto "${name}".`,
      buttons: [
        { label: "Iniciar", onPress: onAcceptStart },
        { label: "Lembrar depois", onPress: onSnooze },
        { label: "Ignorar", onPress: onDismiss },
      ],
    },
    switch: {
      text: `Parece que você mudou pra outro projeto: "${name}".`,
      buttons: [
        { label: "Trocar", onPress: onAcceptStart },
        { label: "Lembrar depois", onPress: onSnooze },
        { label: "Ignorar", onPress: onDismiss },
      ],
    },
    retro: {
      text: `Você trabalhou em "${name}" no Revit sem apontar. Registrar esse tempo?`,
      buttons: [
        { label: "Registrar", onPress: onAcceptRetro },
        { label: "Não", onPress: onDismiss },
      ],
    },
  };
  const view = views[suggestion.kind];
  return (
    <DecisionCard tone="primary" icon={HardHat} buttons={view.buttons}>
      <p className={DECISION_TEXT}>{view.text}</p>
    </DecisionCard>
  );
}
