import type { ImportReject, ImportSkip } from "../../api/contacts";
import { phone } from "../../ui/format";
import { CsvButton, EmptyRow, Pager, TableBar, TableBox, Th } from "../../ui/list/parts";
import { useTable } from "../../ui/list/table";
import {
  REJECT_CSV,
  REJECT_SORT,
  rejectSearch,
  rejectsHeading,
  rowsCount,
  SKIP_CSV,
  SKIP_SORT,
  skipSearch,
  skipsHeading,
} from "./rules";

const BY_ROW = { key: "row", dir: "asc" } as const;

/** Every row the service cannot import, with why: searchable, sortable, exportable, paged, never cut. */
export function RejectsTable({ rejects }: { rejects: ImportReject[] }) {
  const table = useTable(rejects, {
    id: "import-rejects",
    search: rejectSearch,
    sort: REJECT_SORT,
    initialSort: BY_ROW,
  });
  return (
    <section className="ct-import-section" aria-label={rejectsHeading(rejects.length)}>
      <h3 className="ct-import-heading">{rejectsHeading(rejects.length)}</h3>
      <TableBar
        table={table}
        placeholder="Search these rows"
        count={rowsCount(table.rows.length, table.total, table.query !== "")}
      >
        <CsvButton table={table} columns={REJECT_CSV} fileName="contacts-cannot-import" />
      </TableBar>
      <TableBox className="ct-import-box">
        <table className="table ct-import-table">
          <thead>
            <tr>
              <Th table={table} sortKey="row" className="num">
                Row
              </Th>
              <Th table={table} sortKey="name">
                Name
              </Th>
              <Th table={table} sortKey="number">
                Number
              </Th>
              <Th table={table} sortKey="why">
                Why
              </Th>
            </tr>
          </thead>
          <tbody>
            {table.paged.rows.map((r) => (
              <tr key={r.row}>
                <td className="num">{r.row}</td>
                <td>{r.name || "—"}</td>
                <td className="mono">{r.number ? phone(r.number) : "—"}</td>
                <td className="ct-why">{r.why}</td>
              </tr>
            ))}
            <EmptyRow table={table} cols={4} noun="rows" />
          </tbody>
        </table>
      </TableBox>
      <Pager paged={table.paged} noun="rows" />
    </section>
  );
}

/** Every row whose number already has a contact: skipped, and the contact left exactly as it was. */
export function SkipsTable({ skips }: { skips: ImportSkip[] }) {
  const table = useTable(skips, {
    id: "import-skips",
    search: skipSearch,
    sort: SKIP_SORT,
    initialSort: BY_ROW,
  });
  return (
    <section className="ct-import-section" aria-label={skipsHeading(skips.length)}>
      <div className="ct-import-heading-row">
        <h3 className="ct-import-heading">{skipsHeading(skips.length)}</h3>
        <span className="ct-import-aside">Matched on the last ten digits</span>
      </div>
      <TableBar
        table={table}
        placeholder="Search these rows"
        count={rowsCount(table.rows.length, table.total, table.query !== "")}
      >
        <CsvButton table={table} columns={SKIP_CSV} fileName="contacts-already-saved" />
      </TableBar>
      <TableBox className="ct-import-box">
        <table className="table ct-import-table">
          <thead>
            <tr>
              <Th table={table} sortKey="row" className="num">
                Row
              </Th>
              <Th table={table} sortKey="file">
                In your file
              </Th>
              <Th table={table} sortKey="existing">
                Already saved as
              </Th>
              <th>What happens</th>
            </tr>
          </thead>
          <tbody>
            {table.paged.rows.map((r) => (
              <tr key={r.row}>
                <td className="num">{r.row}</td>
                <td>
                  <span className="ct-infile">
                    <span>{r.name || "—"}</span>
                    {r.number && <span className="mono ct-muted">{phone(r.number)}</span>}
                  </span>
                </td>
                <td>{r.existing}</td>
                <td>
                  <span className="pill">Skipped, kept as is</span>
                </td>
              </tr>
            ))}
            <EmptyRow table={table} cols={4} noun="rows" />
          </tbody>
        </table>
      </TableBox>
      <Pager paged={table.paged} noun="rows" />
    </section>
  );
}
