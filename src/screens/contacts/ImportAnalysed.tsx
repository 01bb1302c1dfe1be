import type { ImportAnalysis, ImportField } from "../../api/contacts";
import { fieldAt, IMPORT_FIELDS, importFigures, sampleOf } from "./rules";

/** "Match your columns": what each heading becomes, with the file's first rows beside it. */
export function ColumnMatch({
  analysis,
  mapping,
  onChange,
}: {
  analysis: ImportAnalysis;
  mapping: readonly string[];
  onChange: (col: number, field: ImportField) => void;
}) {
  const columns = analysis.columns ?? [];
  return (
    <section className="ct-import-section" aria-label="Match your columns">
      <h3 className="ct-import-heading">Match your columns</h3>
      <div className="table-box ct-import-box">
        <table className="table ct-match">
          <thead>
            <tr>
              <th>Column in your file</th>
              <th>Becomes</th>
              <th>First rows</th>
            </tr>
          </thead>
          <tbody>
            {columns.map((heading, col) => (
              <tr key={col}>
                <td className="ct-heading-cell">{heading}</td>
                <td>
                  <select
                    className="input input-sm"
                    aria-label={`What ${heading} becomes`}
                    value={fieldAt(mapping, col)}
                    onChange={(e) => onChange(col, e.target.value as ImportField)}
                  >
                    {IMPORT_FIELDS.map((f) => (
                      <option key={f.value} value={f.value}>
                        {f.label}
                      </option>
                    ))}
                  </select>
                </td>
                <td className="ct-sample">{sampleOf(analysis.sample, col)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}

/** The tags to put on every contact imported, and who sees them. */
export function ImportChoices({
  known,
  chosen,
  onlyMe,
  onToggle,
  onOnlyMe,
}: {
  /** The tags that exist; none until they arrive, or when they could not be read. */
  known: string[] | null;
  chosen: readonly string[];
  onlyMe: boolean;
  onToggle: (tag: string) => void;
  onOnlyMe: (onlyMe: boolean) => void;
}) {
  return (
    <section className="ct-import-section" aria-label="Apply to every contact imported">
      <h3 className="ct-import-heading">Apply to every contact imported</h3>
      {known &&
        (known.length > 0 ? (
          <div className="ct-tag-choices">
            {known.map((t) => (
              <button
                key={t}
                type="button"
                className="pill ct-tag-toggle"
                aria-pressed={chosen.includes(t)}
                onClick={() => onToggle(t)}
              >
                {t}
              </button>
            ))}
          </div>
        ) : (
          <p className="detail-muted">No tags exist yet.</p>
        ))}
      <div className="segmented" role="radiogroup" aria-label="Who sees them">
        <button type="button" role="radio" aria-checked={!onlyMe} onClick={() => onlyMe && onOnlyMe(false)}>
          Company contacts
        </button>
        <button type="button" role="radio" aria-checked={onlyMe} onClick={() => !onlyMe && onOnlyMe(true)}>
          Only me
        </button>
      </div>
    </section>
  );
}

/** What the import would do, as the service counted it. */
export function ImportFigures({ analysis }: { analysis: ImportAnalysis }) {
  const f = importFigures(analysis);
  const figures = [
    { label: "Will be created", n: f.created, tone: "ok" },
    { label: "Already exist", n: f.skipped, tone: "neutral" },
    { label: "Cannot be read", n: f.rejected, tone: f.rejected > 0 ? "warn" : "neutral" },
  ];
  return (
    <dl className="ct-figures">
      {figures.map((x) => (
        <div key={x.label} className={`ct-figure is-${x.tone}`}>
          <dt>{x.label}</dt>
          <dd>{x.n}</dd>
        </div>
      ))}
    </dl>
  );
}
