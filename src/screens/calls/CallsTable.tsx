import { memo, type KeyboardEvent } from "react";
import type { CallsResponse } from "../../api/calls";
import { Avatar } from "../../ui/avatar";
import { duration, phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { EmptyRow, TableBox, Th } from "../../ui/list/parts";
import type { Table } from "../../ui/list/table";
import type { CallActions } from "./actions";
import { CallGlyph, OutcomeBadge } from "./parts";
import { RowPlayer } from "./RowPlayer";
import { languageLabel, outcomeTone, rowLongWhen, rowWhen, type CallItem } from "./rules";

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
  const cols = 6 + (business ? 1 : 0) + (anyPlayable ? 1 : 0) + 1;

  return (
    <TableBox className="calls-table-box">
      <table className="table calls-table">
        <thead>
          <tr>
            <Th table={table} sortKey="caller">
              Caller
            </Th>
            <th>Channel</th>
            <Th table={table} sortKey="when">
              When
            </Th>
            <Th table={table} sortKey="duration">
              Duration
            </Th>
            <Th table={table} sortKey="answered">
              Answered by
            </Th>
            <Th table={table} sortKey="outcome">
              Outcome
            </Th>
            {business && <th>Sentiment</th>}
            {anyPlayable && <th>Recording</th>}
            <th>
              <span className="sr-only">Actions</span>
            </th>
          </tr>
        </thead>
        <CallsBody
          rows={table.paged.rows}
          res={res}
          actions={actions}
          anyPlayable={anyPlayable}
          cols={cols}
          summaryOpen={summaryOpen}
          writing={writing}
        />
        <tbody>
          <EmptyRow table={table} cols={cols} noun="calls">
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
  anyPlayable: boolean;
  cols: number;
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
  anyPlayable,
  cols,
  summaryShown,
  writing,
}: Omit<BodyProps, "rows" | "summaryOpen" | "writing"> & {
  item: CallItem;
  summaryShown: boolean;
  writing: boolean;
}) {
  const { row, who, answered, outcome } = item;
  const business = res.scope !== "own";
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
              {who.named && <span className="calls-name">{who.name}</span>}
              <span className="mono calls-numbers">{who.numbers}</span>
            </span>
          </span>
        </td>
        <td>
          <span className={c.arrow === "internal" ? "pill pill-info" : "pill"} title={c.note ?? undefined}>
            {c.direction_label}
          </span>
        </td>
        <td title={rowLongWhen(row.started_at)}>{rowWhen(row.started_at)}</td>
        <td className="calls-duration">
          {duration(row.duration)}
          {talked > 0 && <span className="calls-sub">talked {duration(talked)}</span>}
        </td>
        <td className={answered?.muted ? "calls-muted" : undefined}>
          {answered ? (
            <>
              {answered.who}
              {answered.detail && <span className="calls-sub">{answered.detail}</span>}
            </>
          ) : (
            "—"
          )}
        </td>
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
        {business && (
          <td>
            {row.sentiment ? (
              <span className={`calls-tone-${outcomeTone(row.sentiment.tone)}`}>{row.sentiment.label}</span>
            ) : (
              <span className="calls-muted">Not analysed</span>
            )}
          </td>
        )}
        {anyPlayable && (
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
          <td colSpan={cols}>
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
