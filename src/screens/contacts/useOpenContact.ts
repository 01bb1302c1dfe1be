import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { ContactRow } from "../../api/contacts";
import type { Table } from "../../ui/list/table";
import { listLayout, type ListLayout } from "../../ui/split";
import type { RowActions } from "./ContactsTable";

export interface OpenContact {
  /** The open contact as the list now has it, else as it was opened. */
  open: ContactRow | null;
  layout: ListLayout;
  beside: boolean;
  rowActions: RowActions;
  close: () => void;
  /** Closes the open contact when it is one of `ids`. */
  closeIfAmong: (ids: readonly string[]) => void;
}

/**
 * Which contact is open, and how it sits at this width: beside the table from 1024 px, in place of
 * the list below that. Beside the table, a click on the open row closes it and Up and Down move it.
 */
export function useOpenContact(
  rows: readonly ContactRow[],
  table: Table<ContactRow>,
  width: number,
): OpenContact {
  const [openRow, setOpenRow] = useState<ContactRow | null>(null);
  const open = openRow ? (rows.find((r) => r.id === openRow.id) ?? openRow) : null;
  const layout = listLayout(width, open !== null);
  const beside = layout === "beside";

  // The row handlers read the latest table through this, so the rows never draw again for them.
  const now = useRef({ table, beside });
  useEffect(() => {
    now.current = { table, beside };
  });
  const focusNext = useRef<string | null>(null);
  useEffect(() => {
    const id = focusNext.current;
    if (!id) return;
    focusNext.current = null;
    Array.from(document.querySelectorAll<HTMLElement>("tr[data-id]"))
      .find((tr) => tr.dataset.id === id)
      ?.focus();
  });

  const rowActions = useMemo<RowActions>(
    () => ({
      open: (row) => setOpenRow((cur) => (cur?.id === row.id && now.current.beside ? null : row)),
      step: (row, by) => {
        const t = now.current.table;
        const i = t.rows.findIndex((r) => r.id === row.id) + by;
        const next = t.rows[i];
        if (i < 0 || !next) return;
        const page = Math.floor(i / t.paged.size);
        if (page !== t.paged.page) t.paged.setPage(page);
        focusNext.current = next.id;
        setOpenRow(next);
      },
    }),
    [],
  );
  const close = useCallback(() => setOpenRow(null), []);
  const closeIfAmong = useCallback(
    (ids: readonly string[]) => setOpenRow((cur) => (cur && ids.includes(cur.id) ? null : cur)),
    [],
  );

  return { open, layout, beside, rowActions, close, closeIfAmong };
}
