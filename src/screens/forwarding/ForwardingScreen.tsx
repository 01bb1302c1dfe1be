import { useCallback, useState } from "react";
import { startForwarding } from "../../api/forwarding";
import type { ScreenProps } from "../../app/screen-props";
import { Notes } from "../../ui/kit/Notes";
import { ErrorNote, NoPermission, Skeleton } from "../../ui/states";
import { useUnsavedChanges } from "../../ui/unsaved";
import { NowCard, SavedCard } from "./IdleCards";
import { PickStep, type PickState } from "./PickStep";
import { ReviewStep } from "./ReviewStep";
import { chosenDestination, END_PASSED, endPassed, NO_CHOICE, NO_END } from "./rules";
import { useForwardingArea } from "./useForwardingArea";
import "./forwarding.css";

type Step = "idle" | "pick" | "review";

/**
 * The business's emergency forwarding: in a power cut, a storm or an unexpected closure, every
 * call to its voice numbers goes to one destination, preferably one saved beforehand. Asked for is
 * not in force, and the area says which of the two it is.
 */
export default function ForwardingScreen(_props: ScreenProps) {
  const area = useForwardingArea();
  const { load, act, write, client, tenant } = area;
  const [step, setStep] = useState<Step>("idle");
  // Kept between visits to the pick step, so going back to check something loses nothing.
  const [pick, setPickState] = useState<PickState>({ choice: NO_CHOICE, end: NO_END, endNote: null });
  const setPick = useCallback((change: (p: PickState) => PickState) => setPickState(change), []);
  useUnsavedChanges(step !== "idle");

  if (load.denied) return <NoPermission what="forwarding" />;
  const answer = load.data;
  if (!answer) {
    if (load.error) return <ErrorNote message={load.error} retry={() => void load.reload()} />;
    return <Skeleton rows={5} label="Loading forwarding" />;
  }

  const toPick = () => {
    act.clear();
    load.clearNote();
    setStep("pick");
  };

  const turnOn = () => {
    const end = pick.end;
    // The review may have sat open past its end; the service would refuse it, and saying so here
    // keeps the person on the step where an end is picked.
    if (!end || endPassed(end.until, Date.now())) {
      setPick((p) => ({ ...p, end: null, endNote: END_PASSED }));
      setStep("pick");
      return;
    }
    const { to, name } = chosenDestination(pick.choice, answer.destinations);
    void write(
      () => startForwarding(client, tenant, { to, name, until: end.until }),
      "start",
      () => setStep("idle"),
    );
  };

  return (
    <div className="fwd">
      <Notes ok={act.ok} err={act.err ?? load.note} />
      {step === "idle" && (
        <>
          <NowCard answer={answer} area={area} onPick={toPick} />
          <SavedCard
            answer={answer}
            area={area}
            onUse={(d) => {
              setPick((p) => ({ ...p, choice: { typed: "", savedId: d.id } }));
              toPick();
            }}
          />
          <p className="fwd-note">While it is on, this beats business hours and everything else.</p>
        </>
      )}
      {step === "pick" && (
        <PickStep
          answer={answer}
          pick={pick}
          setPick={setPick}
          onBack={() => setStep("idle")}
          onReview={() => setStep("review")}
        />
      )}
      {step === "review" && (
        <ReviewStep
          answer={answer}
          pick={pick}
          busy={act.busy("start")}
          onBack={() => setStep("pick")}
          onConfirm={turnOn}
        />
      )}
    </div>
  );
}
