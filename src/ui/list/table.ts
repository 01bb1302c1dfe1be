import { useCallback, useEffect, useMemo, useState } from "react";
import { readPref, rowsKey, writePref } from "../prefs";
import {
  matchesQuery,
  pageWindow,
  readPageSize,
  searchText,
  sortRows,
  toQuery,
  type Cell,
  type PageSize,
  type SortDir,
} from "./rules";

/** One page of a list. */
export interface Paged<T> {
  rows: T[];
  /** 0-based. */
  page: number;
  pages: number;
  size: PageSize;
  total: number;
  /** 1-based numbers of the first and last row shown; both 0 for an empty list. */
  from: number;
  to: number;
  setPage: (page: number) => void;
  setSize: (size: PageSize) => void;
}

export interface TableSpec<T> {
  /** Names the list; its rows per page are remembered under "kd-rows:{id}". */
  id: string;
  /** The value or values of a row the search box looks through. */
  search?: (row: T) => Cell | readonly Cell[];
  /** Column key → the value a row sorts by (a number or a timestamp sorts as a number). */
  sort?: Record<string, (row: T) => Cell>;
  initialSort?: SortState;
  pageSize?: PageSize;
}

export interface SortState {
  key: string;
  dir: SortDir;
}

export interface Table<T> {
  /** The text in the box, immediate. */
  input: string;
  /** What is searched: the input trimmed and lower-cased, 150 ms after typing stops. */
  query: string;
  setInput: (text: string) => void;
  clear: () => void;
  sort: SortState | null;
  toggleSort: (key: string) => void;
  sortable: (key: string) => boolean;
  /** Every row, searched and sorted, all pages: what an export takes. */
  rows: T[];
  paged: Paged<T>;
  /** Rows before searching. */
  total: number;
  searchable: boolean;
}

export const QUERY_DELAY_MS = 150;

/**
 * Pages `rows`, remembering the size per list. A change of `resetOn` (the query and the sort, for a
 * table) returns to the first page.
 */
export function usePaged<T>(
  rows: readonly T[],
  listId: string,
  initialSize: PageSize = 25,
  resetOn?: unknown,
): Paged<T> {
  const [size, setSizeState] = useState<PageSize>(
    () => readPageSize(readPref(rowsKey(listId), ["25", "50", "100"], "")) ?? initialSize,
  );
  const [wanted, setWanted] = useState(0);
  const [seen, setSeen] = useState(resetOn);
  if (!Object.is(seen, resetOn)) {
    // Adjusting during render, so the stale page is never drawn.
    setSeen(resetOn);
    setWanted(0);
  }

  const total = rows.length;
  const win = pageWindow(total, size, Object.is(seen, resetOn) ? wanted : 0);
  const pageRows = useMemo(() => rows.slice(win.page * size, win.page * size + size), [rows, win.page, size]);

  const { pages } = win;
  const setPage = useCallback((page: number) => setWanted(Math.min(Math.max(0, page), pages - 1)), [pages]);
  const setSize = useCallback(
    (next: PageSize) => {
      setSizeState(next);
      setWanted(0);
      writePref(rowsKey(listId), String(next));
    },
    [listId],
  );

  return { rows: pageRows, ...win, size, total, setPage, setSize };
}

/** Search, sort and paging for one list, the same way in every list of the application. */
export function useTable<T>(rows: readonly T[], spec: TableSpec<T>): Table<T> {
  const [input, setInputState] = useState("");
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<SortState | null>(spec.initialSort ?? null);

  useEffect(() => {
    const next = toQuery(input);
    if (next === query) return;
    const timer = setTimeout(() => setQuery(next), QUERY_DELAY_MS);
    return () => clearTimeout(timer);
  }, [input, query]);

  const setInput = useCallback((text: string) => setInputState(text), []);
  const clear = useCallback(() => {
    setInputState("");
    setQuery("");
  }, []);
  const toggleSort = useCallback(
    (key: string) =>
      setSort((s) => (s?.key === key ? { key, dir: s.dir === "asc" ? "desc" : "asc" } : { key, dir: "asc" })),
    [],
  );

  const { search, sort: sortRules } = spec;
  const sortable = useCallback((key: string) => Boolean(sortRules?.[key]), [sortRules]);

  const shown = useMemo(() => {
    const matching =
      query && search ? rows.filter((row) => matchesQuery(searchText(search(row)), query)) : [...rows];
    const rule = sort ? sortRules?.[sort.key] : undefined;
    return sort && rule ? sortRows(matching, rule, sort.dir) : matching;
  }, [rows, query, search, sort, sortRules]);

  const resetOn = `${query}\u0000${sort?.key ?? ""}\u0000${sort?.dir ?? ""}`;
  const paged = usePaged(shown, spec.id, spec.pageSize ?? 25, resetOn);

  return {
    input,
    query,
    setInput,
    clear,
    sort,
    toggleSort,
    sortable,
    rows: shown,
    paged,
    total: rows.length,
    searchable: Boolean(search),
  };
}
