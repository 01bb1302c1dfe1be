import { describe, expect, it } from "vitest";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";
import { openEvents, waitFor } from "./wait.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

const devices = async () =>
  (await s.h.call("GET", `${T}/devices`, { token: s.owner })).body.devices as Record<string, any>[]; // eslint-disable-line @typescript-eslint/no-explicit-any
const byLabel = async (label: string) => (await devices()).find((d) => d.label === label)!;

describe("phones: reads", () => {
  it("lists every phone with the fields the list relies on", async () => {
    const res = await s.h.call("GET", `${T}/devices`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, { devices: "array", can_configure: "boolean", can_provision: "boolean" });
    for (const d of res.body.devices) {
      shape(d, {
        id: "string",
        label: "string|null",
        vendor: "string|null",
        model: "string|null",
        kind: "string",
        person: "string|null",
        extension: "string|null",
        mac_address: "string|null",
        serial_number: "string|null",
        reg_status: "string",
        checked_at: "string|null",
        last_online_at: "string|null",
        last_seen_at: "string|null",
        model_known: "boolean",
        line_keys: "number|null",
        expansion: "number|null",
        keys_error: "string|null",
        keys_synced_at: "string|null",
      });
    }
    const states = new Set(res.body.devices.map((d: { reg_status: string }) => d.reg_status));
    expect([...states].sort()).toEqual(["not_registered", "registered", "unknown"]);
    // a model whose button count is not recorded stays unknown, never zero
    expect(res.body.devices.some((d: { line_keys: number | null }) => d.line_keys === null)).toBe(true);
  });

  it("gives each person only their own devices", async () => {
    const res = await s.h.call("GET", `${T}/me/devices`, { token: s.agent });
    expect(res.status).toBe(200);
    const labels = res.body.devices.map((d: { label: string }) => d.label).sort();
    expect(labels).toEqual(["Front desk 2", "Sam's laptop"]);
    for (const d of res.body.devices) {
      shape(d, {
        id: "string",
        label: "string",
        kind: "string",
        platform: "string|null",
        extension: "string|null",
        app_version: "string|null",
        online: "boolean|null",
        registration: "string",
        last_seen_at: "string|null",
      });
    }
    expect(res.body.devices.find((d: { label: string }) => d.label === "Front desk 2").kind).toBe("handset");
  });

  it.each([
    ["GET", "/devices"],
    ["GET", "/devices/catalogue"],
    ["POST", "/devices/dv1/action"],
    ["POST", "/devices/create"],
  ])("refuses %s %s without the phones grant", async (method, path) => {
    const res = await s.h.call(method, `${T}${path}`, {
      token: s.agent,
      ...(method === "GET" ? {} : { body: {} }),
    });
    expect(res.status).toBe(403);
    expect(refusal(res).code).toBe("permission_denied");
  });

  it("offers the catalogue with kinds, models, serial makes and extensions", async () => {
    const res = await s.h.call("GET", `${T}/devices/catalogue`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, { kinds: "array", models: "array", serial_required_for: "array", extensions: "array" });
    shape(res.body.models[0], {
      vendor: "string",
      model: "string",
      name: "string",
      available: "boolean",
      line_keys: "number|null",
      expansion: "boolean",
    });
    const ext101 = res.body.extensions.find((e: { number: string }) => e.number === "101");
    expect(ext101).toMatchObject({ person: "Olivia Owens", device_count: 2 });
  });
});

