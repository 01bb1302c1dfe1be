// The Contacts area's failure paths and stale answers over real HTTP, against a service of this
// file's own that refuses and lingers on purpose; the happy paths run against the stand-in end to end.
import { act, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { ContactRow } from "../../api/contacts";
import { frameState, resetFrame } from "../../app/frame";
import { peekIntent, setIntent } from "../../app/intents";
import { installIcons } from "../../ui/icons";
import { resetUnsavedPrefs } from "../../ui/prefs";
import ContactsScreen from "./ContactsScreen";
import { contactRecord, contactRow, contactsAnswer } from "./fixtures";
import { refused, startService, TENANT, type TestService } from "./test-service";

configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });

const held = vi.hoisted(() => ({ session: null as unknown, grants: new Set<string>() }));
vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: () => held.session,
}));

let svc: TestService;
beforeAll(async () => {
  svc = await startService();
  installIcons();
  held.session = {
    client: svc.client,
    tenantId: TENANT,
    can: (g: string) => held.grants.has(g),
    ctx: null,
  };
});
afterAll(() => svc.close());

const MARIA = contactRow({ id: "c1", name: "Maria Lopez" });
const ANN = contactRow({ id: "c2", name: "Ann Lee", e164: "+12395550171", digits: "12395550171" });
const BEN = contactRow({
  id: "c3",
  name: "Ben Owens",
  mine: true,
  e164: "+12395550131",
  digits: "12395550131",
});

function serve(rows: ContactRow[], over: Parameters<typeof contactsAnswer>[0] = {}) {
  svc.routes.set("GET /contacts", () => ({ status: 200, body: contactsAnswer({ contacts: rows, ...over }) }));
}

beforeEach(() => {
  svc.routes.clear();
  svc.heard.length = 0;
  localStorage.clear();
  resetUnsavedPrefs();
  resetFrame();
  setIntent(null);
  held.grants = new Set(["contacts.view", "contacts.edit", "calls.originate", "messages.view", "faxes.send"]);
  serve([MARIA, ANN, BEN], { totals: { shared: 2, mine: 1 } });
  svc.routes.set("GET /contacts/c1", () => ({ status: 200, body: contactRecord({ id: "c1" }) }));
  svc.routes.set("GET /contacts/c1/activity", () => ({ status: 200, body: { activity: [] } }));
});

const props = { visit: 0, wide: true, navigate: () => {} };
const listReads = () => svc.heard.filter((h) => h.method === "GET" && h.path === "/contacts");
const openRow = (name: string) => screen.findByRole("row", { name: `Open ${name}` });

describe("loading", () => {
  it("shows the error state on a failed first load and loads on Try again", async () => {
    svc.routes.set("GET /contacts", () => refused(503, "The address book is busy."));
    render(<ContactsScreen {...props} />);
    expect(await screen.findByText("The address book is busy.")).toBeTruthy();
    serve([MARIA]);
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await openRow("Maria Lopez")).toBeTruthy();
  });

  it("an older service without `mine` shows every row in both tabs; the tab is remembered", async () => {
    const old = [MARIA, ANN].map(({ mine: _mine, ...r }) => r as ContactRow);
    serve(old, { totals: undefined });
    render(<ContactsScreen {...props} />);
    await openRow("Ann Lee");
    fireEvent.click(screen.getByRole("tab", { name: "My contacts" }));
    await waitFor(() => expect(listReads().at(-1)?.query.get("scope")).toBe("mine"));
    expect(await openRow("Maria Lopez")).toBeTruthy();
    expect(await openRow("Ann Lee")).toBeTruthy();
    expect(localStorage.getItem("kd-desk-contacts-scope")).toBe("mine");
  });

  it("changing the tab closes the open contact", async () => {
    render(<ContactsScreen {...props} />);
    fireEvent.click(await openRow("Maria Lopez"));
    expect(await screen.findByRole("region", { name: "Contact" })).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: /My contacts/ }));
    await waitFor(() => expect(screen.queryByRole("region", { name: "Contact" })).toBeNull());
    expect(await openRow("Ben Owens")).toBeTruthy();
  });
});

