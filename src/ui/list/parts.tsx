import { useEffect, useRef, type ReactNode, type Ref } from "react";
import { Icon } from "../icons";
import { downloadCsv } from "./csv";
import { PAGE_SIZES, type Cell, type PageSize } from "./rules";
import type { RowKey, Selection } from "./selection";
import type { Paged, Table } from "./table";

/** The parts of a `Table` the bars and empty rows read; any list's table fits. */
type TableView = Pick<
  Table<unknown>,
  | "input"
  | "query"
  | "setInput"
  | "clear"
  | "rows"
  | "total"
  | "searchable"
  | "sort"
  | "toggleSort"
  | "sortable"
>;

export function SearchField({ table, placeholder = "Search" }: { table: TableView; placeholder?: string }) {
  return (
    <div className="search-field">
      <Icon id="i-search" size={14} className="search-glyph" />
      <input
        type="search"
        className="input"
        placeholder={placeholder}
        aria-label={placeholder}
        value={table.input}
        onChange={(e) => table.setInput(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape" && table.input) {
            // Clearing is what Escape means here; a dialog around the list must not close too.
            e.preventDefault();
            e.stopPropagation();
            table.clear();
          }
        }}
      />
      {table.input && (
        <button type="button" className="search-clear" aria-label="Clear search" onClick={table.clear}>
          <Icon id="i-close" size={12} />
        </button>
      )}
    </div>
  );
}

/** The bar above a list: search, the page's own controls, and the count at the right. */
export function TableBar({
  table,
  placeholder,
  children,
  count,
  noun = "rows",
  cap,
}: {
  table: TableView;
  placeholder?: string;
  children?: ReactNode;
  /** Replaces the count; `false` hides it. */
  count?: ReactNode | false;
  noun?: string;
  /** The server's limit, as the pager takes it: a total that reached it reads "200+". */
  cap?: number;
}) {
  const total = `${table.total}${cap !== undefined && table.total >= cap ? "+" : ""}`;
  const shown = count ?? (table.query ? `${table.rows.length} of ${total} ${noun}` : `${total} ${noun}`);
  return (
    <div className="table-bar">
      {table.searchable && <SearchField table={table} placeholder={placeholder} />}
      {children && <div className="table-bar-controls">{children}</div>}
      {shown !== false && <span className="table-bar-count">{shown}</span>}
    </div>
  );
}

/** A column header that sorts when its key has a sort rule. */
export function Th({
  table,
  sortKey,
  children,
  className,
  width,
}: {
  table: TableView;
  /** The key of the list's sort rules this column sorts by. */
  sortKey: string;
  children: ReactNode;
  className?: string;
  /** The column's width in a fixed-layout table, padding included. */
  width?: number;
}) {
  const style = width === undefined ? undefined : { width };
  if (!table.sortable(sortKey))
    return (
      <th className={className} style={style}>
        {children}
      </th>
    );
  const dir = table.sort?.key === sortKey ? table.sort.dir : null;
  return (
    <th
      className={className}
      style={style}
      aria-sort={dir === "asc" ? "ascending" : dir === "desc" ? "descending" : "none"}
    >
      <button type="button" className="th-sort" onClick={() => table.toggleSort(sortKey)}>
        {children}
        <Icon id="i-chevron" size={12} className={`th-chevron${dir ? ` th-${dir}` : ""}`} />
      </button>
    </th>
  );
}

/** The scroll box in which the header stays put and the rows scroll beneath it. */
export function TableBox({
  children,
  className,
  ref,
}: {
  children: ReactNode;
  className?: string;
  /** For a table that measures its box to choose its columns (`useInnerWidth`). */
  ref?: Ref<HTMLDivElement>;
}) {
  return (
    <div ref={ref} className={className ? `table-box ${className}` : "table-box"}>
      {children}
    </div>
  );
}

function EmptyContent({ table, noun, children }: { table: TableView; noun: string; children?: ReactNode }) {
  if (table.query && table.total > 0) {
    const text = table.input.trim() || table.query;
    return (
      <div className="empty-line">
        <Icon id="i-search" size={16} />
        <span>
          No {noun} match “{text}”
        </span>
        <button type="button" className="btn btn-quiet btn-sm" onClick={table.clear}>
          Clear search
        </button>
      </div>
    );
  }
  return <div className="empty-line">{children ?? `No ${noun} yet`}</div>;
}

/** The one row of a table with no rows: a search that found nothing, or the page's own sentence. */
export function EmptyRow({
  table,
  cols,
  noun = "rows",
  children,
}: {
  table: TableView;
  cols: number;
  noun?: string;
  children?: ReactNode;
}) {
  if (table.rows.length > 0) return null;
  return (
    <tr className="empty-row">
      <td colSpan={cols}>
        <EmptyContent table={table} noun={noun}>
          {children}
        </EmptyContent>
      </td>
    </tr>
  );
}

/** The same for a list of rows that is not a table (the row list of the narrow tiers). */
export function EmptyList({
  table,
  noun = "rows",
  children,
}: {
  table: TableView;
  noun?: string;
  children?: ReactNode;
}) {
  if (table.rows.length > 0) return null;
  return (
    <div className="empty-row m-empty">
      <EmptyContent table={table} noun={noun}>
        {children}
      </EmptyContent>
    </div>
  );
}

