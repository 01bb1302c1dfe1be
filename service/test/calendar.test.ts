import { beforeAll, describe, expect, it } from "vitest";
import { HARBOR, LAKESIDE, refusal, shape, serviceForFile } from "./helpers.js";

/** an open Wednesday weeks ahead, past every seeded booking */
let day: string;
const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();
beforeAll(async () => {
  let at = Date.now() + 16 * 86_400_000;
  for (;;) {
    const ymd = new Date(at).toISOString().slice(0, 10);
    const board = (await s.h.call("GET", `${T}/calendar?view=day&date=${ymd}`, { token: s.owner })).body;
    if (new Date(`${ymd}T12:00:00Z`).getUTCDay() === 3 && board.days[0].open.length === 2) {
      day = ymd;
      break;
    }
    at += 86_400_000;
  }
});

const booking = (change: Record<string, unknown> = {}) => ({
  id: null,
  typeId: "ty-crown",
  personId: "p-priya",
  roomId: null,
  title: "",
  clientName: "Maria Lopez",
  clientPhone: "+1 239 555 0142",
  date: day,
  time: "09:00",
  durationMin: 90,
  notes: "",
  overAway: false,
  ...change,
});
const board = async (date = day) =>
  (await s.h.call("GET", `${T}/calendar?view=day&date=${date}`, { token: s.owner })).body;

describe("calendar board", () => {
  it.each([
    ["day", 1],
    ["week", 7],
    ["month", 0],
  ] as const)("draws the %s view", async (view, days) => {
    const res = await s.h.call("GET", `${T}/calendar?view=${view}`, { token: s.owner });
    expect(res.status).toBe(200);
    const b = res.body;
    shape(b, {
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
      days: "array",
      appts: "array",
      typeOrder: "array",
      types: "array",
      rooms: "array",
      withOptions: "array",
      allPeople: "array",
      canEdit: "boolean",
      whyNotText: "string",
      aiLabel: "string",
    });
    if (days) expect(b.days).toHaveLength(days);
    else expect(b.days.length % 7).toBe(0);
    shape(b.days[0], {
      ymd: "string",
      wd: "string",
      dayNum: "number",
      holiday: "string|null",
      isToday: "boolean",
      inMonth: "boolean",
      open: "array",
      away: "array",
    });
    expect(b.nowYmd).toBe(b.date);
    if (view !== "day") {
      expect(b.appts.length).toBeGreaterThan(0);
      shape(b.appts[0], {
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
        clientPhone: "string",
        notes: "string",
        pmsNote: "string|null",
        colour: "string",
      });
      expect(b.appts[0].colour).toMatch(/^cal-[0-8]$/);
    }
  });

  it.each([
    ["a view it does not know", "?view=year"],
    ["a date that is not one", "?view=day&date=2030-02-31"],
  ])("refuses %s", async (_why, query) => {
    const res = await s.h.call("GET", `${T}/calendar${query}`, { token: s.owner });
    expect(res.status).toBe(400);
    refusal(res);
  });

  it("refuses a person without the calendar grant", async () => {
    const res = await s.h.call("GET", `${T}/calendar`, { token: s.agent });
    expect(res.status).toBe(403);
    expect(refusal(res).code).toBe("permission_denied");
  });
});

