import { memo, useMemo, useRef, type KeyboardEvent } from "react";
import type { CallsResponse } from "../../api/calls";
import { Avatar } from "../../ui/avatar";
import { duration, phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { fitColumns, useInnerWidth, type FitColumn } from "../../ui/list/columns";
import { EmptyRow, TableBox, Th } from "../../ui/list/parts";
import type { Table } from "../../ui/list/table";
import type { CallActions } from "./actions";
import { CallGlyph, OutcomeBadge } from "./parts";
import { RowPlayer } from "./RowPlayer";
import { languageLabel, outcomeTone, rowLongWhen, rowWhen, type CallItem } from "./rules";

type CallColumn =
  "caller" | "channel" | "when" | "duration" | "answered" | "outcome" | "sentiment" | "recording" | "tools";

/**
 * Each column's width holds its content (an outcome with a second badge puts it on a second line);
 * the caller's takes what is left. Where the table is narrower than all of them, columns give way
 * before anything is cut: first the direction (the glyph and the numbers say most of it), then the
 * mood the AI read, the row player (the open call has the full one), who answered and the length.
 * The caller, the time, the outcome and the row's tools always stay.
 */
const COLUMNS: readonly FitColumn<CallColumn>[] = [
  { key: "caller", width: 200 },
  { key: "channel", width: 150, drop: 1 },
  { key: "when", width: 100 },
  { key: "duration", width: 90, drop: 5 },
  { key: "answered", width: 168, drop: 4 },
  { key: "outcome", width: 156 },
  { key: "sentiment", width: 112, drop: 2 },
  { key: "recording", width: 144, drop: 3 },
  { key: "tools", width: 120 },
];
const WIDTH = Object.fromEntries(COLUMNS.map((c) => [c.key, c.width])) as Record<CallColumn, number>;

export function CallsTable({
  table,
  res,
  actions,
  anyPlayable,
  summaryOpen,
  writing,
  empty,
}: {
  table: Table<CallItem>;
  res: CallsResponse;
  actions: CallActions;
  anyPlayable: boolean;
  summaryOpen: string | null;
  /** The rows whose write-up request is on its way. */
  writing: ReadonlySet<string>;
  empty: string;
}) {
  const business = res.scope !== "own";
  const box = useRef<HTMLDivElement>(null);
  const width = useInnerWidth(box);
  const present = COLUMNS.filter(
    (c) => (c.key !== "sentiment" || business) && (c.key !== "recording" || anyPlayable),
  );
  // The rows are drawn again only when the set of columns changes, not at every pixel of a resize.
  const fitted = [...fitColumns(width, present)].join(" ");
  const cols = useMemo(() => new Set(fitted.split(" ") as CallColumn[]), [fitted]);

  return (
    <TableBox className="calls-table-box" ref={box}>
      <table className="table calls-table">
        <thead>
          <tr>
            <Th table={table} sortKey="caller">
              Caller
            </Th>
            {cols.has("channel") && <th style={{ width: WIDTH.channel }}>Channel</th>}
            <Th table={table} sortKey="when" width={WIDTH.when}>
              When
            </Th>
            {cols.has("duration") && (
              <Th table={table} sortKey="duration" width={WIDTH.duration}>
                Duration
              </Th>
            )}
            {cols.has("answered") && (
              <Th table={table} sortKey="answered" width={WIDTH.answered}>
                Answered by
              </Th>
            )}
            <Th table={table} sortKey="outcome" width={WIDTH.outcome}>
              Outcome
            </Th>
            {cols.has("sentiment") && <th style={{ width: WIDTH.sentiment }}>Sentiment</th>}
            {cols.has("recording") && <th style={{ width: WIDTH.recording }}>Recording</th>}
            <th style={{ width: WIDTH.tools }}>
              <span className="sr-only">Actions</span>
            </th>
          </tr>
        </thead>
        <CallsBody
          rows={table.paged.rows}
          res={res}
          actions={actions}
          cols={cols}
          summaryOpen={summaryOpen}
          writing={writing}
        />
        <tbody>
          <EmptyRow table={table} cols={cols.size} noun="calls">
            {empty}
          </EmptyRow>
        </tbody>
      </table>
    </TableBox>
  );
}

interface BodyProps {
  rows: CallItem[];
  res: CallsResponse;
  actions: CallActions;
  /** The columns that fit. */
  cols: Set<CallColumn>;
  summaryOpen: string | null;
  writing: ReadonlySet<string>;
}

// The rows re-render only when the page of rows or a row's own state changes, never for a keystroke
// in the search box, and a new sort order moves them without drawing them again.
const CallsBody = memo(function CallsBody({ rows, summaryOpen, writing, ...shared }: BodyProps) {
  return (
    <tbody>
      {rows.map((item) => (
        <CallTableRow
          key={item.row.id}
          item={item}
          summaryShown={summaryOpen === item.row.id && Boolean(item.row.summary)}
          writing={writing.has(item.row.id)}
          {...shared}
        />
      ))}
    </tbody>
  );
});

const CallTableRow = memo(function CallTableRow({
  item,
  res,
  actions,
  cols,
  summaryShown,
  writing,
}: Omit<BodyProps, "rows" | "summaryOpen" | "writing"> & {
  item: CallItem;
  summaryShown: boolean;
  writing: boolean;
}) {
  const { row, who, answered, outcome } = item;
  const c = row.classification;
  const language = languageLabel(row.language);
  const talked = c.conversation_seconds ?? 0;
  const onKey = (e: KeyboardEvent<HTMLTableRowElement>) => {
    // Enter on the row itself; a button inside the row has its own Enter.
    if (e.key === "Enter" && e.target === e.currentTarget) {
      e.preventDefault();
      actions.open(row.id);
    }
  };
  return (
    <>
      <tr
        className="row-button"
        tabIndex={0}
        aria-label={`Details of the call with ${who.name}`}
        onClick={() => actions.open(row.id)}
        onKeyDown={onKey}
      >
        <td>
          <span className="calls-who">
            {who.named ? <Avatar name={who.name} size="sm" /> : <CallGlyph look={item.look} />}
            <span className="calls-who-text">
              {who.named && (
                <span className="calls-name" title={who.name}>
                  {who.name}
                </span>
              )}
              <span className="mono calls-numbers" title={who.numbers}>
                {who.numbers}
              </span>
            </span>
          </span>
        </td>
        {cols.has("channel") && (
          <td>
            <span className={c.arrow === "internal" ? "pill pill-info" : "pill"} title={c.note ?? undefined}>
              {c.direction_label}
            </span>
          </td>
        )}
        <td title={rowLongWhen(row.started_at)}>{rowWhen(row.started_at)}</td>
        {cols.has("duration") && (
          <td className="calls-duration">
            {duration(row.duration)}
            {talked > 0 && <span className="calls-sub">talked {duration(talked)}</span>}
          </td>
        )}
        {cols.has("answered") && (
          <td className={answered?.muted ? "calls-answered calls-muted" : "calls-answered"}>
            {answered ? (
              <>
                <span className="calls-line" title={answered.who}>
                  {answered.who}
                </span>
                {answered.detail && (
                  <span className="calls-sub" title={answered.detail}>
                    {answered.detail}
                  </span>
                )}
              </>
            ) : (
              "—"
            )}
          </td>
        )}
        <td>
          <span className="calls-outcome">
            {row.flagged && (
              <span className="calls-flag" role="img" aria-label="Flagged">
                <Icon id="i-flag" size={14} />
              </span>
            )}
            <OutcomeBadge label={outcome.label} tone={outcome.tone} />
            {row.recorded && !row.playable && (
              <span className="pill" title="Recorded. Open the call for details.">
                Recorded
              </span>
            )}
          </span>
        </td>
        {cols.has("sentiment") && (
          <td>
            {row.sentiment ? (
              <span className={`calls-tone-${outcomeTone(row.sentiment.tone)}`}>{row.sentiment.label}</span>
            ) : (
              <span className="calls-muted">Not analysed</span>
            )}
          </td>
        )}
        {cols.has("recording") && (
          <td>
            {row.playable && (
              <RowPlayer load={actions.recording(row.id)} seconds={row.recording_secs} name={who.name} />
            )}
          </td>
        )}
        <td className="calls-tools">
          <RowTools item={item} res={res} actions={actions} summaryShown={summaryShown} writing={writing} />
        </td>
      </tr>
      {summaryShown && (
        <tr className="calls-summary-row">
          <td colSpan={cols.size}>
            <p className="calls-summary-head">
              <Icon id="i-spark" size={14} />
              AI summary{language ? ` · ${language}` : ""}
            </p>
            <p className="calls-summary-text">{row.summary}</p>
          </td>
        </tr>
      )}
    </>
  );
});

function RowTools({
  item,
  res,
  actions,
  summaryShown,
  writing,
}: {
  item: CallItem;
  res: CallsResponse;
  actions: CallActions;
  summaryShown: boolean;
  writing: boolean;
}) {
  const { row } = item;
  const number = row.call_back ? phone(row.call_back) : "";
  return (
    <span className="calls-tool-row" onClick={(e) => e.stopPropagation()}>
      {row.summary ? (
        <button
          type="button"
          className="btn btn-quiet btn-icon btn-sm"
          aria-expanded={summaryShown}
          aria-label={summaryShown ? "Hide the summary" : "Show the summary"}
          title={summaryShown ? "Hide the summary" : "Show the summary"}
          onClick={() => actions.toggleSummary(row.id)}
        >
          <Icon id="i-spark" size={14} />
        </button>
      ) : (
        row.recorded &&
        res.can_summarise && (
          <button
            type="button"
            className="btn btn-quiet btn-icon btn-sm"
            aria-label="Write a summary"
            title="Write a summary"
            disabled={writing}
            onClick={() => actions.writeUp(row.id)}
          >
            <Icon id="i-spark" size={14} />
          </button>
        )
      )}
      {res.can_call && row.call_back && (
        <button
          type="button"
          className="btn btn-quiet btn-icon btn-sm"
          aria-label={`Call ${number} back`}
          title={`Ring your desk phone, then dial ${number}`}
          onClick={() => actions.callBack(row.call_back!)}
        >
          <Icon id="i-phone" size={14} />
        </button>
      )}
      {actions.message && row.call_back && (
        <button
          type="button"
          className="btn btn-quiet btn-icon btn-sm"
          aria-label={`Message ${number}`}
          title={`Message ${number}`}
          onClick={() => actions.message?.(row.call_back!)}
        >
          <Icon id="i-message" size={14} />
        </button>
      )}
    </span>
  );
}
