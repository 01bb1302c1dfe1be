import type { CallRange, CallShow, CallsResponse } from "../../api/calls";
import { filtersFor, RANGES } from "./rules";

/** Which calls (with the service's counts) and from when. */
export function CallsFilters({
  res,
  show,
  range,
  onShow,
  onRange,
}: {
  res: CallsResponse;
  show: CallShow;
  range: CallRange;
  onShow: (show: CallShow) => void;
  onRange: (range: CallRange) => void;
}) {
  const filters = filtersFor(res.scope, res.can_flag);
  return (
    <>
      {filters.length > 0 && (
        <div className="segmented calls-filters" role="radiogroup" aria-label="Which calls">
          {filters.map((f) => {
            const count = res.totals?.[f.key];
            return (
              <button
                key={f.key}
                type="button"
                role="radio"
                aria-checked={show === f.key}
                onClick={() => onShow(f.key)}
              >
                {f.label}
                {count !== undefined && count !== null && count !== "" && (
                  <span className="calls-filter-count">{count}</span>
                )}
              </button>
            );
          })}
        </div>
      )}
      <select
        className="input input-sm calls-range"
        aria-label="When"
        value={range}
        onChange={(e) => onRange(e.target.value as CallRange)}
      >
        {RANGES.map((r) => (
          <option key={r.key} value={r.key}>
            {r.label}
          </option>
        ))}
      </select>
    </>
  );
}
