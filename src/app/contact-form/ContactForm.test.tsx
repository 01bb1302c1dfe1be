// The edit paths of the contact form over real HTTP, through the real API client, against the shared
// test service: the stand-in cannot be told to fail one read and then answer.
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ContactRecord } from "../../api/contacts";
import { refusal, serveScreen } from "../../test/serve";
import { ContactForm } from "./ContactForm";

vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: (await import("../../test/serve")).testSession,
}));

const record = (over: Partial<ContactRecord> = {}): ContactRecord => ({
  id: "c1",
  kind: "person",
  name: "Dana Reyes",
  firstName: "Dana",
  lastName: "Reyes",
  company: "Gulf Dental",
  jobTitle: "Office manager",
  email: "dana@example.com",
  note: "Prefers mornings",
  numbers: [
    { label: "Phone", value: "+12395550142" },
    { label: "Fax line", value: "+12395550100" },
  ],
  privateToMe: true,
  editable: true,
  canShare: true,
  tags: ["vip"],
  ...over,
});

const svc = serveScreen({ grants: ["contacts.view"] });
let failReads = 0;
let records: Record<string, ContactRecord> = {};
const saved: unknown[] = [];

beforeEach(() => {
  failReads = 0;
  records = { c1: record(), c2: record({ id: "c2", editable: false }) };
  saved.length = 0;
  svc.routes[`POST ${svc.base}/contacts/save`] = ({ body }) => {
    saved.push(body);
    return [200, { message: "Dana Reyes is updated." }];
  };
  svc.routes[`GET ${svc.base}/contacts/:id`] = ({ params }) => {
    if (failReads > 0) {
      failReads--;
      return refusal(503, "busy", "The contacts book is busy.");
    }
    const found = records[params.id];
    return found ? [200, found] : refusal(404, "not_found", "Gone.");
  };
  svc.routes[`DELETE ${svc.base}/contacts/:id`] = refusal(
    403,
    "permission_denied",
    "Only an administrator can archive this.",
  );
});

const row = { id: "c1", name: "Dana Reyes", e164: "+12395550142", note: "Prefers mornings" };
const saveButton = () => screen.getByRole("button", { name: "Save contact" });

function open(contact = row, handlers: Partial<Parameters<typeof ContactForm>[0]> = {}) {
  const done = vi.fn();
  const cancelled = vi.fn();
  render(<ContactForm compact={false} contact={contact} onDone={done} onCancel={cancelled} {...handlers} />);
  return { done, cancelled };
}

describe("ContactForm, editing", () => {
  it("reads the whole record and saves every field of it, sharing included", async () => {
    const { done } = open();
    expect(screen.getByText("Loading the contact…")).toBeTruthy();
    await waitFor(() =>
      expect((screen.getByLabelText(/^Email/) as HTMLInputElement).value).toBe("dana@example.com"),
    );
    expect(screen.getByRole("switch", { name: "Share with the company" }).getAttribute("aria-checked")).toBe(
      "false",
    );
    // A label of its own is offered first in its row's choices.
    const label = screen.getByRole("combobox", { name: "Label of number 2" }) as HTMLSelectElement;
    expect([...label.options].map((o) => o.value)).toEqual([
      "Fax line",
      "Mobile",
      "Work",
      "Home",
      "Main",
      "Other",
    ]);

    fireEvent.click(saveButton());
    await waitFor(() => expect(done).toHaveBeenCalledWith("Dana Reyes is updated."));
    expect(saved[0]).toMatchObject({
      id: "c1",
      email: "dana@example.com",
      numbers: [
        { label: "Mobile", value: "+12395550142" },
        { label: "Fax line", value: "+12395550100" },
      ],
      tags: ["vip"],
      privateToMe: true,
      private: true,
    });
  });

  it("offers the row's values when the record cannot be read, but saves nothing until it is", async () => {
    failReads = 1;
    open();
    // It says what can be done now: Save waits for the whole record, Try again reads it.
    await screen.findByText(
      "The contacts book is busy. Only the name, number and note are shown. Try again to read the whole contact; what you type meanwhile is kept.",
    );
    expect((screen.getByLabelText("First name") as HTMLInputElement).value).toBe("Dana Reyes");
    expect((screen.getByLabelText("Preferred number") as HTMLInputElement).value).toBe("(239) 555-0142");
    expect((saveButton() as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole("button", { name: "Delete contact" })).toBeNull();

    // What is typed meanwhile survives the read that finally works.
    fireEvent.change(screen.getByLabelText(/^Note/), { target: { value: "Call after 3" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    await waitFor(() =>
      expect((screen.getByLabelText(/^Email/) as HTMLInputElement).value).toBe("dana@example.com"),
    );
    expect((screen.getByLabelText(/^Note/) as HTMLTextAreaElement).value).toBe("Call after 3");
    expect((screen.getByLabelText("First name") as HTMLInputElement).value).toBe("Dana");
    expect((saveButton() as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("says so and disables everything when the record is not editable", async () => {
    open({ ...row, id: "c2" });
    await screen.findByText("Only an administrator, or whoever added it, can change this contact.");
    expect((screen.getByLabelText("First name") as HTMLInputElement).disabled).toBe(true);
    expect((saveButton() as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole("button", { name: "Delete contact" })).toBeNull();
  });

  it("asks before deleting, and a refusal closes the question and shows the sentence", async () => {
    const onDeleted = vi.fn();
    open(row, { onDeleted });
    const del = await screen.findByRole("button", { name: "Delete contact" });
    fireEvent.click(del);
    expect(
      screen.getByText(
        "Delete Dana Reyes? They leave your contacts and keep their name on every call and message already recorded.",
      ),
    ).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Save contact" })).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Delete contact" })));
    await screen.findByText("Only an administrator can archive this.");
    expect(onDeleted).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Save contact" })).toBeTruthy();
  });

  it("keeps typed work through a stray press on the backdrop; Close still closes", async () => {
    const { cancelled } = open();
    const first = await screen.findByLabelText("First name");
    const backdrop = () => document.querySelector(".backdrop") as HTMLElement;
    fireEvent.change(first, { target: { value: "Dani" } });
    fireEvent.mouseDown(backdrop());
    expect(cancelled).not.toHaveBeenCalled();
    // Typed back to what it opened with, nothing would be lost.
    fireEvent.change(first, { target: { value: "Dana" } });
    fireEvent.mouseDown(backdrop());
    expect(cancelled).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(cancelled).toHaveBeenCalledTimes(2);
  });
});
