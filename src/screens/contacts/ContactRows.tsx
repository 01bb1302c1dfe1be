import { memo } from "react";
import type { ContactRow } from "../../api/contacts";
import { Avatar } from "../../ui/avatar";
import { phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { EmptyList } from "../../ui/list/parts";
import type { Table } from "../../ui/list/table";
import type { RowActions } from "./ContactsTable";

/** The list below 640 px: a row per contact, which opens it in place of the list. */
export function ContactRows({
  table,
  emptyView,
  actions,
}: {
  table: Table<ContactRow>;
  emptyView: Parameters<typeof EmptyList>[0]["table"];
  actions: RowActions;
}) {
  return (
    <>
      <ContactRowList rows={table.paged.rows} actions={actions} />
      <EmptyList table={emptyView} noun="contacts" />
    </>
  );
}

const ContactRowList = memo(function ContactRowList({
  rows,
  actions,
}: {
  rows: ContactRow[];
  actions: RowActions;
}) {
  if (rows.length === 0) return null;
  return (
    <ul className="rows ct-rows">
      {rows.map((row) => (
        <ContactRowItem key={row.id} row={row} actions={actions} />
      ))}
    </ul>
  );
});

const ContactRowItem = memo(function ContactRowItem({
  row,
  actions,
}: {
  row: ContactRow;
  actions: RowActions;
}) {
  const number = row.e164 ? phone(row.e164) : "";
  const company = row.company?.trim() ?? "";
  const sub = [number, company].filter(Boolean).join(" · ");
  return (
    <li>
      <button type="button" className="row ct-row" onClick={() => actions.open(row)}>
        <Avatar name={row.name} size="md" />
        <span className="row-main">
          <span className="row-title">{row.name}</span>
          {sub && <span className="row-sub">{sub}</span>}
        </span>
        <Icon id="i-chevron" size={16} className="ct-chevron" />
      </button>
    </li>
  );
});
