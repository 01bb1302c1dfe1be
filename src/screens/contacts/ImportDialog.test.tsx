// The import dialog over real HTTP against a service of this file's own: refusals that keep every
// choice, analyses that land out of order, the file's bytes read as the person's spreadsheet wrote them.
import { configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { ImportAnalysis } from "../../api/contacts";
import { installIcons } from "../../ui/icons";
import { unsavedChangesPresent } from "../../ui/unsaved";
import { analysis } from "./fixtures";
import { ImportDialog } from "./ImportDialog";
import { refused, startService, TENANT, type Reply, type TestService } from "./test-service";

configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });

const held = vi.hoisted(() => ({ session: null as unknown }));
vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: () => held.session,
}));

let svc: TestService;
beforeAll(async () => {
  svc = await startService();
  installIcons();
  held.session = { client: svc.client, tenantId: TENANT, can: () => true, ctx: null };
});
afterAll(() => svc.close());

type Step = { step: string; text: string; options: Record<string, unknown> | null; filename?: string };
const posts = () => svc.heard.filter((h) => h.method === "POST").map((h) => h.body as unknown as Step);
let answer: (body: Step) => Reply;

beforeEach(() => {
  svc.routes.clear();
  svc.heard.length = 0;
  svc.routes.set("GET /contacts/import", () => ({ status: 200, body: { tags: ["patient", "vip"] } }));
  answer = () => ({ status: 200, body: analysis() });
  svc.routes.set("POST /contacts/import", ({ body }) => answer(body as unknown as Step));
});

const file = (bytes: Uint8Array<ArrayBuffer> | string, name = "list.csv", type = "text/csv") =>
  new File([bytes], name, { type });

async function choose(f: File) {
  fireEvent.change(screen.getByLabelText("Choose a CSV file"), { target: { files: [f] } });
}

function openDialog(onImported = vi.fn(), onClose = vi.fn()) {
  render(<ImportDialog compact={false} onClose={onClose} onImported={onImported} />);
  return { onImported, onClose, dialog: screen.getByRole("dialog", { name: "Import contacts from a CSV" }) };
}

const importButton = () =>
  screen.getByRole("button", { name: /^Import \d+ contacts?$|^Importing…$/ }) as HTMLButtonElement;

describe("choosing a file", () => {
  it("a refused first analysis comes back to the chooser with the service's sentence", async () => {
    answer = () => refused(400, "That file has 6,200 rows. An import takes up to 5,000.");
    openDialog();
    await choose(file("Name,Phone\r\nA,1\r\n"));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "That file has 6,200 rows. An import takes up to 5,000.",
    );
    expect(screen.getByLabelText("Choose a CSV file")).toBeTruthy();
    expect(screen.queryByText("Match your columns")).toBeNull();
  });

  it.each([
    [
      "UTF-8 with a byte-order mark",
      new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode("Name\r\nJosé")]),
    ],
    ["Windows-1252", new Uint8Array([0x4e, 0x61, 0x6d, 0x65, 0x0d, 0x0a, 0x4a, 0x6f, 0x73, 0xe9])],
  ])("sends a file in %s to the service as the text the person wrote", async (_why, bytes) => {
    openDialog();
    await choose(file(bytes));
    await screen.findByText("Match your columns");
    expect(posts()[0]).toMatchObject({ step: "analyse", text: "Name\r\nJosé", options: null });
  });

  it("a dropped file is chosen; anything but a CSV is refused with a sentence", async () => {
    const { dialog } = openDialog();
    const body = dialog.querySelector(".ct-import-body")!;
    const drop = (f: File) =>
      fireEvent.drop(body, { dataTransfer: { types: ["Files"], files: [f], dropEffect: "copy" } });
    drop(file("x", "Book1.xlsx", "application/vnd.ms-excel"));
    expect((await screen.findByRole("alert")).textContent).toContain("Only a CSV file can be imported.");
    expect(posts()).toHaveLength(0);
    drop(file("Name,Phone\r\n"));
    expect(await screen.findByText("Match your columns")).toBeTruthy();
  });
});

