import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { useState } from "react";
import { resetUnsavedPrefs } from "../prefs";
import { CheckAll, CheckCell, BulkBar, EmptyRow, EmptyList, Pager, SearchField, TableBar, Th } from "./parts";
import { useSelection } from "./selection";
import { QUERY_DELAY_MS, usePaged, useTable, type TableSpec } from "./table";

interface Person {
  id: string;
  name: string;
  ext: string | null;
}

const people = (n: number): Person[] =>
  Array.from({ length: n }, (_, i) => ({ id: `p${i}`, name: `Person ${i}`, ext: String(100 + i) }));

const spec: TableSpec<Person> = {
  id: "desk-people",
  search: (p) => [p.name, p.ext],
  sort: { name: (p) => p.name, ext: (p) => p.ext },
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
  resetUnsavedPrefs();
});

describe("usePaged", () => {
  it("reads a stored size when the list opens, and ignores one that is not offered", () => {
    localStorage.setItem("kd-rows:faxes", "50");
    expect(renderHook(() => usePaged(people(120), "faxes")).result.current.size).toBe(50);
    localStorage.setItem("kd-rows:faxes", "40");
    expect(renderHook(() => usePaged(people(120), "faxes")).result.current.size).toBe(25);
  });

  it("clamps pages, stores the size and returns to the first page", () => {
    const { result } = renderHook(() => usePaged(people(120), "faxes"));
    act(() => result.current.setPage(99));
    expect(result.current).toMatchObject({ page: 4, pages: 5, from: 101, to: 120 });
    act(() => result.current.setPage(-1));
    expect(result.current.page).toBe(0);
    act(() => result.current.setPage(2));
    act(() => result.current.setSize(100));
    expect(result.current).toMatchObject({ page: 0, pages: 2, size: 100, from: 1, to: 100 });
    expect(localStorage.getItem("kd-rows:faxes")).toBe("100");
  });

  it("shows page 1 of 1 after a deletion empties page 2", () => {
    const { result, rerender } = renderHook(({ rows }) => usePaged(rows, "contacts"), {
      initialProps: { rows: people(26) },
    });
    act(() => result.current.setPage(1));
    expect(result.current.rows.map((r) => r.id)).toEqual(["p25"]);
    rerender({ rows: people(25) });
    expect(result.current).toMatchObject({ page: 0, pages: 1, from: 1, to: 25 });
    expect(result.current.rows).toHaveLength(25);
  });

  it("still changes size when the storage refuses", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const { result } = renderHook(() => usePaged(people(60), "contacts"));
    act(() => result.current.setSize(50));
    expect(result.current.size).toBe(50);
    vi.restoreAllMocks();
  });
});

