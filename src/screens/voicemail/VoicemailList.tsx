import type { KeyboardEvent } from "react";
import type { VoicemailRow } from "../../api/voicemail";
import { longWhen, when } from "../../ui/format";
import { Avatar } from "../../ui/avatar";
import { duration, phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { CheckAll, CheckCell, EmptyRow, EmptyList, TableBox, Th } from "../../ui/list/parts";
import type { Selection } from "../../ui/list/selection";
import type { Table } from "../../ui/list/table";
import { callerLabel, isNamedMessage, mailboxLabel, secondLine } from "./rules";

function Who({ row, size }: { row: VoicemailRow; size: "sm" | "md" }) {
  return isNamedMessage(row) ? (
    <Avatar name={callerLabel(row)} size={size} />
  ) : (
    <span className="vm-glyph" aria-hidden="true">
      <Icon id="i-voicemail" size={size === "sm" ? 16 : 20} />
    </span>
  );
}

const NewDot = ({ row }: { row: VoicemailRow }) =>
  row.heard ? (
    <span className="vm-dot-space" aria-hidden="true" />
  ) : (
    <span className="vm-dot" aria-hidden="true" />
  );

export function VoicemailTable({
  table,
  sel,
  business,
  empty,
  onOpen,
}: {
  table: Table<VoicemailRow>;
  sel: Selection<string>;
  business: boolean;
  empty: string;
  onOpen: (id: string) => void;
}) {
  const cols = business ? 5 : 4;
  const onRowKey = (e: KeyboardEvent<HTMLTableRowElement>, id: string) => {
    if (e.key === "Enter" && e.target === e.currentTarget) {
      e.preventDefault();
      onOpen(id);
    }
  };
  return (
    <TableBox className="vm-table-box">
      <table className="table vm-table">
        <thead>
          <tr>
            <th className="col-check">
              <CheckAll sel={sel} keys={table.paged.rows.map((r) => r.id)} />
            </th>
            <Th table={table} sortKey="from">
              From
            </Th>
            {business && (
              <Th table={table} sortKey="mailbox" className="vm-col-mailbox">
                Mailbox
              </Th>
            )}
            <Th table={table} sortKey="length" className="num vm-col-length">
              Length
            </Th>
            <Th table={table} sortKey="when" className="num vm-col-when">
              When
            </Th>
          </tr>
        </thead>
        <tbody>
          {table.paged.rows.map((row) => {
            const caller = callerLabel(row);
            const named = isNamedMessage(row);
            const under =
              row.transcript?.trim() || (named && row.caller_number?.trim() ? phone(row.caller_number) : "");
            return (
              <tr
                key={row.id}
                className={row.heard ? "row-button" : "row-button vm-new"}
                tabIndex={0}
                aria-label={`Open the message from ${caller}${row.heard ? "" : ", new"}`}
                onClick={() => onOpen(row.id)}
                onKeyDown={(e) => onRowKey(e, row.id)}
              >
                <td className="col-check">
                  <CheckCell sel={sel} rowKey={row.id} label={`Select the message from ${caller}`} />
                </td>
                <td>
                  <span className="vm-who">
                    <NewDot row={row} />
                    <Who row={row} size="sm" />
                    <span className="vm-who-text">
                      <span className={named ? "vm-caller" : "vm-caller mono"}>{caller}</span>
                      {under && <span className="vm-under">{under}</span>}
                    </span>
                  </span>
                </td>
                {business && (
                  <td className="vm-mailbox" title={mailboxLabel(row)}>
                    {mailboxLabel(row)}
                  </td>
                )}
                <td className="num">{duration(row.duration_secs)}</td>
                <td className="num" title={longWhen(row.occurred_at)}>
                  {when(row.occurred_at)}
                </td>
              </tr>
            );
          })}
          <EmptyRow table={table} cols={cols} noun="messages">
            {empty}
          </EmptyRow>
        </tbody>
      </table>
    </TableBox>
  );
}

export function VoicemailRows({
  table,
  sel,
  business,
  openId,
  empty,
  onOpen,
}: {
  table: Table<VoicemailRow>;
  sel: Selection<string>;
  business: boolean;
  openId: string | null;
  empty: string;
  onOpen: (id: string) => void;
}) {
  return (
    <>
      <ul className="rows vm-rows">
        {table.paged.rows.map((row) => {
          const caller = callerLabel(row);
          const named = isNamedMessage(row);
          return (
            <li key={row.id} className="vm-row-item">
              {openId === null && (
                <CheckCell sel={sel} rowKey={row.id} label={`Select the message from ${caller}`} />
              )}
              <button
                type="button"
                className="row vm-row"
                aria-current={row.id === openId || undefined}
                onClick={() => onOpen(row.id)}
              >
                <NewDot row={row} />
                <Who row={row} size="md" />
                <span className="row-main">
                  <span className={named ? "row-title" : "row-title mono"}>
                    {!row.heard && <span className="sr-only">New: </span>}
                    {caller}
                  </span>
                  <span className="row-sub">{secondLine(row, business)}</span>
                </span>
                <span className="row-meta vm-row-meta">
                  <span title={longWhen(row.occurred_at)}>{when(row.occurred_at)}</span>
                  <span>{duration(row.duration_secs)}</span>
                </span>
              </button>
            </li>
          );
        })}
      </ul>
      <EmptyList table={table} noun="messages">
        {empty}
      </EmptyList>
    </>
  );
}
