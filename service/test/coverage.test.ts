import { beforeAll, describe, expect, it } from "vitest";
import { makePng } from "../src/media/png.js";
import { HARBOR, refusal, serviceForFile, type Answer } from "./helpers.js";

// Every route the desktop client calls, once, as the person who may call it: the status and, for a
// family whose routes the compiler cannot check, the answer fields the client reads with their JSON
// types. Routes that answer `satisfies` the client's own types (src/api/shapes) are checked by the
// compiler, so here they are called for what it cannot see: that they exist, answer, and answer
// JSON. Each family's own tests cover the behaviour behind it.

const API = "/api/desk/v1";
const T = `${API}/t/${HARBOR}`;

const s = serviceForFile({ fresh: true });

/** Demo ids, looked up once from the seeded lists (the seed is deterministic). */
const id: Record<string, string> = {};
type Json = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

/** The seeded record a row needs; the seed is what broke when it is not there. */
const must = (found: Json | undefined): Json => {
  if (!found) throw new Error("the demo data lacks a record this table needs");
  return found;
};

beforeAll(async () => {
  const token = await s.h.login("owner");
  const get = async (path: string): Promise<Json> => (await s.h.call("GET", T + path, { token })).body;
  const calls = (await get("/calls")).calls as Json[];
  id.call = must(calls.find((c) => !c.flagged)).id;
  id.flagged = must(calls.find((c) => c.flagged)).id;
  id.recorded = must(calls.find((c) => c.playable)).id;
  const texts = (await get("/messages")).threads as Json[];
  id.text = must(texts.flatMap((t) => t.messages as Json[]).find((m) => m.media.length > 0)).id;
  id.sent = must(texts.flatMap((t) => t.messages as Json[]).find((m) => m.direction === "out")).id;
  id.line = Object.values((await get("/messages")).lines as Record<string, Json>)[0].id;
  const chats = (await get("/chat")).threads as Json[];
  id.chat = chats[0].id;
  id.group = must(chats.find((c) => c.kind === "group")).id;
  id.chatmsg = must(((await get(`/chat/${id.chat}`)).messages as Json[]).findLast((m) => m.mine)).id;
  const files = await Promise.all(chats.map(async (c) => (await get(`/chat/${c.id}`)).messages as Json[]));
  id.attachment = must(files.flat().find((m) => m.media.length > 0)).media[0].url;
  const faxes = (await get("/faxes")).faxes as Json[];
  id.fax = must(faxes.find((f) => f.status !== "failed" && f.direction === "in")).id;
  id.failedfax = must(faxes.find((f) => f.status === "failed")).id;
  id.vm = (await get("/voicemails")).voicemails[0].id;
  id.followup = must(((await get("/follow-ups")).items as Json[]).find((f) => f.status === "open")).id;
  id.contact = (await get("/contacts?scope=company")).contacts[0].id;
  const devices = (await get("/devices")).devices as Json[];
  id.device = must(devices.find((d) => d.kind === "desk_phone" && d.model_known)).id;
  const people = (await get("/people")).people as Json[];
  id.person = must(people.find((p) => p.name === "Jordan Kim")).id;
  const chatPeople = (await get("/recipients?mode=chat")).people as Json[];
  [id.colleague, id.person2] = chatPeople.map((p) => p.id);
  id.destination = (await get("/forwarding")).destinations[0].id;
  id.appt = (await get("/calendar?view=week")).appts[0].id;
  const live = (await get("/live-calls")).calls as Json[];
  id.live = must(live.find((c) => c.state === "parked")).id;
  id.connected = must(live.find((c) => c.state === "connected")).id;
  id.team = (await get("/recipients?mode=chat")).teams[0].id;
});

const fill = (path: string) => path.replace(/\{(\w+)\}/g, (_, k: string) => id[k] ?? `<no ${k}>`);

/**
 * Checks `fields` against `value`. A key is a path: `a.b` into objects, `a[].b` into every element
 * of a list (which must not be empty, or nothing would be checked); a trailing `?` means the field
 * may be absent. A type is JSON's: string, number, boolean, object, array, null, joined by `|`.
 */
function contract(value: unknown, fields: Record<string, string>): string[] {
  const faults: string[] = [];
  const typeOf = (v: unknown) => (v === null ? "null" : Array.isArray(v) ? "array" : typeof v);
  for (const [key, want] of Object.entries(fields)) {
    const optional = key.endsWith("?");
    const steps = (optional ? key.slice(0, -1) : key).split(".");
    const walk = (at: unknown, rest: string[], where: string) => {
      if (rest.length === 0) {
        if (at === undefined && optional) return;
        if (!want.split("|").includes(typeOf(at))) faults.push(`${where}: wanted ${want}, got ${typeOf(at)}`);
        return;
      }
      const [step, ...more] = rest;
      const list = step.endsWith("[]");
      const name = list ? step.slice(0, -2) : step;
      const next = at && typeof at === "object" ? (at as Json)[name] : undefined;
      if (!list) return walk(next, more, where ? `${where}.${name}` : name);
      if (next === undefined && optional) return;
      if (!Array.isArray(next) || next.length === 0) {
        faults.push(`${where}${name}: wanted a list with entries, got ${JSON.stringify(next)}`);
        return;
      }
      next.forEach((item, i) => walk(item, more, `${where}${name}[${i}]`));
    };
    walk(value, steps, "");
  }
  return faults;
}

interface Row {
  method: string;
  path: string;
  who?: "owner" | "agent" | "none";
  body?: unknown | (() => Promise<unknown>);
  form?: () => FormData;
  accept?: string;
  status?: number;
  /** the answer's content type, for routes that answer bytes */
  bytes?: RegExp;
  fields?: Record<string, string>;
}

