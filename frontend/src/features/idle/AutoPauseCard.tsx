import { Coffee, Play } from "lucide-react";
import { DECISION_TEXT, DecisionCard } from "../../components/DecisionCard";

/** What the card shows of an automatic pause. */
export interface AutoPauseView {
  idleMinutes: number;
  projectName: string;
}

export interface AutoPauseCardProps {
  autoPaused: AutoPauseView;
  onResume: () => void;
  onDismiss: () => void;
}

/** Reports that the timer was paused after the user went idle. */
export function AutoPauseCard({ autoPaused, onResume, onDismiss }: AutoPauseCardProps) {
  return (
    <DecisionCard
      tone="warning"
      icon={Coffee}
      buttons={[
        { label: "Retomar", onPress: onResume, icon: Play },
        { label: "OK", onPress: onDismiss },
      ]}
    >
      <p className={DECISION_TEXT}>
        {`Sem atividade há ${autoPaused.idleMinutes} min — pausamos o apontamento em "${autoPaused.projectName}".`}
      </p>
    </DecisionCard>
  );
}
