import { memo } from "react";
import { Avatar } from "../../ui/avatar";
import { duration } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { EmptyList } from "../../ui/list/parts";
import type { Table } from "../../ui/list/table";
import type { CallActions } from "./actions";
import { CallGlyph } from "./parts";
import { rowLongWhen, rowWhen, type CallItem } from "./rules";

/** The narrow list: below 640 px, and beside an open call from 1024 px. */
export function CallRows({
  table,
  openId,
  actions,
  empty,
}: {
  table: Table<CallItem>;
  openId: string | null;
  actions: CallActions;
  empty: string;
}) {
  return (
    <>
      <CallRowList rows={table.paged.rows} openId={openId} actions={actions} />
      <EmptyList table={table} noun="calls">
        {empty}
      </EmptyList>
    </>
  );
}

// As in the table: a keystroke in the search box does not draw the rows again.
const CallRowList = memo(function CallRowList({
  rows,
  openId,
  actions,
}: {
  rows: CallItem[];
  openId: string | null;
  actions: CallActions;
}) {
  return (
    <ul className="rows calls-rows">
      {rows.map((item) => (
        <CallRowItem key={item.row.id} item={item} selected={item.row.id === openId} actions={actions} />
      ))}
    </ul>
  );
});

const CallRowItem = memo(function CallRowItem({
  item,
  selected,
  actions,
}: {
  item: CallItem;
  selected: boolean;
  actions: CallActions;
}) {
  const { row, who, look, outcome } = item;
  return (
    <li>
      <button
        type="button"
        className="row calls-row"
        aria-current={selected || undefined}
        onClick={() => actions.open(row.id)}
      >
        {who.named ? <Avatar name={who.name} size="md" /> : <CallGlyph look={look} size={20} />}
        <span className="row-main">
          <span
            className={["row-title", look.tone === "err" ? "calls-tone-err" : "", who.named ? "" : "mono"]
              .filter(Boolean)
              .join(" ")}
          >
            {who.name}
          </span>
          <span className="row-sub calls-row-sub">
            {who.named && <CallGlyph look={look} size={12} />}
            {row.flagged && (
              <span className="calls-flag" role="img" aria-label="Flagged">
                <Icon id="i-flag" size={12} />
              </span>
            )}
            <span className="calls-clip">{outcome.label}</span>
            {row.recorded && <span className="calls-recorded-mark">Recorded</span>}
          </span>
          {row.summary && (
            <span className="row-sub calls-row-summary">
              <Icon id="i-spark" size={12} />
              <span className="calls-clip">{row.summary}</span>
            </span>
          )}
        </span>
        <span className="row-meta calls-row-meta">
          <span title={rowLongWhen(row.started_at)}>{rowWhen(row.started_at)}</span>
          <span>{duration(row.duration)}</span>
        </span>
      </button>
    </li>
  );
});