const png = makePng(4, 4, () => [200, 40, 40]);
const upload =
  (name: string, type: string, data: Buffer, extra: Record<string, string> = {}) =>
  () => {
    const form = new FormData();
    for (const [k, v] of Object.entries(extra)) form.append(k, v);
    form.append("file", new Blob([new Uint8Array(data)], { type }), name);
    return form;
  };
const pdf = Buffer.from("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
const ownerGet = async (path: string) => (await s.h.call("GET", fill(T + path), { token: s.owner })).body;

const ROUTES: [string, Row][] = [
  // identity
  [
    "1",
    {
      method: "GET",
      path: `${API}/auth/providers`,
      who: "none",
    },
  ],
  [
    "2",
    {
      method: "POST",
      path: `${API}/auth/login`,
      who: "none",
      body: { email: "owner@demo.velmaro.test", password: "demo-owner", device: "Velmaro 0.1.0 (Linux)" },
    },
  ],
  [
    "3",
    {
      method: "POST",
      path: `${API}/auth/login/verify`,
      who: "none",
      body: { challenge: "nope", code: "123456", device: "Velmaro 0.1.0 (Linux)" },
      status: 410,
      fields: { "error.code": "string", "error.message": "string", "error.reason": "string" },
    },
  ],
  [
    "4",
    {
      method: "POST",
      path: `${API}/auth/sso`,
      who: "none",
      body: { verifier: "a".repeat(43), device: "Velmaro 0.1.0 (Linux)" },
      status: 410,
      fields: { "error.code": "string", "error.message": "string" },
    },
  ],
  ["5", { method: "POST", path: `${API}/auth/logout`, body: {}, fields: {} }],
  [
    "6",
    {
      method: "GET",
      path: `${API}/me`,
    },
  ],
  [
    "7",
    {
      method: "GET",
      path: `${T}/context`,
    },
  ],
  // live
  [
    "8",
    {
      method: "GET",
      path: `${T}/home?chat=1`,
    },
  ],
  [
    "9",
    {
      method: "GET",
      path: `${T}/badges`,
    },
  ],
  [
    "10",
    {
      method: "GET",
      path: `${T}/incoming`,
    },
  ],
  [
    "12",
    {
      method: "GET",
      path: `${T}/messaging/attention`,
    },
  ],
  ["13", { method: "POST", path: `${T}/calls/dial`, body: { to: "+12395550142" }, fields: {} }],
  // calls and live calls
  [
    "14",
    {
      method: "GET",
      path: `${T}/calls?show=all&range=all`,
    },
  ],
  [
    "15",
    { method: "GET", path: `${T}/calls/{recorded}/recording`, accept: "audio/*", bytes: /^audio\/mpeg/ },
  ],
  ["16", { method: "POST", path: `${T}/calls/{recorded}/writeup`, body: { language: "en" } }],
  [
    "17",
    {
      method: "GET",
      path: `${T}/calls/{recorded}`,
    },
  ],
  ["18", { method: "POST", path: `${T}/calls/{call}/flag`, body: { note: "Call back" }, fields: {} }],
  ["19", { method: "DELETE", path: `${T}/calls/{flagged}/flag` }],
  [
    "20",
    {
      method: "GET",
      path: `${T}/live-calls`,
      fields: {
        state: "string",
        as_of: "string|null",
        "calls[].id": "string",
        "calls[].state": "string",
        "calls[].started_at": "string",
        "calls[].answered_at": "string|null",
        "calls[].parked": "object|null",
        "calls[].from": "string|null",
        "calls[].from_name": "string|null",
        "calls[].to": "string|null",
        "calls[].extensions": "array",
        "calls[].direction": "string",
        "calls[].can_monitor": "boolean",
        "calls[].can_whisper": "boolean",
        names: "object",
        may_take: "boolean",
        may_monitor: "boolean",
        "mine[].extension_id": "string",
        "mine[].number": "string",
        "mine[].phones": "array",
        beep: "boolean",
      },
    },
  ],
  ["21", { method: "POST", path: `${T}/live-calls/take`, body: { call_id: "{live}", extension_id: null } }],
  [
    "22",
    {
      method: "POST",
      path: `${T}/live-calls/monitor`,
      body: { call_id: "{connected}", mode: "listen", extension_id: null },
    },
  ],
  // texts
  [
    "23",
    {
      method: "GET",
      path: `${T}/messages`,
      fields: {
        ...Object.fromEntries(
          Object.entries({
            key: "string",
            who: "string",
            number: "string|null",
            ours: "string",
            is_group: "boolean",
            participants: "array",
            unread: "number|boolean",
            unanswered: "boolean",
            failed: "boolean",
            last_body: "string",
            last_direction: "string",
            last_at: "string",
            person: "string|null",
            count: "number",
            failed_count: "number",
            contact: "object|null",
            "messages[].id": "string",
            "messages[].direction": "string",
            "messages[].body": "string",
            "messages[].status": "string",
            "messages[].occurred_at": "string",
            "messages[].media": "array",
            "messages[].recipients": "array",
            "messages[].error": "string|null",
            "messages[].from_number": "string|null",
          }).map(([k, v]) => [`threads[].${k}`, v]),
        ),
        can_send: "boolean",
        "send_numbers[].e164": "string",
        "send_numbers[].label": "string",
        "lines?": "object",
        can_manage_access: "boolean",
        "scope_counts?": "object",
      },
    },
  ],
  [
    "24",
    {
      method: "POST",
      path: `${T}/messages/read`,
      body: async () => ({ key: (await ownerGet("/messages")).threads[0].key }),
    },
  ],
  [
    "25",
    {
      method: "POST",
      path: `${T}/messages/send`,
      body: { to: ["+12395550142"], from: "+12395550100", body: "See you at nine.", media: [] },
    },
  ],
  [
    "26",
    {
      method: "POST",
      path: `${T}/messages/media`,
      form: upload("dot.png", "image/png", png),
      fields: { "attachment.file": "string", "attachment.name": "string", "attachment.size": "number" },
    },
  ],
  ["27", { method: "GET", path: `${T}/messages/{text}/media/0`, accept: "image/*", bytes: /^image\// }],
  ["28", { method: "DELETE", path: `${T}/messages/{sent}`, fields: { message: "string" } }],
  [
    "29",
    {
      method: "GET",
      path: `${T}/messages/lines/{line}/access`,
      fields: {
        "number.id": "string",
        "number.e164": "string",
        can_manage: "boolean",
        "rows[].user_id": "string",
        "rows[].name": "string",
        "rows[].own": "boolean",
        "rows[].view": "boolean",
        "rows[].send": "boolean",
        "rows[].manage": "boolean",
        "rows[].provider": "boolean",
        "rows[].explicit": "boolean",
        "rows[].administers": "boolean",
      },
    },
  ],
  [
    "30",
    {
      method: "PUT",
      path: `${T}/messages/lines/{line}/access`,
      body: { user_id: "u-agent", view: true, send: true, manage: false },
    },
  ],
  ["31", { method: "DELETE", path: `${T}/messages/lines/{line}/access?user=u-agent` }],
  [
    "32",
    {
      method: "GET",
      path: `${T}/recipients?mode=sms`,
      fields: {
        ...Object.fromEntries(
          ["contacts", "people"].flatMap((list) =>
            Object.entries({
              kind: "string",
              id: "string",
              name: "string",
              e164: "string|null",
              label: "string|null",
              extension: "string|null",
              members: "number|null",
              also_contact: "boolean",
              numbers: "array",
            }).map(([k, v]) => [`${list}[].${k}`, v]),
          ),
        ),
        teams: "array",
        teams_note: "string|null",
        withheld: "array",
      },
    },
  ],
  // team chat
  [
    "33",
    {
      method: "GET",
      path: `${T}/chat`,
      fields: {
        "threads[].id": "string",
        "threads[].kind": "string",
        "threads[].name": "string",
        "threads[].participants[].name": "string",
        "threads[].member_count": "number",
        "threads[].last_body": "string|null",
        "threads[].last_at": "string|null",
        "threads[].last_is_mine": "boolean",
        "threads[].last_author": "string|null",
        "threads[].unread": "number",
      },
    },
  ],
  [
    "34",
    {
      method: "GET",
      path: `${T}/chat/{chat}`,
      fields: {
        "messages[].id": "string",
        "messages[].at": "string",
        "messages[].mine": "boolean",
        "messages[].author": "string|null",
        "messages[].author_id": "string|null",
        "messages[].body": "string",
        "messages[].media": "array",
        "messages[].reply": "object|null",
        "messages[].reactions": "array",
        "messages[].edited_at": "string|null",
        "messages[].receipt": "string|null",
        "messages[].read_by": "array|number|null",
        has_more: "boolean",
      },
    },
  ],
  [
    "34b",
    {
      method: "GET",
      path: `${T}/chat/{chat}?before_at=2000-01-01T00:00:00Z&before_id=x`,
      fields: { messages: "array", has_more: "boolean" },
    },
  ],
  ["35", { method: "POST", path: `${T}/chat/{chat}/send`, body: { body: "On my way." } }],
  [
    "36",
    {
      method: "POST",
      path: `${T}/chat/media`,
      form: upload("dot.png", "image/png", png),
      fields: { "upload.id": "string" },
    },
  ],
  ["37", { method: "DELETE", path: `${T}/chat/media?id=up-none`, status: 404 }],
  ["38", { method: "GET", path: "{attachment}", accept: "*/*", bytes: /./ }],
  ["38b", { method: "GET", path: "{attachment}?download=1", accept: "*/*", bytes: /./ }],
  ["39", { method: "POST", path: `${T}/chat/{chat}/messages/{chatmsg}/react`, body: { emoji: "👍" } }],
  [
    "40",
    { method: "PATCH", path: `${T}/chat/{chat}/messages/{chatmsg}`, body: { body: "Edited." }, who: "owner" },
  ],
  ["41", { method: "DELETE", path: `${T}/chat/{chat}/messages/{chatmsg}` }],
  ["42", { method: "GET", path: `${T}/chat/{chat}/search?q=the`, fields: { hits: "array" } }],
  [
    "43",
    {
      method: "POST",
      path: `${T}/chat/direct`,
      body: { person_id: "{colleague}" },
      fields: { thread_id: "string" },
    },
  ],
  [
    "44",
    {
      method: "POST",
      path: `${T}/chat/group`,
      body: { person_ids: ["{colleague}", "{person2}"], name: "Lunch" },
      fields: { thread_id: "string" },
    },
  ],
  [
    "45",
    { method: "POST", path: `${T}/chat/team`, body: { queue_id: "{team}" }, fields: { thread_id: "string" } },
  ],
  [
    "46",
    {
      method: "GET",
      path: `${T}/chat/{group}/members`,
      fields: {
        name: "string|null",
        kind: "string",
        "members[].id": "string",
        "members[].name": "string",
        "members[].mine": "boolean",
        "can.rename": "boolean",
        "can.add": "boolean",
        "can.remove_others": "boolean",
        "can.leave": "boolean",
      },
    },
  ],
  ["47", { method: "POST", path: `${T}/chat/{group}/members`, body: { name: "Renamed" } }],
  // faxes and voicemail
  [
    "48",
    {
      method: "GET",
      path: `${T}/faxes`,
      fields: {
        "faxes[].id": "string",
        "faxes[].direction": "string",
        "faxes[].status": "string",
        "faxes[].from_e164": "string|null",
        "faxes[].to_e164": "string|null",
        "faxes[].pages": "number|null",
        "faxes[].file_name": "string|null",
        "faxes[].error": "string|null",
        "faxes[].occurred_at": "string",
        can_send: "boolean",
        numbers: "array",
        line_names: "object",
        contact_names: "object",
      },
    },
  ],
  [
    "49",
    { method: "GET", path: `${T}/faxes/{fax}/pdf`, accept: "application/pdf", bytes: /^application\/pdf/ },
  ],
  [
    "50",
    {
      method: "POST",
      path: `${T}/faxes/send`,
      form: upload("page.pdf", "application/pdf", pdf, { to: "(239) 555-0142", from: "+12395550109" }),
      fields: { message: "string" },
    },
  ],
  ["51", { method: "POST", path: `${T}/faxes/{failedfax}/resend`, body: {}, fields: { message: "string" } }],
  [
    "52",
    {
      method: "GET",
      path: `${T}/voicemails`,
    },
  ],
  [
    "53",
    {
      method: "GET",
      path: `${T}/voicemails/{vm}/audio?format=mp3`,
      accept: "audio/*",
      bytes: /^audio\/mpeg/,
    },
  ],
  [
    "54",
    {
      method: "POST",
      path: `${T}/voicemails/{vm}/heard`,
      body: { heard: true },
    },
  ],
  ["55", { method: "DELETE", path: `${T}/voicemails/{vm}`, fields: { message: "string" } }],
  // follow-ups
  ...(["GET", "POST"] as const).map((method): [string, Row] => [
    method === "GET" ? "56" : "57",
    {
      method,
      path: `${T}/follow-ups`,
      body: method === "POST" ? { id: "{followup}", action: "claim" } : undefined,
      fields: {
        "items[].id": "string",
        "items[].kind": "string",
        "items[].who": "string",
        "items[].number": "string|null",
        "items[].detail": "string",
        "items[].at": "string",
        "items[].status": "string",
        "items[].assignee": "object|null",
        "items[].decided_by": "string|null",
        "items[].decided_at": "string|null",
        "items[].reopened": "boolean",
        "items[].open": "object",
        "counts?": "object",
        can_assign_others: "boolean",
        "people[].user_id": "string",
        "people[].name": "string",
        "sources.calls": "boolean",
        "sources.texts": "boolean",
      },
    },
  ]),
  // contacts
  [
    "58",
    {
      method: "GET",
      path: `${T}/contacts?scope=company`,
    },
  ],
  ["58b", { method: "GET", path: `${T}/contacts?q=2395550142` }],
  [
    "59",
    {
      method: "GET",
      path: `${T}/contacts/{contact}`,
    },
  ],
  ["60", { method: "GET", path: `${T}/contacts/{contact}/activity` }],
  [
    "61",
    {
      method: "POST",
      path: `${T}/contacts/{contact}/visibility`,
      body: { private: false },
    },
  ],
  ["62", { method: "DELETE", path: `${T}/contacts/{contact}` }],
  [
    "63",
    {
      method: "POST",
      path: `${T}/contacts/save`,
      body: {
        id: null,
        kind: "person",
        firstName: "Rosa",
        lastName: "Diaz",
        displayName: "",
        company: "",
        jobTitle: "",
        email: "",
        fax: "",
        address: "",
        note: "",
        tags: [],
        numbers: [{ label: "Phone", value: "(239) 555-0777" }],
        name: "Rosa Diaz",
        number: "(239) 555-0777",
      },
    },
  ],
  ["64", { method: "GET", path: `${T}/contacts/import`, fields: { tags: "array" } }],
  [
    "65",
    {
      method: "POST",
      path: `${T}/contacts/import`,
      body: { step: "analyse", text: "Name,Phone\nRosa Diaz,2395550777\n", options: null },
      fields: {
        rowCount: "number",
        columns: "array",
        suggested: "array",
        sample: "array",
        createdN: "number",
        skips: "array",
        rejects: "array",
      },
    },
  ],
  [
    "65b",
    {
      method: "POST",
      path: `${T}/contacts/import`,
      body: {
        step: "run",
        text: "Name,Phone\nRosa Diaz,2395550777\n",
        options: { mapping: ["display_name", "phone"], tags: [], privateToMe: false, kind: "auto" },
        filename: "rosa.csv",
      },
      fields: { created: "number", skipped: "number", rejected: "number" },
    },
  ],
  ["66", { method: "GET", path: `${T}/contacts/export`, accept: "text/csv", bytes: /^text\/csv/ }],
  // phones and people
  [
    "67",
    {
      method: "GET",
      path: `${T}/devices`,
      fields: {
        ...Object.fromEntries(
          Object.entries({
            id: "string",
            label: "string",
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
            expansion: "number|boolean|null",
            keys_error: "string|null",
            keys_synced_at: "string|null",
          }).map(([k, v]) => [`devices[].${k}`, v]),
        ),
        can_configure: "boolean",
        can_provision: "boolean",
      },
    },
  ],
  [
    "68",
    {
      method: "POST",
      path: `${T}/devices/{device}/action`,
      body: { action: "health" },
      fields: { message: "string" },
    },
  ],
  [
    "69",
    {
      method: "GET",
      path: `${T}/me/devices`,
      fields: {
        "devices[].id": "string",
        "devices[].label": "string",
        "devices[].kind": "string",
        "devices[].platform": "string|null",
        "devices[].extension": "string|null",
        "devices[].app_version": "string|null",
        "devices[].online": "boolean|null",
        "devices[].registration": "string|null",
        "devices[].last_seen_at": "string|null",
      },
    },
  ],
  [
    "70",
    {
      method: "GET",
      path: `${T}/devices/catalogue`,
      fields: {
        "kinds[].kind": "string",
        "kinds[].label": "string",
        "kinds[].needs_mac": "boolean",
        "models[].vendor": "string",
        "models[].model": "string",
        "models[].name": "string",
        "models[].available": "boolean",
        "models[].line_keys": "number|null",
        "models[].expansion": "number|boolean|null",
        serial_required_for: "array",
        "extensions[].id": "string",
        "extensions[].number": "string",
        "extensions[].person": "string|null",
        "extensions[].device_count": "number",
      },
    },
  ],
  [
    "71",
    {
      method: "POST",
      path: `${T}/devices/create`,
      body: {
        kind: "softphone",
        vendor: "",
        model: "",
        mac: "",
        serial: "",
        extension_id: "",
        label: "Spare laptop",
      },
      fields: { message: "string" },
    },
  ],
  [
    "72",
    {
      method: "GET",
      path: `${T}/devices/{device}/buttons`,
      fields: {
        "device.label": "string",
        "device.model": "string|null",
        "device.vendor": "string|null",
        "device.extension": "string|null",
        "device.keys_error": "string|null",
        "device.keys_synced_at": "string|null",
        "device.last_seen_at": "string|null",
        "capacity.line_keys": "number",
        "keys[].index": "number",
        "keys[].area": "string",
        "keys[].type": "string",
        "keys[].value": "string",
        "keys[].label": "string",
        "key_types[].type": "string",
        "key_types[].label": "string",
        "key_types[].hint": "string",
        "key_types[].needs": "string",
        can_edit: "boolean",
        merge_note: "string|null",
        blocked: "string|null",
      },
    },
  ],
  [
    "73",
    {
      method: "PUT",
      path: `${T}/devices/{device}/buttons`,
      body: async () => ({ keys: (await ownerGet("/devices/{device}/buttons")).keys }),
      fields: { message: "string" },
    },
  ],
  [
    "74",
    {
      method: "GET",
      path: `${T}/people`,
      fields: {
        "people[].id": "string",
        "people[].name": "string",
        "people[].email": "string|null",
        "people[].mobile": "string|null",
        "people[].extension": "string|null",
        "people[].device_count": "number",
        "people[].can_sign_in": "boolean",
        can_create: "boolean",
        can_edit: "boolean",
        can_delete: "boolean",
      },
    },
  ],
  [
    "75",
    {
      method: "POST",
      path: `${T}/people/create`,
      body: { name: "Rosa Diaz", email: "rosa@example.com", mobile: "", extension: "", role: "user" },
      fields: { message: "string" },
    },
  ],
  [
    "76",
    {
      method: "PATCH",
      path: `${T}/people/{person}`,
      body: async () => {
        const p = ((await ownerGet("/people")).people as Json[]).find((x) => x.id === id.person)!;
        return { name: p.name, email: p.email ?? "", mobile: "(239) 555-0188", extension: p.extension ?? "" };
      },
      fields: { message: "string" },
    },
  ],
  ["77", { method: "DELETE", path: `${T}/people/{person}`, fields: { message: "string" } }],
  // hours, forwarding, greeting
  [
    "78",
    {
      method: "GET",
      path: `${T}/hours`,
      fields: {
        configured: "boolean",
        timezone: "string",
        can_edit: "boolean",
        "notes.repeats": "string|null",
        "feed.url": "string|null",
        "feed.error": "string|null",
        "feed.synced_at": "string|null",
        "weekly[].day": "number",
        "weekly[].open": "boolean",
        "weekly[].from": "string|null",
        "weekly[].to": "string|null",
        "weekly[].break_from": "string|null",
        "weekly[].break_to": "string|null",
        "special_dates[].date": "string",
        "special_dates[].until": "string|null",
        "special_dates[].label": "string",
        "special_dates[].closed": "boolean",
        "special_dates[].from": "string|null",
        "special_dates[].to": "string|null",
        "special_dates[].repeats": "boolean",
        "special_dates[].source?": "string",
      },
    },
  ],
  [
    "79",
    {
      method: "PUT",
      path: `${T}/hours`,
      body: async () => {
        const h = await ownerGet("/hours");
        return { weekly: h.weekly, timezone: h.timezone, special_dates: h.special_dates };
      },
      fields: { message: "string" },
    },
  ],
  [
    "80",
    {
      method: "GET",
      path: `${T}/forwarding`,
      fields: {
        state: "string",
        forwarding: "object|null",
        "numbers[].e164": "string",
        "numbers[].forwardable": "boolean",
        "numbers[].label": "string|null",
        "numbers[].why_not": "string|null",
        "destinations[].id": "string",
        "destinations[].name": "string",
        "destinations[].e164": "string",
        can_change: "boolean",
      },
    },
  ],
  [
    "81",
    {
      method: "POST",
      path: `${T}/forwarding/start`,
      body: { to: "(239) 555-0190", name: "", until: "" },
      fields: { message: "string" },
    },
  ],
  ["82", { method: "POST", path: `${T}/forwarding/stop`, body: {}, fields: { message: "string" } }],
  [
    "83",
    {
      method: "POST",
      path: `${T}/forwarding/destinations`,
      body: { name: "Night line", number: "(239) 555-0191" },
      fields: { message: "string" },
    },
  ],
  [
    "84",
    { method: "DELETE", path: `${T}/forwarding/destinations/{destination}`, fields: { message: "string" } },
  ],
  ...(["GET", "PUT"] as const).map((method): [string, Row] => [
    method === "GET" ? "85" : "86",
    {
      method,
      path: `${T}/me/forwarding`,
      body: method === "PUT" ? { enabled: true, destination: "(239) 555-0190" } : undefined,
      fields: {
        state: "string",
        enabled: "boolean",
        destination: "string|null",
        extension: "string|null",
        detail: "string|null",
      },
    },
  ]),
  ...(["GET", "PUT"] as const).map((method): [string, Row] => [
    method === "GET" ? "87" : "88",
    {
      method,
      path: `${T}/greeting`,
      body: method === "PUT" ? { mode: "standard", text: null } : undefined,
      fields: {
        extensionId: "string|null",
        extension: "string|null",
        mode: "string",
        text: "string|null",
        state: "string",
        detail: "string|null",
        voiceReady: "boolean",
      },
    },
  ]),
  [
    "89",
    {
      method: "POST",
      path: `${T}/greeting/preview`,
      body: { text: "Thanks for calling." },
      accept: "audio/mpeg",
      bytes: /^audio\/mpeg/,
    },
  ],
  // analytics and help
  [
    "90",
    {
      method: "GET",
      path: `${T}/analytics?range=7d`,
      fields: {
        "people[].id": "string",
        "people[].name": "string",
        "people[].extension": "string|null",
        "report.range": "string",
        "report.own": "boolean",
        "report.timezone": "string",
        ...Object.fromEntries(
          ["now", "before"].flatMap((when) =>
            [
              "calls",
              "received",
              "outgoing",
              "internal",
              "incoming",
              "forwarded",
              "older",
              "determined",
              "answered",
              "unanswered",
              "messages",
              "talkSum",
              "talkN",
            ].map((k) => [`report.calls.${when}.${k}`, "number"]),
          ),
        ),
        "report.calls.bucket": "string",
        "report.calls.series[].at": "string",
        "report.calls.series[].total": "number",
        "report.calls.series[].answered": "number",
        "report.calls.series[].messages": "number",
        "report.calls.series[].unanswered": "number",
        "report.calls.series[].other": "number",
        "report.calls.heat": "array",
        "report.calls.callers?": "array",
        "report.calls.numbers[].number": "string",
        "report.calls.numbers[].received": "number",
        "report.calls.numbers[].answered": "number",
        "report.calls.numbers[].unanswered": "number",
        "report.calls.numbers[].messages": "number",
        "report.calls.people?": "array",
        "report.messaging?": "object",
        "report.fax?": "object",
        "report.latest_call_age_seconds": "number|null",
      },
    },
  ],
  [
    "91",
    {
      method: "GET",
      path: `${T}/help`,
      fields: {
        "account.tenant": "string",
        "account.management_mode": "string",
        "account.partner": "string|object|null",
        issues: "array",
        "provider.published": "boolean",
        "provider.name": "string|null",
        "provider.support_email": "string|null",
        "provider.support_phone": "string|null",
        diagnostics_policy: "string|object|null",
      },
    },
  ],
  [
    "92",
    {
      method: "GET",
      path: `${T}/phone-system`,
      fields: {
        configured: "boolean",
        live: "object|null",
        has_unpublished_changes: "boolean",
        "numbers[].e164": "string",
        "numbers[].goes_to": "string|null",
        "editing.why": "string|null",
      },
    },
  ],
  // scheduling
  [
    "93",
    {
      method: "GET",
      path: `${T}/calendar?view=week`,
      fields: {
        view: "string",
        date: "string",
        title: "string",
        unit: "string",
        prevDate: "string",
        nextDate: "string",
        defaultDate: "string",
        nowYmd: "string",
        nowMin: "number",
        fromMin: "number",
        toMin: "number",
        "days[].ymd": "string",
        "days[].wd": "string",
        "days[].dayNum": "number",
        "days[].holiday": "string|null",
        "days[].isToday": "boolean",
        "days[].inMonth": "boolean",
        "days[].open": "array",
        "days[].away": "array",
        ...Object.fromEntries(
          Object.entries({
            id: "string",
            ymd: "string",
            date: "string",
            time: "string",
            startMin: "number",
            durationMin: "number",
            title: "string",
            when: "string",
            dayWords: "string",
            status: "string",
            source: "string",
            typeId: "string|null",
            typeName: "string|null",
            personId: "string|null",
            personName: "string|null",
            roomId: "string|null",
            roomName: "string|null",
            clientName: "string",
            clientPhone: "string|null",
            notes: "string|null",
            pmsNote: "string|null",
            colour: "string",
          }).map(([k, v]) => [`appts[].${k}`, v]),
        ),
        "typeOrder[].id": "string",
        "typeOrder[].name": "string",
        "types[].id": "string",
        "types[].name": "string",
        "types[].durationMin": "number",
        "types[].personIds": "array",
        "types[].needsRoom": "boolean",
        "rooms[].id": "string",
        "rooms[].name": "string",
        "rooms[].bookable": "boolean",
        "withOptions[].id": "string",
        "withOptions[].name": "string",
        "allPeople[].id": "string",
        "allPeople[].name": "string",
        canEdit: "boolean",
        whyNotText: "string|null",
        aiLabel: "string",
      },
    },
  ],
  [
    "94",
    {
      method: "POST",
      path: `${T}/calendar/appointments/{appt}/move`,
      body: async () => {
        const a = ((await ownerGet("/calendar?view=week")).appts as Json[]).find((x) => x.id === id.appt)!;
        return { date: a.date, time: a.time, durationMin: a.durationMin };
      },
    },
  ],
  [
    "95",
    {
      method: "POST",
      path: `${T}/calendar/appointments/{appt}/status`,
      body: { status: "done" },
      fields: { message: "string" },
    },
  ],
  [
    "96",
    {
      method: "POST",
      path: `${T}/calendar/appointments`,
      body: async () => {
        const board = await ownerGet("/calendar?view=week");
        const type = (board.types as Json[]).find((t) => !t.needsRoom) ?? board.types[0];
        return {
          id: null,
          typeId: type.id,
          personId: type.personIds[0],
          roomId: null,
          title: "",
          clientName: "Rosa Diaz",
          clientPhone: "(239) 555-0777",
          date: "2031-03-04",
          time: "10:00",
          durationMin: type.durationMin,
          notes: "",
          overAway: false,
        };
      },
      fields: { message: "string" },
    },
  ],
  [
    "97",
    {
      method: "GET",
      path: `${T}/appointments`,
      fields: {
        ...Object.fromEntries(
          Object.entries({
            id: "string",
            ymd: "string",
            day: "string",
            time: "string",
            startMs: "number",
            lengthMin: "number",
            clientName: "string",
            clientPhone: "string|null",
            title: "string",
            typeId: "string|null",
            typeName: "string|null",
            typeColour: "string|null",
            personId: "string|null",
            personName: "string|null",
            roomId: "string|null",
            roomName: "string|null",
            status: "string",
            source: "string",
          }).map(([k, v]) => [`rows[].${k}`, v]),
        ),
        "stats[].key": "string",
        "stats[].label": "string",
        "stats[].value": "number",
        "stats[].cap": "string|null",
        "people[].id": "string",
        "types[].id": "string",
        "rooms[].id": "string",
        aiName: "string",
        cap: "number|null",
      },
    },
  ],
  [
    "98",
    {
      method: "GET",
      path: `${T}/providers`,
      fields: {
        "cards[].personId": "string",
        "cards[].name": "string",
        "cards[].title": "string|null",
        "cards[].specialty": "string|null",
        "cards[].active": "boolean",
        "cards[].priority": "number|null",
        "cards[].roomIds": "array",
        "cards[].hours": "string|null",
        "cards[].takes": "array",
        "cards[].pct": "number|null",
        "cards[].count": "number",
        "rooms[].id": "string",
        "rooms[].name": "string",
        aiName: "string",
        weekWords: "string",
        canConfigure: "boolean",
        whyNotText: "string|null",
      },
    },
  ],
  [
    "99",
    {
      method: "GET",
      path: `${T}/rooms`,
      fields: {
        date: "string",
        dayWords: "string",
        prevDate: "string",
        nextDate: "string",
        closed: "string|null",
        fromMin: "number",
        toMin: "number",
        nowMin: "number|null",
        open: "array",
        "lanes[].id": "string",
        "lanes[].name": "string",
        "lanes[].kindWords": "string",
        "lanes[].bookable": "boolean",
        "lanes[].equipment": "array",
        "lanes[].people": "array",
        "lanes[].items": "array",
        canEdit: "boolean",
        canConfigure: "boolean",
        whyNotText: "string|null",
      },
    },
  ],
  // outside the API
  ["update", { method: "GET", path: "/desk/update/linux/x86_64/0.1.0", who: "none", status: 204 }],
  ["forgot", { method: "GET", path: "/forgot", who: "none", bytes: /^text\/html/ }],
];

async function send(row: Row): Promise<Answer> {
  const token = row.who === "none" ? undefined : row.who === "agent" ? s.agent : s.owner;
  const headers: Record<string, string> = {};
  if (row.accept) headers.Accept = row.accept;
  if (row.form) {
    const res = await fetch(s.h.base + fill(row.path), {
      method: row.method,
      headers: { ...headers, Authorization: `Bearer ${token}` },
      body: row.form(),
    });
    const text = await res.text();
    const json = (res.headers.get("content-type") ?? "").includes("json");
    return { status: res.status, headers: res.headers, body: json ? JSON.parse(text) : null, text };
  }
  const raw = typeof row.body === "function" ? await (row.body as () => Promise<unknown>)() : row.body;
  const body = raw === undefined ? undefined : JSON.parse(fill(JSON.stringify(raw)));
  return s.h.call(row.method, fill(row.path), { token, body, headers });
}

describe("every route the client calls answers what it relies on", () => {
  it.each(ROUTES)("#%s", async (_n, row) => {
    const res = await send(row);
    const want = row.status ?? (row.bytes ? 200 : undefined);
    if (want) expect(res.status, res.text).toBe(want);
    else expect(res.status, res.text).toBeGreaterThanOrEqual(200);
    expect(res.status, res.text).toBeLessThan(want && want >= 400 ? 500 : 300);
    if (row.bytes) {
      expect(res.headers.get("content-type") ?? "").toMatch(row.bytes);
      expect(res.text.length).toBeGreaterThan(0);
      return;
    }
    if (res.status === 204) return;
    if (res.status >= 400) refusal(res);
    // every JSON answer has a JSON object body, `{}` at least
    expect(res.headers.get("content-type")).toMatch(/^application\/json/);
    expect(typeof res.body).toBe("object");
    expect(contract(res.body, row.fields ?? {})).toEqual([]);
  });
});

const isMp3 = (b: Buffer) =>
  b.subarray(0, 3).toString("latin1") === "ID3" || (b[0] === 0xff && (b[1] & 0xe0) === 0xe0);
const isPdf = (b: Buffer) => b.subarray(0, 5).toString("latin1") === "%PDF-";
const isPng = (b: Buffer) =>
  b.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));

describe("media answers are real files, not placeholders", () => {
  it.each<[string, string, string, (b: Buffer) => boolean]>([
    ["a call recording", "GET", `${T}/calls/{recorded}/recording`, isMp3],
    ["a voicemail", "GET", `${T}/voicemails/{vm}/audio?format=mp3`, isMp3],
    ["a spoken greeting", "POST", `${T}/greeting/preview`, isMp3],
    ["a fax", "GET", `${T}/faxes/{fax}/pdf`, isPdf],
    ["a text's picture", "GET", `${T}/messages/{text}/media/0`, isPng],
  ])("%s", async (_what, method, path, looksRight) => {
    const res = await fetch(s.h.base + fill(path), {
      method,
      headers: { Authorization: `Bearer ${s.owner}`, "Content-Type": "application/json" },
      body: method === "POST" ? JSON.stringify({ text: "Thanks for calling Harbor Dental." }) : undefined,
    });
    expect(res.status).toBe(200);
    const bytes = Buffer.from(await res.arrayBuffer());
    expect(bytes.length).toBeGreaterThan(100);
    expect(looksRight(bytes)).toBe(true);
  });
});

describe("a person without the grant is refused in every family", () => {
  // the agent holds only calls.view_own, messages.view and contacts.view
  it.each<[string, string, string, unknown?]>([
    ["faxes", "GET", "/faxes"],
    ["phones", "GET", "/devices"],
    ["people", "POST", "/people/create", { name: "X", email: "", mobile: "", extension: "", role: "user" }],
    ["hours", "PUT", "/hours", { weekly: [], timezone: "UTC", special_dates: [] }],
    ["forwarding", "POST", "/forwarding/start", { to: "(239) 555-0190", name: "", until: "" }],
    ["analytics", "GET", "/analytics?range=7d"],
    ["phone system", "GET", "/phone-system"],
    ["calendar", "GET", "/calendar?view=week"],
    ["providers", "GET", "/providers"],
    ["contact files", "POST", "/contacts/import", { step: "analyse", text: "a\n1", options: null }],
    ["calls: dialling", "POST", "/calls/dial", { to: "+12395550142" }],
    ["calls: recordings", "GET", "/calls/{recorded}/recording"],
    ["live calls", "POST", "/live-calls/take", { call_id: "{live}", extension_id: null }],
    [
      "text line access",
      "PUT",
      "/messages/lines/{line}/access",
      { user_id: "u-agent", view: true, send: true, manage: true },
    ],
  ])("%s", async (_family, method, path, body) => {
    const res = await s.h.call(method, fill(T + path), {
      token: s.agent,
      body: body === undefined ? undefined : JSON.parse(fill(JSON.stringify(body))),
    });
    expect(res.status, res.text).toBe(403);
    expect(refusal(res).code).toBe("permission_denied");
  });

  it("an own-scope person sees only their own calls, and not another's by its id", async () => {
    const mine = (await s.h.call("GET", `${T}/calls`, { token: s.agent })).body;
    expect(mine.scope).toBe("own");
    const all = (await s.h.call("GET", `${T}/calls`, { token: s.owner })).body.calls as Json[];
    const seen = new Set((mine.calls as Json[]).map((c) => c.id));
    const other = must(all.find((c) => !seen.has(c.id)));
    expect(seen.size).toBeGreaterThan(0);
    expect(seen.size).toBeLessThan(all.length);
    const res = await s.h.call("GET", `${T}/calls/${other.id}`, { token: s.agent });
    expect(res.status).toBe(404);
    refusal(res);
  });
});

describe("hostile input never breaks the service", () => {
  // A small seeded generator, so a failure can be replayed from the seed in its message.
  const rng = (seed: number) => () => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed / 0x7fffffff;
  };
  const HOSTILE: unknown[] = [
    null,
    true,
    -1,
    1e308,
    "",
    " ",
    "x".repeat(5000),
    "../../etc/passwd",
    "'; DROP TABLE calls; --",
    "<script>alert(1)</script>",
    "\u0000\uffff\ud800",
    [],
    [null, 1, "a"],
    {},
    { __proto__: { admin: true } },
    { constructor: { prototype: { polluted: true } } },
  ];
  const RAW = ["{", "[1,2", "null", "\u0000", '{"a":' + "[".repeat(5000), "not json at all", "0"];
  const PATHS = [
    (p: string) => p,
    (p: string) => p.replace(/\/[^/?]+(\?|$)/, "/..%2f..%2fsecret$1"),
    (p: string) => p.replace(/\/[^/?]+(\?|$)/, "/%00$1"),
    (p: string) => p.replace(/\/[^/?]+(\?|$)/, `/${"z".repeat(3000)}$1`),
    (p: string) => p.replace(/\/[^/?]+(\?|$)/, "/%E0%A4%A$1"),
    (p: string) => `${p}${p.includes("?") ? "&" : "?"}range=%ff&show[]=x&q=${"%25".repeat(200)}`,
    (p: string) => p.replace("/t/harbor-dental", "/t/..%2Fharbor-dental"),
  ];

  it("answers every route's mangled requests with a 4xx sentence or success, and stays up", async () => {
    const seed = Date.now() % 100_000;
    const random = rng(seed);
    const pick = <V>(list: readonly V[]): V => list[Math.floor(random() * list.length)];
    const until = Date.now() + 4000;
    let sent = 0;
    while (Date.now() < until) {
      const [n, row] = pick(ROUTES);
      const path = pick(PATHS)(fill(row.path));
      const method = random() < 0.85 ? row.method : pick(["GET", "POST", "PUT", "PATCH", "DELETE"]);
      let raw: string;
      const base = typeof row.body === "object" && row.body ? (row.body as Json) : {};
      const roll = random();
      if (roll < 0.3) raw = pick(RAW);
      else if (roll < 0.5) raw = JSON.stringify(pick(HOSTILE));
      else {
        const body: Json = { ...base };
        for (const key of Object.keys(body)) if (random() < 0.5) body[key] = pick(HOSTILE);
        if (random() < 0.3) body[pick(["__proto__", "constructor", "extra"])] = pick(HOSTILE);
        raw = JSON.stringify(body);
      }
      const res = await s.h.call(method, path, {
        token: random() < 0.9 ? s.owner : "forged-token",
        raw: method === "GET" ? undefined : raw,
        headers: { "Content-Type": random() < 0.9 ? "application/json" : "text/plain" },
      });
      const what = `#${n} ${method} ${path.slice(0, 120)} ${raw.slice(0, 80)} (seed ${seed})`;
      expect(res.status, what).toBeLessThan(500);
      if (res.status >= 400 && res.headers.get("content-type")?.includes("json")) refusal(res);
      sent++;
    }
    expect(sent).toBeGreaterThan(20);
    expect((await s.h.call("GET", "/healthz")).status).toBe(200);
    expect(({} as Json).admin).toBeUndefined();
    expect(({} as Json).polluted).toBeUndefined();
  }, 20_000);
});