describe("useTable", () => {
  it("searches 150 ms after typing stops, trimmed and lower-cased, and clear empties both at once", () => {
    const { result } = renderHook(() => useTable(people(30), spec));
    act(() => result.current.setInput("  PERSON 1 "));
    expect(result.current.input).toBe("  PERSON 1 ");
    expect(result.current.query).toBe("");
    act(() => vi.advanceTimersByTime(QUERY_DELAY_MS - 1));
    expect(result.current.query).toBe("");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.query).toBe("person 1");
    // "person" and "1" may sit in different fields: the name and the extension.
    expect(result.current.rows.length).toBe(30);
    act(() => result.current.clear());
    expect([result.current.input, result.current.query]).toEqual(["", ""]);
  });

  it("matches two words across fields, and not a row holding only one", () => {
    const rows = [
      { id: "a", name: "Ana López", ext: "204" },
      { id: "b", name: "Ana Ruiz", ext: "305" },
      { id: "c", name: "Bo 204", ext: null },
    ];
    const { result } = renderHook(() => useTable(rows, spec));
    act(() => result.current.setInput("ana 204"));
    act(() => vi.advanceTimersByTime(QUERY_DELAY_MS));
    expect(result.current.rows.map((r) => r.id)).toEqual(["a"]);
    expect(result.current.total).toBe(3);
  });

  it("toggles sort, keeps rows without a value last both ways, and returns to page 1", () => {
    const rows = [...people(30), { id: "x", name: "Nobody", ext: null }];
    const { result } = renderHook(() => useTable(rows, spec));
    act(() => result.current.paged.setPage(1));
    act(() => result.current.toggleSort("ext"));
    expect(result.current.sort).toEqual({ key: "ext", dir: "asc" });
    expect(result.current.paged.page).toBe(0);
    expect(result.current.rows.at(-1)!.id).toBe("x");
    act(() => result.current.toggleSort("ext"));
    expect(result.current.sort).toEqual({ key: "ext", dir: "desc" });
    expect(result.current.rows[0].ext).toBe("129");
    expect(result.current.rows.at(-1)!.id).toBe("x");
    act(() => result.current.toggleSort("name"));
    expect(result.current.sort).toEqual({ key: "name", dir: "asc" });
    // Natural order: "Person 2" before "Person 10".
    const names = result.current.rows.map((r) => r.name);
    expect(names.indexOf("Person 2")).toBeLessThan(names.indexOf("Person 10"));
  });

  it("keeps the order given without a sort rule for the key", () => {
    const rows = people(3).reverse();
    const { result } = renderHook(() => useTable(rows, spec));
    act(() => result.current.toggleSort("unknown"));
    expect(result.current.sortable("unknown")).toBe(false);
    expect(result.current.rows.map((r) => r.id)).toEqual(["p2", "p1", "p0"]);
  });
});

function List({ rows, cap }: { rows: Person[]; cap?: number }) {
  const table = useTable(rows, spec);
  const sel = useSelection(table.rows.map((r) => r.id));
  const pageKeys = table.paged.rows.map((r) => r.id);
  return (
    <div onClick={() => rowOpened()}>
      <TableBar table={table} noun="people" cap={cap} />
      <BulkBar sel={sel} actions={<button>Delete</button>} />
      <table>
        <thead>
          <tr>
            <th>
              <CheckAll sel={sel} keys={pageKeys} />
            </th>
            <Th table={table} sortKey="name">
              Name
            </Th>
            <Th table={table} sortKey="phone">
              Phone
            </Th>
          </tr>
        </thead>
        <tbody>
          {table.paged.rows.map((r) => (
            <tr key={r.id}>
              <td>
                <CheckCell sel={sel} rowKey={r.id} label={`Select ${r.name}`} />
              </td>
              <td>{r.name}</td>
            </tr>
          ))}
          <EmptyRow table={table} cols={3} noun="people" />
        </tbody>
      </table>
      <Pager paged={table.paged} noun="people" cap={cap} />
    </div>
  );
}
const rowOpened = vi.fn();

