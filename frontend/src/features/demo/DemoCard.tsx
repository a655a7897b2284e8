import { HardHat } from "lucide-react";
import { DECISION_TEXT, DecisionCard } from "../../components/DecisionCard";

export interface DemoCardProps {
  onDismiss: () => void;
}

const DEMO_EXPLANATION =
  "Assim a Vemra sugere automaticamente o início do cronômetro quando você trabalha no Revit ou SketchUp. Isso aqui é só uma demonstração.";

/** A sample of what a suggestion looks like, for a demonstration organisation. */
export function DemoCard({ onDismiss }: DemoCardProps) {
  return (
    <DecisionCard tone="primary" icon={HardHat} buttons={[{ label: "Entendi", onPress: onDismiss }]}>
      <p className={DECISION_TEXT}>{'Detectamos o projeto "Chalé Aurora".'}</p>
      <p className="mt-1 text-[11.5px] leading-snug text-muted-foreground">
        {DEMO_EXPLANATION}
      </p>
    </DecisionCard>
  );
}