/** The footer of every list, always shown. */
export function Pager<T>({
  paged,
  noun = "rows",
  cap,
  note,
}: {
  paged: Paged<T>;
  noun?: string;
  /** The server's limit: a total that reached it is shown with "+". */
  cap?: number;
  note?: ReactNode;
}) {
  const capped = cap !== undefined && paged.total >= cap;
  const where =
    paged.total === 0
      ? `0 ${noun}`
      : `${paged.from}–${paged.to} of ${paged.total}${capped ? "+" : ""} ${noun}`;
  const shownNote =
    note ?? (capped ? `Showing the latest ${cap}. Narrow the filters to see older ones.` : null);
  return (
    <nav className="pager" aria-label="Pages">
      <span className="pager-count">{where}</span>
      {shownNote && (
        <span className="pager-note" title={typeof shownNote === "string" ? shownNote : undefined}>
          {shownNote}
        </span>
      )}
      <span className="pager-fill" />
      <label className="pager-size">
        <span>Rows</span>
        <select
          className="input input-sm"
          aria-label="Rows per page"
          value={paged.size}
          onChange={(e) => paged.setSize(Number(e.target.value) as PageSize)}
        >
          {PAGE_SIZES.map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </select>
      </label>
      <span className="pager-page">
        {paged.page + 1} / {paged.pages}
      </span>
      <button
        type="button"
        className="btn btn-quiet btn-icon btn-sm"
        aria-label="Previous page"
        title="Previous page"
        disabled={paged.page <= 0}
        onClick={() => paged.setPage(paged.page - 1)}
      >
        <Icon id="i-chevron" size={14} className="turn-left" />
      </button>
      <button
        type="button"
        className="btn btn-quiet btn-icon btn-sm"
        aria-label="Next page"
        title="Next page"
        disabled={paged.page >= paged.pages - 1}
        onClick={() => paged.setPage(paged.page + 1)}
      >
        <Icon id="i-chevron" size={14} />
      </button>
    </nav>
  );
}

export interface CsvColumn<T> {
  label: string;
  value: (row: T) => Cell;
}

/** Exports every row the list holds now (searched, sorted, all pages) as a CSV file. */
export function CsvButton<T>({
  table,
  columns,
  fileName,
  label = "Export",
}: {
  table: Pick<Table<T>, "rows">;
  columns: readonly CsvColumn<T>[];
  fileName: string;
  label?: string;
}) {
  const n = table.rows.length;
  return (
    <button
      type="button"
      className="btn btn-quiet btn-sm"
      disabled={n === 0}
      title={`Download the ${n} rows shown as a CSV`}
      onClick={() =>
        downloadCsv(
          fileName,
          columns.map((c) => c.label),
          table.rows.map((row) => columns.map((c) => c.value(row))),
        )
      }
    >
      <Icon id="i-download" size={14} />
      {label}
    </button>
  );
}

/** Ticks or unticks this page's rows; a dash when only some are ticked. */
export function CheckAll<K extends RowKey>({
  sel,
  keys,
  label = "Select all on this page",
}: {
  sel: Selection<K>;
  keys: readonly K[];
  label?: string;
}) {
  const ref = useRef<HTMLInputElement>(null);
  const ticked = keys.filter((k) => sel.has(k)).length;
  const all = keys.length > 0 && ticked === keys.length;
  const some = ticked > 0 && !all;
  useEffect(() => {
    if (ref.current) ref.current.indeterminate = some;
  }, [some]);
  return (
    <input
      ref={ref}
      type="checkbox"
      className="check"
      aria-label={label}
      checked={all}
      aria-checked={some ? "mixed" : all}
      disabled={keys.length === 0}
      onChange={() => sel.set(keys, !all)}
    />
  );
}

/**
 * A row's tick box; pressing it never opens the row. It needs only `has` and `toggle`, so a memoised
 * row can be handed those two (stable between keystrokes) instead of the whole selection.
 */
export function CheckCell<K extends RowKey>({
  sel,
  rowKey,
  label,
}: {
  sel: Pick<Selection<K>, "has" | "toggle">;
  rowKey: K;
  label: string;
}) {
  return (
    <span className="check-cell" onClick={(e) => e.stopPropagation()} onKeyDown={(e) => e.stopPropagation()}>
      <input
        type="checkbox"
        className="check"
        aria-label={label}
        checked={sel.has(rowKey)}
        onChange={() => sel.toggle(rowKey)}
      />
    </span>
  );
}

/** Shown while anything is ticked: how many, the actions, and "Clear". */
export function BulkBar<K extends RowKey>({
  sel,
  actions,
  children,
  noun = "selected",
}: {
  sel: Selection<K>;
  actions?: ReactNode;
  /** More actions, after `actions`. */
  children?: ReactNode;
  /** The words after the number; a function for a noun that changes with it ("1 fax selected"). */
  noun?: string | ((n: number) => string);
}) {
  if (sel.size === 0) return null;
  return (
    <div className="bulk-bar" role="toolbar" aria-label="Actions for the selected rows">
      <span className="bulk-count">
        {sel.size} {typeof noun === "function" ? noun(sel.size) : noun}
      </span>
      <div className="bulk-actions">
        {actions}
        {children}
      </div>
      <button type="button" className="btn btn-quiet btn-sm" onClick={sel.clear}>
        Clear
      </button>
    </div>
  );
}
