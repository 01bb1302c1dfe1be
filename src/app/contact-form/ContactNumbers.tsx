import type { ContactDraft } from "./rules";
import { labelChoices } from "./rules";
import { Icon } from "../../ui/icons";

/** The numbers: the first is the preferred one, each later one has its label and can go. */
export function ContactNumbers({
  numbers,
  locked,
  onChange,
  onNumbers,
}: {
  numbers: ContactDraft["numbers"];
  locked: boolean;
  onChange: (i: number, part: "label" | "value", value: string) => void;
  onNumbers: (numbers: ContactDraft["numbers"]) => void;
}) {
  return (
    <fieldset className="cf-numbers cf-wide">
      <legend className="field-label">Phone numbers</legend>
      {numbers.map((n, i) => (
        <div className="cf-number" key={i}>
          {i === 0 ? (
            <span className="cf-preferred">
              <span className="pill pill-accent">Preferred</span>
              <span className="field-help">Calls and messages go here unless you pick another</span>
            </span>
          ) : (
            <select
              className="input"
              aria-label={`Label of number ${i + 1}`}
              value={n.label}
              disabled={locked}
              onChange={(e) => onChange(i, "label", e.target.value)}
            >
              {labelChoices(n.label).map((l) => (
                <option key={l} value={l}>
                  {l}
                </option>
              ))}
            </select>
          )}
          <input
            className="input"
            type="tel"
            aria-label={i === 0 ? "Preferred number" : `Number ${i + 1}`}
            placeholder="(239) 555-0142"
            value={n.value}
            disabled={locked}
            onChange={(e) => onChange(i, "value", e.target.value)}
          />
          {i > 0 && (
            <button
              type="button"
              className="btn btn-quiet btn-sm"
              disabled={locked}
              onClick={() => onNumbers(numbers.filter((_, j) => j !== i))}
            >
              Remove
            </button>
          )}
        </div>
      ))}
      <button
        type="button"
        className="btn btn-quiet btn-sm"
        disabled={locked}
        onClick={() => onNumbers([...numbers, { label: "Other", value: "" }])}
      >
        <Icon id="i-plus" size={14} />
        Add number
      </button>
    </fieldset>
  );
}