describe("a book larger than one answer", () => {
  it("searches the service, draws only the newest answer, and clearing brings back the first 500", async () => {
    const first = [MARIA, ANN];
    svc.routes.set("GET /contacts", ({ url }) => {
      const q = url.searchParams.get("q") ?? "";
      if (q === "") return { status: 200, body: contactsAnswer({ contacts: first, capped: true }) };
      const found = contactRow({ id: "z9", name: `Found by ${q}` });
      // The shorter text answers last: a stale answer that must not land over the newer one.
      return {
        status: 200,
        body: contactsAnswer({ contacts: [found], capped: false }),
        delayMs: q === "zo" ? 600 : 0,
      };
    });
    render(<ContactsScreen {...props} />);
    await openRow("Maria Lopez");
    expect(screen.getByText("Showing the first 500 — search to reach the rest.")).toBeTruthy();

    const box = screen.getByRole("searchbox", { name: "Search name, company, number, tag" });
    fireEvent.change(box, { target: { value: "zo" } });
    await waitFor(() => expect(listReads().some((h) => h.query.get("q") === "zo")).toBe(true));
    fireEvent.change(box, { target: { value: "zoe" } });
    expect(await openRow("Found by zoe")).toBeTruthy();
    await new Promise((r) => setTimeout(r, 800));
    expect(screen.queryByRole("row", { name: "Open Found by zo" })).toBeNull();
    expect(screen.getByRole("row", { name: "Open Found by zoe" })).toBeTruthy();
    expect(screen.queryByText("Showing the first 500 — search to reach the rest.")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    expect(await openRow("Maria Lopez")).toBeTruthy();
    expect(listReads().at(-1)?.query.has("q")).toBe(false);
    expect(screen.getByText("Showing the first 500 — search to reach the rest.")).toBeTruthy();
  });

  it("a search the service answers with nothing says so and offers to clear it", async () => {
    svc.routes.set("GET /contacts", ({ url }) => ({
      status: 200,
      body: contactsAnswer({ contacts: url.searchParams.get("q") ? [] : [MARIA], capped: true }),
    }));
    render(<ContactsScreen {...props} />);
    await openRow("Maria Lopez");
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "nobody" } });
    expect(await screen.findByText("No contacts match “nobody”")).toBeTruthy();
  });
});