describe("list parts", () => {
  it("draws the pager of an empty list as 0 and 1 / 1 with both buttons disabled", () => {
    render(<List rows={[]} />);
    const pager = screen.getByRole("navigation", { name: "Pages" });
    expect(pager.textContent).toContain("0 people");
    expect(pager.textContent).toContain("1 / 1");
    expect(screen.getByRole("button", { name: "Previous page" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Next page" })).toHaveProperty("disabled", true);
    expect(screen.getByText("No people yet")).toBeTruthy();
    expect(screen.getByRole("checkbox", { name: "Select all on this page" })).toHaveProperty(
      "disabled",
      true,
    );
  });

  it("reads from–to of total, with + and the note at the server's limit", () => {
    render(<List rows={people(60)} cap={60} />);
    const pager = screen.getByRole("navigation", { name: "Pages" });
    expect(pager.textContent).toContain("1–25 of 60+ people");
    expect(pager.textContent).toContain("Showing the latest 60. Narrow the filters to see older ones.");
    // The bar above says the same as the pager below.
    expect(screen.getByText("60+ people")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Next page" }));
    expect(pager.textContent).toContain("26–50 of 60+ people");
    expect(pager.textContent).toContain("2 / 3");
    fireEvent.change(screen.getByRole("combobox", { name: "Rows per page" }), { target: { value: "50" } });
    expect(pager.textContent).toContain("1–50 of 60+ people");
  });

  it("searches from the field, counts what is shown, offers Clear search, and Escape clears", () => {
    render(<List rows={people(5)} />);
    const box = screen.getByRole("searchbox", { name: "Search" });
    fireEvent.change(box, { target: { value: "zed" } });
    act(() => vi.advanceTimersByTime(QUERY_DELAY_MS));
    expect(screen.getByText("0 of 5 people")).toBeTruthy();
    expect(screen.getByText("No people match “zed”")).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: "Clear search" })[0]);
    expect(screen.getByText("5 people")).toBeTruthy();

    fireEvent.change(box, { target: { value: "x" } });
    const outside = vi.fn();
    document.addEventListener("keydown", outside);
    fireEvent.keyDown(box, { key: "Escape" });
    document.removeEventListener("keydown", outside);
    expect((box as HTMLInputElement).value).toBe("");
    expect(outside).not.toHaveBeenCalled();
  });

  it("sorts from a header, telling screen readers the order; a column without a rule is plain", () => {
    render(<List rows={people(3)} />);
    const name = screen.getByRole("columnheader", { name: /Name/ });
    expect(name.getAttribute("aria-sort")).toBe("none");
    fireEvent.click(screen.getByRole("button", { name: /Name/ }));
    expect(name.getAttribute("aria-sort")).toBe("ascending");
    fireEvent.click(screen.getByRole("button", { name: /Name/ }));
    expect(name.getAttribute("aria-sort")).toBe("descending");
    expect(screen.getByRole("columnheader", { name: "Phone" }).getAttribute("aria-sort")).toBeNull();
  });

  it("ticks rows without opening them, shows the bulk bar, and CheckAll goes mixed then full", () => {
    rowOpened.mockClear();
    render(<List rows={people(30)} />);
    const all = screen.getByRole("checkbox", { name: "Select all on this page" }) as HTMLInputElement;
    fireEvent.click(screen.getByRole("checkbox", { name: "Select Person 1" }));
    expect(rowOpened).not.toHaveBeenCalled();
    expect(screen.getByRole("toolbar", { name: "Actions for the selected rows" }).textContent).toContain(
      "1 selected",
    );
    expect(all.indeterminate).toBe(true);
    expect(all.checked).toBe(false);
    fireEvent.click(all);
    expect(all.checked).toBe(true);
    expect(screen.getByText("25 selected")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    expect(screen.queryByRole("toolbar")).toBeNull();
  });

  it("drops ticked rows that leave the list and does not bring them back ticked", () => {
    function Harness() {
      const [keys, setKeys] = useState(["a", "b", "c"]);
      const sel = useSelection(keys);
      return (
        <>
          <span data-testid="keys">{sel.keys.join(",")}</span>
          <button onClick={() => sel.set(["a", "b"], true)}>tick</button>
          <button onClick={() => setKeys(["a", "c"])}>filter</button>
          <button onClick={() => setKeys(["a", "b", "c"])}>unfilter</button>
        </>
      );
    }
    render(<Harness />);
    fireEvent.click(screen.getByText("tick"));
    expect(screen.getByTestId("keys").textContent).toBe("a,b");
    fireEvent.click(screen.getByText("filter"));
    expect(screen.getByTestId("keys").textContent).toBe("a");
    fireEvent.click(screen.getByText("unfilter"));
    expect(screen.getByTestId("keys").textContent).toBe("a");
  });

  it("EmptyList says the page's own sentence when there is nothing at all", () => {
    function Rows() {
      const table = useTable([] as Person[], spec);
      return (
        <>
          <SearchField table={table} placeholder="Search people" />
          <EmptyList table={table} noun="people">
            Nobody has been added yet.
          </EmptyList>
        </>
      );
    }
    render(<Rows />);
    expect(screen.getByText("Nobody has been added yet.")).toBeTruthy();
    expect(screen.getByRole("searchbox", { name: "Search people" })).toBeTruthy();
  });
});
