import { memo, useMemo, type KeyboardEvent } from "react";
import type { ContactRow } from "../../api/contacts";
import { Avatar } from "../../ui/avatar";
import { phone } from "../../ui/format";
import { CheckAll, CheckCell, EmptyRow, TableBox, Th } from "../../ui/list/parts";
import type { Selection } from "../../ui/list/selection";
import type { Table } from "../../ui/list/table";
import { dateAdded } from "./rules";

export interface RowActions {
  /** A click or Enter on a row: opens it, or closes it when it is open beside the table. */
  open: (row: ContactRow) => void;
  /** Up or Down on a row while a contact sits beside the table. */
  step: (row: ContactRow, by: 1 | -1) => void;
}

type RowSel = Pick<Selection<string>, "has" | "toggle">;

/** The table from 640 px: alone, or narrowed beside an open contact from 1024 px. */
export function ContactsTable({
  table,
  emptyView,
  sel,
  openId,
  noteColumn,
  beside,
  actions,
}: {
  table: Table<ContactRow>;
  /** The view the empty row reads (a service search counts as searching a list that has rows). */
  emptyView: Parameters<typeof EmptyRow>[0]["table"];
  /** Ticks, when bulk delete is offered. */
  sel: Selection<string> | null;
  openId: string | null;
  noteColumn: boolean;
  beside: boolean;
  actions: RowActions;
}) {
  const cols = 4 + (sel ? 1 : 0) + (noteColumn ? 1 : 0);
  // Only what a row reads, and only the ticks: the selection's own `has` changes with every search
  // and sort (it also asks whether a key is still shown), which would draw every row again.
  const toggle = sel?.toggle;
  const ticked = sel ? sel.keys.join("\u0001") : null;
  const rowSel = useMemo<RowSel | null>(() => {
    if (ticked === null || !toggle) return null;
    const on = new Set(ticked ? ticked.split("\u0001") : []);
    return { has: (key) => on.has(key), toggle };
  }, [ticked, toggle]);
  return (
    <TableBox className="ct-table-box">
      <table className="table ct-table">
        <thead>
          <tr>
            {sel && (
              <th className="col-check">
                <CheckAll sel={sel} keys={table.paged.rows.map((r) => r.id)} />
              </th>
            )}
            <Th table={table} sortKey="name">
              Name
            </Th>
            <Th table={table} sortKey="company" className="ct-col-company">
              Company
            </Th>
            <th className="ct-col-number">Number</th>
            {noteColumn && <th className="ct-col-note">Note</th>}
            <Th table={table} sortKey="added" className="ct-col-added">
              Date added
            </Th>
          </tr>
        </thead>
        <ContactsBody
          rows={table.paged.rows}
          sel={rowSel}
          openId={openId}
          noteColumn={noteColumn}
          beside={beside}
          actions={actions}
        />
        <tbody>
          <EmptyRow table={emptyView} cols={cols} noun="contacts" />
        </tbody>
      </table>
    </TableBox>
  );
}

interface BodyProps {
  rows: ContactRow[];
  sel: RowSel | null;
  openId: string | null;
  noteColumn: boolean;
  beside: boolean;
  actions: RowActions;
}

// Drawn again only when the page of rows, the ticks or the open contact change; a new sort order
// moves the rows without drawing them again.
const ContactsBody = memo(function ContactsBody({ rows, openId, ...shared }: BodyProps) {
  return (
    <tbody>
      {rows.map((row) => (
        <ContactTableRow key={row.id} row={row} open={row.id === openId} {...shared} />
      ))}
    </tbody>
  );
});

const ContactTableRow = memo(function ContactTableRow({
  row,
  open,
  sel,
  noteColumn,
  beside,
  actions,
}: Omit<BodyProps, "rows" | "openId"> & { row: ContactRow; open: boolean }) {
  const onKey = (e: KeyboardEvent<HTMLTableRowElement>) => {
    // Keys on the row itself; the tick box inside has its own.
    if (e.target !== e.currentTarget) return;
    if (e.key === "Enter") {
      e.preventDefault();
      actions.open(row);
    } else if (beside && (e.key === "ArrowDown" || e.key === "ArrowUp")) {
      e.preventDefault();
      actions.step(row, e.key === "ArrowDown" ? 1 : -1);
    }
  };
  const under = row.job_title?.trim() || (noteColumn ? "" : row.note?.trim() || "");
  return (
    <tr
      className={open ? "row-button is-selected" : "row-button"}
      tabIndex={0}
      data-id={row.id}
      aria-label={`Open ${row.name}`}
      aria-current={open || undefined}
      onClick={() => actions.open(row)}
      onKeyDown={onKey}
    >
      {sel && (
        <td className="col-check">
          <CheckCell sel={sel} rowKey={row.id} label={`Select ${row.name}`} />
        </td>
      )}
      <td className="ct-name-cell">
        <span className="ct-who">
          <Avatar name={row.name} size="sm" />
          <span className="ct-who-text">
            <span className="ct-name-line">
              <span className="ct-name">{row.name}</span>
              {row.kind === "business" && <span className="pill">Business</span>}
              {row.mine === true && <span className="pill pill-info">Private</span>}
            </span>
            {under && <span className="ct-under">{under}</span>}
          </span>
        </span>
      </td>
      <td>
        <span className="ct-clip" title={row.company ?? undefined}>
          {row.company ?? ""}
        </span>
      </td>
      <td className="mono ct-number-cell">{row.e164 ? phone(row.e164) : ""}</td>
      {noteColumn && (
        <td className="ct-note-cell">
          <span className="ct-clip" title={row.note ?? undefined}>
            {row.note ?? ""}
          </span>
        </td>
      )}
      <td className="ct-added">{dateAdded(row)}</td>
    </tr>
  );
});