describe("bulk delete", () => {
  it("names each refusal, closes the open contact it deleted, and reads the list again", async () => {
    svc.routes.set("DELETE /contacts/c1", () => ({
      status: 200,
      body: { message: "Maria Lopez is archived." },
    }));
    svc.routes.set("DELETE /contacts/c2", () =>
      refused(403, "Only an administrator, or whoever added it, can archive this contact."),
    );
    render(<ContactsScreen {...props} />);
    fireEvent.click(await openRow("Maria Lopez"));
    await screen.findByRole("region", { name: "Contact" });
    fireEvent.click(screen.getByRole("checkbox", { name: "Select Maria Lopez" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Select Ann Lee" }));
    const bar = screen.getByRole("toolbar", { name: "Actions for the selected rows" });
    expect(bar.textContent).toContain("2 contacts selected");
    fireEvent.click(within(bar).getByRole("button", { name: "Delete" }));
    const reads = listReads().length;
    fireEvent.click(within(bar).getByRole("button", { name: "Delete 2" }));

    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toBe(
      "1 of 2 could not be deleted. Ann Lee: Only an administrator, or whoever added it, can archive this contact.",
    );
    // Deleted despite the refusal of another: nothing left to show.
    expect(screen.queryByRole("region", { name: "Contact" })).toBeNull();
    await waitFor(() => expect(listReads().length).toBe(reads + 1));
    expect(svc.heard.filter((h) => h.method === "DELETE").map((h) => h.path)).toEqual([
      "/contacts/c1",
      "/contacts/c2",
    ]);
    expect(screen.queryByRole("toolbar", { name: "Actions for the selected rows" })).toBeNull();
  });

  it("keeps the open contact when it was not among those deleted, and counts in the status line", async () => {
    svc.routes.set("DELETE /contacts/c2", () => ({ status: 200, body: { message: "Ann Lee is archived." } }));
    render(<ContactsScreen {...props} />);
    fireEvent.click(await openRow("Maria Lopez"));
    fireEvent.click(screen.getByRole("checkbox", { name: "Select Ann Lee" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete 1" }));
    expect((await screen.findByRole("status")).textContent).toBe("Deleted 1 contact.");
    expect(screen.getByRole("region", { name: "Contact" })).toBeTruthy();
  });
});

describe("the open contact", () => {
  it("a record and activity that cannot be read leave the row's card, quietly", async () => {
    serve([contactRow({ id: "c1", name: "Maria Lopez", note: "Prefers mornings" })]);
    svc.routes.set("GET /contacts/c1", () => refused(500, "Broken."));
    svc.routes.set("GET /contacts/c1/activity", () => refused(500, "Broken."));
    render(<ContactsScreen {...props} />);
    fireEvent.click(await openRow("Maria Lopez"));
    const card = await screen.findByRole("region", { name: "Contact" });
    await waitFor(() => expect(svc.heard.some((h) => h.path === "/contacts/c1/activity")).toBe(true));
    expect(within(card).getByText("Prefers mornings")).toBeTruthy();
    expect(within(card).queryByText("Shared with the company")).toBeNull();
    expect(within(card).queryByRole("region", { name: "Recent activity" })).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
    // Who sees it is offered only once the record is known.
    expect(within(card).queryByRole("button", { name: "Make this mine alone" })).toBeNull();
  });

  it("a refused move says why above the button; a move that goes through re-reads the card", async () => {
    let privateNow = false;
    svc.routes.set("GET /contacts/c1", () => ({
      status: 200,
      body: contactRecord({ privateToMe: privateNow }),
    }));
    svc.routes.set("POST /contacts/c1/visibility", () =>
      refused(403, "Only an administrator can take a contact out of the company's book."),
    );
    render(<ContactsScreen {...props} />);
    fireEvent.click(await openRow("Maria Lopez"));
    const card = await screen.findByRole("region", { name: "Contact" });
    fireEvent.click(await within(card).findByRole("button", { name: "Make this mine alone" }));
    expect((await within(card).findByRole("alert")).textContent).toBe(
      "Only an administrator can take a contact out of the company's book.",
    );

    svc.routes.set("POST /contacts/c1/visibility", () => {
      privateNow = true;
      return { status: 200, body: { message: "Only you see Maria Lopez now." } };
    });
    fireEvent.click(within(card).getByRole("button", { name: "Make this mine alone" }));
    expect((await screen.findByRole("status")).textContent).toBe("Only you see Maria Lopez now.");
    expect(await within(card).findByRole("button", { name: "Move to company contacts" })).toBeTruthy();
    expect(within(card).getByText("Only you see this contact")).toBeTruthy();
    expect(within(card).queryByRole("alert")).toBeNull();
  });

  it("a refused archive stays in its dialog; one that goes through closes the contact", async () => {
    svc.routes.set("DELETE /contacts/c1", () => refused(409, "Maria Lopez has a call in progress."));
    render(<ContactsScreen {...props} />);
    fireEvent.click(await openRow("Maria Lopez"));
    fireEvent.click(await screen.findByRole("button", { name: "Archive contact" }));
    const dialog = screen.getByRole("alertdialog", { name: "Archive contact" });
    expect(dialog.textContent).toContain("Archive Maria Lopez? They leave your contacts");
    fireEvent.click(within(dialog).getByRole("button", { name: "Archive contact" }));
    expect((await within(dialog).findByRole("alert")).textContent).toBe(
      "Maria Lopez has a call in progress.",
    );

    svc.routes.set("DELETE /contacts/c1", () => ({
      status: 200,
      body: { message: "Maria Lopez is archived." },
    }));
    fireEvent.click(within(dialog).getByRole("button", { name: "Archive contact" }));
    expect((await screen.findByRole("status")).textContent).toBe("Maria Lopez is archived.");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.queryByRole("region", { name: "Contact" })).toBeNull();
  });

  it("Text and Fax hand over through intents; Up and Down move the open contact", async () => {
    svc.routes.set("GET /contacts/c1", () => ({ status: 200, body: contactRecord({ fax: "+12395550164" }) }));
    render(<ContactsScreen {...props} />);
    const maria = await openRow("Maria Lopez");
    fireEvent.click(maria);
    const card = await screen.findByRole("region", { name: "Contact" });
    fireEvent.click(await within(card).findByRole("button", { name: "Fax" }));
    expect(peekIntent()).toEqual({ area: "faxes", sendTo: "+12395550164" });
    expect(frameState().area).toBe("faxes");
    fireEvent.click(within(card).getByRole("button", { name: "Text" }));
    expect(peekIntent()).toEqual({ area: "messages", mode: "messages", number: "+12395550142" });
    expect(localStorage.getItem("kd-desk-messaging-mode")).toBe("messages");

    // Name order: Ann Lee, Maria Lopez.
    act(() => maria.focus());
    fireEvent.keyDown(maria, { key: "ArrowUp" });
    expect(
      await within(await screen.findByRole("region", { name: "Contact" })).findByText("Ann Lee"),
    ).toBeTruthy();
    await waitFor(() => expect(document.activeElement?.getAttribute("aria-label")).toBe("Open Ann Lee"));
  });
});

describe("export", () => {
  it("tells a failure in the area's error line, and the next action clears it", async () => {
    svc.routes.set("GET /contacts/export", () => refused(503, "Exports are paused for maintenance."));
    render(<ContactsScreen {...props} />);
    await openRow("Maria Lopez");
    fireEvent.click(screen.getByRole("button", { name: "Export CSV" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Exports are paused for maintenance.");
    fireEvent.click(screen.getByRole("button", { name: "Add contact" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("is not offered without `can_import`, nor is bulk delete without `can_edit`", async () => {
    serve([MARIA], { can_import: false, can_edit: false, can_add: true });
    render(<ContactsScreen {...props} />);
    await openRow("Maria Lopez");
    expect(screen.queryByRole("button", { name: "Export CSV" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Import CSV" })).toBeNull();
    expect(screen.queryByRole("checkbox", { name: "Select Maria Lopez" })).toBeNull();
    expect(screen.getByRole("button", { name: "Add contact" })).toBeTruthy();
  });
});
