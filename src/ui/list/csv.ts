import { saveBlob } from "../files";
import { csvText, type Cell } from "./rules";

/**
 * Exports in the window, never through the service: what the person sees is what they get, and
 * nothing about the list leaves the computer on the way.
 */
export function downloadCsv(
  fileName: string,
  header: readonly Cell[],
  rows: readonly (readonly Cell[])[],
): void {
  const name = /\.csv$/i.test(fileName) ? fileName : `${fileName}.csv`;
  saveBlob(new Blob([csvText(header, rows)], { type: "text/csv;charset=utf-8" }), name);
}