describe("phones: actions are jobs that land later", () => {
  it("answers a Check at once, fills it in a few seconds later and tells the stream", async () => {
    const phone = await byLabel("Operatory 2");
    const stream = await openEvents(s.h, s.owner, HARBOR);
    const res = await s.h.call("POST", `${T}/devices/${phone.id}/action`, {
      token: s.owner,
      body: { action: "health" },
    });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/Operatory 2/);
    // one job at a time per phone
    const again = await s.h.call("POST", `${T}/devices/${phone.id}/action`, {
      token: s.owner,
      body: { action: "reboot" },
    });
    expect(again.status).toBe(409);
    refusal(again);
    await stream.next("jobs");
    stream.close();
    expect(Date.parse((await byLabel("Operatory 2")).checked_at)).toBeGreaterThan(
      Date.parse(phone.checked_at),
    );
  });

  it("drops a restarted phone off the system and brings it back", async () => {
    const phone = await byLabel("Front desk 2");
    const res = await s.h.call("POST", `${T}/devices/${phone.id}/action`, {
      token: s.owner,
      body: { action: "reboot" },
    });
    expect(res.status).toBe(200);
    expect((await byLabel("Front desk 2")).reg_status).toBe("not_registered");
    await waitFor(async () => (await byLabel("Front desk 2")).reg_status === "registered");
  });

  it.each([
    ["an unknown action", { action: "explode" }, 400],
    ["Push update on an app", { action: "resync" }, 409],
  ])("refuses %s", async (_why, body, status) => {
    const app = await byLabel("Sam's laptop");
    const res = await s.h.call("POST", `${T}/devices/${app.id}/action`, { token: s.owner, body });
    expect(res.status).toBe(status);
    refusal(res);
  });
});

describe("phones: adding one", () => {
  const good = {
    kind: "desk_phone",
    vendor: "yealink",
    model: "T33G",
    mac: "80:5E:C0:AA:BB:01",
    serial: "",
    extension_id: "ext-104",
    label: "Hygiene desk",
  };

  it.each<[string, Record<string, unknown>, number, RegExp]>([
    ["a short MAC", { mac: "80:5E:C0:AA:BB" }, 400, /12-character MAC/],
    ["a model not in the catalogue", { model: "T99" }, 400, /make and model/],
    ["a make that needs its serial", { vendor: "poly", model: "VVX 450" }, 400, /^Poly needs the serial/],
    ["a multicast MAC", { mac: "01:00:5E:00:00:01" }, 400, /not the MAC address of a phone/],
    ["an extension that does not exist", { extension_id: "ext-999" }, 400, /extension/],
    ["a blank name", { label: "  " }, 400, /name/],
  ])("refuses %s", async (_why, change, status, words) => {
    const res = await s.h.call("POST", `${T}/devices/create`, {
      token: s.owner,
      body: { ...good, ...change },
    });
    expect(res.status).toBe(status);
    expect(refusal(res).message).toMatch(words);
  });

  it("adds the phone unregistered, with its line key, and refuses the same MAC twice", async () => {
    const res = await s.h.call("POST", `${T}/devices/create`, {
      token: s.owner,
      body: { ...good, mac: "805ec0aabb01" },
    });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/Hygiene desk was added on extension 104/);
    const added = await byLabel("Hygiene desk");
    expect(added).toMatchObject({
      mac_address: "80:5E:C0:AA:BB:01",
      reg_status: "unknown",
      last_seen_at: null,
    });
    const buttons = await s.h.call("GET", `${T}/devices/${added.id}/buttons`, { token: s.owner });
    expect(buttons.body.keys).toEqual([{ index: 1, area: "main", type: "line", value: "104", label: "104" }]);
    const twice = await s.h.call("POST", `${T}/devices/create`, {
      token: s.owner,
      body: { ...good, label: "Again" },
    });
    expect(twice.status).toBe(409);
    expect(refusal(twice).message).toMatch(/already on the platform/);
  });

  it("adds an app with only a name", async () => {
    const res = await s.h.call("POST", `${T}/devices/create`, {
      token: s.owner,
      body: { kind: "softphone", label: "Front office PC", extension_id: "" },
    });
    expect(res.status).toBe(200);
    expect((await byLabel("Front office PC")).person).toBeNull();
  });
});