describe("booking, moving and status", () => {
  let id: string;

  it("books into any free room when the type needs one", async () => {
    const res = await s.h.call("POST", `${T}/calendar/appointments`, { token: s.owner, body: booking() });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/^Booked Crown prep · Maria Lopez/);
    const appt = (await board()).appts.find((a: { clientName: string }) => a.clientName === "Maria Lopez");
    expect(appt).toMatchObject({ time: "09:00", roomName: "Operatory 1", status: "booked", source: "staff" });
    id = appt.id;
  });

  it.each<[string, Record<string, unknown>, RegExp]>([
    [
      "the same person twice",
      { typeId: "ty-consult", time: "10:00", durationMin: 30 },
      /already has Crown prep/,
    ],
    [
      "a room already taken",
      { typeId: "ty-clean", personId: "p-jordan", roomId: "rm-op1", time: "10:00", durationMin: 60 },
      /Operatory 1 is taken/,
    ],
    ["a room not taking bookings", { time: "13:00", roomId: "rm-op3" }, /not taking bookings/],
    ["the lunch hour", { time: "12:00", durationMin: 30, typeId: "ty-consult" }, /outside office time/],
    [
      "a type the person doesn't take",
      { typeId: "ty-clean", time: "14:00", durationMin: 60 },
      /doesn't take Cleaning/,
    ],
    [
      "a day past midnight",
      { typeId: "ty-consult", time: "23:30", durationMin: 60 },
      /end on the day it starts/,
    ],
  ])("refuses %s", async (_why, change, words) => {
    const res = await s.h.call("POST", `${T}/calendar/appointments`, {
      token: s.owner,
      body: booking(change),
    });
    expect(res.status).toBe(409);
    expect(refusal(res).message).toMatch(words);
  });

  it.each<[string, Record<string, unknown>, RegExp]>([
    ["a time that is not one", { time: "9am" }, /HH:MM/],
    ["a length that is not a number", { durationMin: "90" }, /whole number of minutes/],
    ["an unknown room", { roomId: "rm-nowhere" }, /room/],
    ["an unknown type", { typeId: "ty-nothing" }, /type/],
  ])("refuses %s as bad input", async (_why, change, words) => {
    const res = await s.h.call("POST", `${T}/calendar/appointments`, {
      token: s.owner,
      body: booking(change),
    });
    expect(res.status).toBe(400);
    expect(refusal(res).message).toMatch(words);
  });

  it("asks before booking over the person's own calendar, and books when told to", async () => {
    s.h.service.app.state.businesses.get(HARBOR)!.calendar.away.push({
      personId: "p-jordan",
      date: day,
      from: "14:00",
      to: "15:00",
      when: "Dentist, 2:00 – 3:00 PM",
    });
    const body = booking({
      typeId: "ty-clean",
      personId: "p-jordan",
      time: "14:00",
      durationMin: 60,
      clientName: "Tom Becker",
    });
    const first = await s.h.call("POST", `${T}/calendar/appointments`, { token: s.owner, body });
    expect(first.status).toBe(409);
    expect(refusal(first)).toMatchObject({ code: "conflict", reason: "own_calendar_busy" });
    const second = await s.h.call("POST", `${T}/calendar/appointments`, {
      token: s.owner,
      body: { ...body, overAway: true },
    });
    expect(second.status).toBe(200);
    expect((await board()).days[0].away[0]).toMatchObject({ from: 840, to: 900, who: "Jordan Kim" });
  });

  it("moves a booking and refuses a move onto a closed day", async () => {
    const moved = await s.h.call("POST", `${T}/calendar/appointments/${id}/move`, {
      token: s.owner,
      body: { date: day, time: "13:15", durationMin: 90 },
    });
    expect(moved.status).toBe(200);
    expect((await board()).appts.find((a: { id: string }) => a.id === id)).toMatchObject({
      time: "13:15",
      startMin: 795,
    });
    const sunday = new Date(Date.parse(`${day}T12:00:00Z`) + 4 * 86_400_000).toISOString().slice(0, 10);
    const closed = await s.h.call("POST", `${T}/calendar/appointments/${id}/move`, {
      token: s.owner,
      body: { date: sunday, time: "09:00", durationMin: 90 },
    });
    expect(closed.status).toBe(409);
    expect(refusal(closed).message).toMatch(/closed/);
  });

  it("leaves a practice system's booking to the practice system", async () => {
    const pms = s.h.service.app.state.businesses
      .get(HARBOR)!
      .calendar.appointments.find((a) => a.source === "pms")!;
    const res = await s.h.call("POST", `${T}/calendar/appointments/${pms.id}/move`, {
      token: s.owner,
      body: { date: pms.date, time: pms.time, durationMin: pms.durationMin + 15 },
    });
    expect(res.status).toBe(409);
    expect(refusal(res).message).toMatch(/practice system/);
  });

  it("changes the status and books it back only where its place is free", async () => {
    expect(
      (
        await s.h.call("POST", `${T}/calendar/appointments/${id}/status`, {
          token: s.owner,
          body: { status: "cancelled" },
        })
      ).status,
    ).toBe(200);
    // somebody else takes the room in the meantime
    const taken = await s.h.call("POST", `${T}/calendar/appointments`, {
      token: s.owner,
      body: booking({
        typeId: "ty-emergency",
        time: "13:30",
        durationMin: 30,
        roomId: "rm-op1",
        clientName: "Grace Bell",
      }),
    });
    expect(taken.status).toBe(200);
    const back = await s.h.call("POST", `${T}/calendar/appointments/${id}/status`, {
      token: s.owner,
      body: { status: "booked" },
    });
    expect(back.status).toBe(409);
    const bad = await s.h.call("POST", `${T}/calendar/appointments/${id}/status`, {
      token: s.owner,
      body: { status: "maybe" },
    });
    expect(bad.status).toBe(400);
  });

  it("lets the front desk of the other business change its calendar, and nobody change somebody else's", async () => {
    const taylor = await s.h.loginTwoStep();
    const lake = (await s.h.call("GET", `/api/desk/v1/t/${LAKESIDE}/calendar`, { token: taylor })).body;
    expect(lake.canEdit).toBe(true);
    const res = await s.h.call("POST", `${T}/calendar/appointments/${id}/status`, {
      token: taylor,
      body: { status: "done" },
    });
    expect(res.status).toBe(403);
  });
});