describe("the analysed file", () => {
  it("a mapping change runs the analysis again; only the newest answer is drawn, and Import waits for it", async () => {
    openDialog();
    await choose(file("Name,Phone,Notes\r\n"));
    await screen.findByText("Match your columns");
    expect(screen.getByText("3 rows · 3 columns")).toBeTruthy();

    const notes = screen.getByRole("combobox", { name: "What Notes becomes" });
    answer = (b) => {
      const mapping = (b.options?.mapping ?? []) as string[];
      const slow = mapping[2] === "company";
      return { status: 200, body: analysis({ createdN: slow ? 11 : 22 }), delayMs: slow ? 500 : 150 };
    };
    fireEvent.change(notes, { target: { value: "company" } });
    await waitFor(() => expect(importButton().disabled).toBe(true));
    fireEvent.change(notes, { target: { value: "job_title" } });
    expect(await screen.findByRole("button", { name: "Import 22 contacts" })).toBeTruthy();
    await new Promise((r) => setTimeout(r, 600));
    expect(screen.getByRole("button", { name: "Import 22 contacts" })).toBeTruthy();
    expect(posts().at(-1)?.options).toEqual({
      mapping: ["display_name", "phone", "job_title"],
      tags: [],
      privateToMe: false,
      kind: "auto",
    });
  });

  it("a refused re-analysis keeps the choice made, and the import waits for an analysis of it", async () => {
    openDialog();
    await choose(file("Name,Phone,Notes\r\n"));
    await screen.findByText("Match your columns");
    answer = () => refused(400, "The file changed on disk.");
    fireEvent.click(screen.getByRole("radio", { name: "Only me" }));
    expect((await screen.findByRole("alert")).textContent).toBe("The file changed on disk.");
    expect(screen.getByRole("radio", { name: "Only me" }).getAttribute("aria-checked")).toBe("true");
    expect(importButton().disabled).toBe(true);

    answer = () => ({ status: 200, body: analysis() });
    fireEvent.click(screen.getByRole("radio", { name: "Company contacts" }));
    await waitFor(() => expect(importButton().disabled).toBe(false));
  });

  it("runs with the tags chosen and the file's name, and closes with what happened", async () => {
    const { onImported } = openDialog();
    await choose(file("Name,Phone,Notes\r\n", "clinic.csv"));
    await screen.findByText("Match your columns");
    await waitFor(() => expect(unsavedChangesPresent()).toBe(true));
    const analyses = posts().length;
    fireEvent.click(await screen.findByRole("button", { name: "vip" }));
    // A tag does not change what the analysis says.
    expect(posts()).toHaveLength(analyses);

    answer = () => refused(500, "The import queue is full.");
    fireEvent.click(importButton());
    expect((await screen.findByRole("alert")).textContent).toBe("The import queue is full.");
    expect(screen.getByRole("button", { name: "vip" }).getAttribute("aria-pressed")).toBe("true");
    expect(onImported).not.toHaveBeenCalled();

    answer = () => ({ status: 200, body: { created: 12, skipped: 3, rejected: 0 } });
    fireEvent.click(importButton());
    expect(await screen.findByRole("dialog", { name: "12 contacts added" })).toBeTruthy();
    expect(
      screen.getByText(
        "3 already existed and were left exactly as they were. Nothing was merged into an existing contact.",
      ),
    ).toBeTruthy();
    expect(posts().at(-1)).toMatchObject({
      step: "run",
      filename: "clinic.csv",
      options: { tags: ["vip"], privateToMe: false, kind: "auto" },
    });
    expect(onImported).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(unsavedChangesPresent()).toBe(false));
  });

  it("a file where every row exists already offers nothing to import", async () => {
    answer = () => ({
      status: 200,
      body: analysis({
        createdN: 0,
        skips: [{ row: 2, name: "Maria Lopez", number: "+12395550142", existing: "Maria Lopez" }],
      } satisfies Partial<ImportAnalysis>),
    });
    openDialog();
    await choose(file("Name,Phone\r\n"));
    await screen.findByText("1 already in your contacts");
    expect(importButton().disabled).toBe(true);
    const figures = screen.getByText("Will be created").closest("div")!;
    expect(within(figures).getByText("0")).toBeTruthy();
  });
});