describe("phones: programmable buttons", () => {
  it("answers the editor with the device, capacity, keys and key types", async () => {
    const phone = await byLabel("Front desk 1");
    const res = await s.h.call("GET", `${T}/devices/${phone.id}/buttons`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      device: "object",
      capacity: "object",
      keys: "array",
      key_types: "array",
      can_edit: "boolean",
      merge_note: "string",
      blocked: "null",
    });
    expect(res.body.capacity.line_keys).toBe(27);
    shape(res.body.key_types[0], { type: "string", label: "string", needs: "string" });
  });

  it.each([
    ["a model whose buttons are not recorded", "Fax adapter", /can't be arranged/],
    ["an app", "Sam's laptop", /Only a desk phone/],
  ])("blocks %s with a sentence", async (_why, label, words) => {
    const phone = await byLabel(label);
    const res = await s.h.call("GET", `${T}/devices/${phone.id}/buttons`, { token: s.owner });
    expect(res.body.blocked).toMatch(words);
    expect(res.body.can_edit).toBe(false);
  });

  it("refuses keys that point at the phone itself, naming them together", async () => {
    const phone = await byLabel("Front desk 1");
    const { keys } = (await s.h.call("GET", `${T}/devices/${phone.id}/buttons`, { token: s.owner })).body;
    const own = [
      { index: 9, area: "main", type: "speed_dial", value: "101", label: "Me" },
      { index: 10, area: "main", type: "blf", value: "101", label: "Me again" },
    ];
    const res = await s.h.call("PUT", `${T}/devices/${phone.id}/buttons`, {
      token: s.owner,
      body: { keys: [...keys, ...own] },
    });
    expect(res.status).toBe(409);
    expect(refusal(res).message).toMatch(/^Keys 9, 10 point at 101, which is this phone's own extension/);
  });

  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  it.each<[string, (keys: any[]) => any[], number]>([
    ["removing the line key", (keys) => keys.filter((k) => k.type !== "line"), 409],
    [
      "a button past the last one",
      (keys) => [...keys, { index: 28, area: "main", type: "dnd", value: "", label: "" }],
      400,
    ],
    ["a button twice", (keys) => [...keys, { ...keys[1] }], 400],
    [
      "an unknown type",
      (keys) => [...keys, { index: 20, area: "main", type: "teleport", value: "", label: "" }],
      400,
    ],
    [
      "watching a missing extension",
      (keys) => [...keys, { index: 20, area: "main", type: "blf", value: "199", label: "" }],
      409,
    ],
    [
      "a label over 80",
      (keys) => [...keys, { index: 20, area: "main", type: "dnd", value: "", label: "x".repeat(81) }],
      400,
    ],
  ])("refuses %s", async (_why, edit, status) => {
    const phone = await byLabel("Front desk 1");
    const { keys } = (await s.h.call("GET", `${T}/devices/${phone.id}/buttons`, { token: s.owner })).body;
    const res = await s.h.call("PUT", `${T}/devices/${phone.id}/buttons`, {
      token: s.owner,
      body: { keys: edit(keys) },
    });
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("saves the whole list, unsynced until the phone system has it", async () => {
    const phone = await byLabel("Front desk 1");
    const { keys } = (await s.h.call("GET", `${T}/devices/${phone.id}/buttons`, { token: s.owner })).body;
    const edited = [
      ...keys.filter((k: { index: number }) => k.index !== 2),
      { index: 12, area: "main", type: "speed_dial", value: "(239) 555-0186", label: "Lab" },
    ];
    const res = await s.h.call("PUT", `${T}/devices/${phone.id}/buttons`, {
      token: s.owner,
      body: { keys: edited },
    });
    expect(res.status).toBe(200);
    const after = (await s.h.call("GET", `${T}/devices/${phone.id}/buttons`, { token: s.owner })).body;
    expect(after.keys.find((k: { index: number }) => k.index === 12).label).toBe("Lab");
    expect(after.keys.some((k: { index: number; area: string }) => k.index === 2 && k.area === "main")).toBe(
      false,
    );
    expect(after.device.keys_synced_at).toBeNull();
    await waitFor(async () => (await byLabel("Front desk 1")).keys_synced_at !== null);
  });
});