describe("appointments, providers and rooms", () => {
  it("lists the appointments with this week's figures", async () => {
    const res = await s.h.call("GET", `${T}/appointments`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      rows: "array",
      stats: "array",
      people: "array",
      types: "array",
      rooms: "array",
      aiName: "string",
      cap: "number",
    });
    shape(res.body.rows[0], {
      id: "string",
      ymd: "string",
      day: "string",
      time: "string",
      startMs: "number",
      lengthMin: "number",
      clientName: "string",
      clientPhone: "string",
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
    });
    expect(res.body.stats.map((s: { key: string }) => s.key)).toEqual([
      "booked",
      "by_ai",
      "cancelled",
      "no_show",
    ]);
  });

  it("shows the providers, retired ones included", async () => {
    const res = await s.h.call("GET", `${T}/providers`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      cards: "array",
      rooms: "array",
      aiName: "string",
      weekWords: "string",
      canConfigure: "boolean",
      whyNotText: "string",
    });
    const retired = res.body.cards.find((c: { active: boolean }) => !c.active);
    expect(retired).toMatchObject({ name: "Dr. Alan Reyes", pct: null });
    shape(res.body.cards[0], {
      personId: "string",
      name: "string",
      title: "string",
      specialty: "string",
      priority: "number",
      roomIds: "array",
      hours: "string",
      takes: "array",
      pct: "number",
      count: "number",
    });
  });

  it("draws a day of rooms", async () => {
    const res = await s.h.call("GET", `${T}/rooms?date=${day}`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      date: "string",
      dayWords: "string",
      prevDate: "string",
      nextDate: "string",
      closed: "null",
      fromMin: "number",
      toMin: "number",
      nowMin: "null",
      open: "array",
      lanes: "array",
      canEdit: "boolean",
      canConfigure: "boolean",
      whyNotText: "string",
    });
    const op1 = res.body.lanes.find((l: { id: string }) => l.id === "rm-op1");
    shape(op1.items[0], {
      id: "string",
      startMin: "number",
      endMin: "number",
      when: "string",
      title: "string",
      client: "string",
      typeName: "string|null",
      who: "string",
      colour: "string",
      dim: "boolean",
      movable: "boolean",
      ai: "boolean",
    });
    const closed = await s.h.call(
      "GET",
      `${T}/rooms?date=${new Date(Date.parse(`${day}T12:00:00Z`) + 4 * 86_400_000).toISOString().slice(0, 10)}`,
      { token: s.owner },
    );
    expect(closed.body.closed).toBe("Closed on Sundays.");
  });

  it.each(["/providers", "/rooms"])("refuses %s where providers and rooms are switched off", async (path) => {
    const res = await s.h.call("GET", `/api/desk/v1/t/${LAKESIDE}${path}`, { token: s.owner });
    expect(res.status).toBe(403);
    expect(refusal(res).message).toMatch(/not switched on for Lakeside/);
  });
});
