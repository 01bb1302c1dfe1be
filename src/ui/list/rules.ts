/**
 * The list kit's rules, kept free of React so they can be tested as tables: sorting, searching,
 * paging, CSV cells and the bulk-action sentence.
 */

export type Cell = string | number | boolean | Date | null | undefined;
export type SortDir = "asc" | "desc";

export const PAGE_SIZES = [25, 50, 100] as const;
export type PageSize = (typeof PAGE_SIZES)[number];

export const isEmptyCell = (v: Cell): boolean => v == null || v === "";

// Case, accents and digit runs: "Ext 9" before "Ext 10", "émile" beside "Emile".
const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

function asNumber(v: Cell): number | null {
  if (typeof v === "number") return Number.isNaN(v) ? null : v;
  if (v instanceof Date) return Number.isNaN(v.getTime()) ? null : v.getTime();
  return null;
}

/** Empty values last; numbers and times by difference; true/false as 1 and 0; text by natural collation. */
export function compareVals(a: Cell, b: Cell): number {
  const ea = isEmptyCell(a);
  const eb = isEmptyCell(b);
  if (ea || eb) return ea === eb ? 0 : ea ? 1 : -1;
  if (typeof a === "boolean" || typeof b === "boolean") return (a ? 1 : 0) - (b ? 1 : 0);
  const na = asNumber(a);
  const nb = asNumber(b);
  if (na !== null && nb !== null) return na - nb;
  return collator.compare(String(a), String(b));
}

/**
 * Sorts stably by `value`; rows without a value stay last in both directions, in the order they came.
 */
export function sortRows<T>(rows: readonly T[], value: (row: T) => Cell, dir: SortDir): T[] {
  const sign = dir === "asc" ? 1 : -1;
  const filled: { row: T; v: Cell; i: number }[] = [];
  const empty: T[] = [];
  rows.forEach((row, i) => {
    const v = value(row);
    if (isEmptyCell(v)) empty.push(row);
    else filled.push({ row, v, i });
  });
  filled.sort((x, y) => compareVals(x.v, y.v) * sign || x.i - y.i);
  return [...filled.map((f) => f.row), ...empty];
}

// Joins a row's fields so that a word never matches across two of them.
const FIELD_GAP = "\u0001";

/** The text a search looks through: the non-empty values, apart, lower-cased. */
export function searchText(values: Cell | readonly Cell[]): string {
  const list = Array.isArray(values) ? values : [values];
  return list
    .filter((v) => !isEmptyCell(v))
    .map((v) => String(v))
    .join(FIELD_GAP)
    .toLowerCase();
}

/** What is searched: the input trimmed and lower-cased. */
export const toQuery = (input: string): string => input.trim().toLowerCase();

/** Whether every word of the query occurs somewhere in the row's search text. */
export function matchesQuery(text: string, query: string): boolean {
  const words = query.split(/\s+/).filter(Boolean);
  return words.every((w) => text.includes(w));
}

export interface PageWindow {
  page: number;
  pages: number;
  from: number;
  to: number;
}

/** The page actually shown: the wanted one clamped, so deleting rows never leaves an empty page. */
export function pageWindow(total: number, size: number, wanted: number): PageWindow {
  const pages = Math.max(1, Math.ceil(total / size));
  const page = Math.min(Math.max(0, wanted), pages - 1);
  if (total === 0) return { page, pages, from: 0, to: 0 };
  return { page, pages, from: page * size + 1, to: Math.min(total, page * size + size) };
}

/** A stored rows-per-page value, when it is one of the offered sizes. */
export function readPageSize(stored: string | null): PageSize | null {
  const n = Number(stored);
  return (PAGE_SIZES as readonly number[]).includes(n) ? (n as PageSize) : null;
}

// A spreadsheet runs a cell starting with one of these as a formula.
const FORMULA_START = /^[=+\-@\t\r]/;

/** One CSV cell: formula-guarded, and quoted when it holds a quote, a comma or a line break. */
export function csvCell(value: Cell): string {
  if (value == null) return "";
  let s = value instanceof Date ? value.toISOString() : String(value);
  if (FORMULA_START.test(s)) s = `'${s}`;
  return /[",\n\r]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

/** The whole file: a byte-order mark, then the header and the rows joined with CR LF. */
export function csvText(header: readonly Cell[], rows: readonly (readonly Cell[])[]): string {
  return "\uFEFF" + [header, ...rows].map((r) => r.map(csvCell).join(",")).join("\r\n");
}

export interface BulkResult<K = string> {
  ok: number;
  failed: number;
  okKeys: K[];
  failedKeys: K[];
  /** What each failed action threw, in order (a refusal's sentence is in here). */
  errors: unknown[];
}

/** "3 marked heard." / "2 deleted, 1 could not be." / "None deleted, 2 could not be." */
export function bulkSentence(result: { ok: number; failed: number }, verb: string): string {
  const head = result.ok > 0 ? `${result.ok} ${verb}` : `None ${verb}`;
  return result.failed > 0 ? `${head}, ${result.failed} could not be.` : `${head}.`;
}

function failedAnswer(answer: unknown): boolean {
  if (answer === false) return true;
  // An HTTP response that is not OK, or any answer that says `ok: false` of itself, with or
  // without a status: counting it as done would report a refusal as a success.
  return typeof answer === "object" && answer !== null && (answer as { ok?: unknown }).ok === false;
}

/** The sentence of the first failure that carried one, for the line after a bulk sentence. */
export function firstRefusal(result: Pick<BulkResult<unknown>, "errors">): string | null {
  for (const e of result.errors) {
    if (e instanceof Error && e.message) return e.message;
  }
  return null;
}

/**
 * Runs `action` for each key one after another, never in parallel: the service sees one change at a
 * time, and a failure part way leaves a clear account of what was done.
 */
export async function eachRow<K, A>(
  keys: readonly K[],
  action: (key: K) => Promise<A> | A,
  onDone?: (key: K, answer: A) => void,
): Promise<BulkResult<K>> {
  const result: BulkResult<K> = { ok: 0, failed: 0, okKeys: [], failedKeys: [], errors: [] };
  for (const key of keys) {
    let answer: A;
    try {
      answer = await action(key);
    } catch (e) {
      result.failed++;
      result.failedKeys.push(key);
      result.errors.push(e);
      continue;
    }
    if (failedAnswer(answer)) {
      result.failed++;
      result.failedKeys.push(key);
      continue;
    }
    result.ok++;
    result.okKeys.push(key);
    onDone?.(key, answer);
  }
  return result;
}
