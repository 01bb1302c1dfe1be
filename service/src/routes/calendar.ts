import type { TenantCtx } from "../context.js";
import { badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { choice, optionalFlag, queryChoice, text } from "../http/validate.js";
import {
  HHMM,
  addDays,
  addMonths,
  daysBetween,
  dayWords,
  minutesOf,
  monthName,
  mondayOf,
  rangeWords,
  shortDay,
  shortMonth,
  validYmd,
  weekdayOf,
} from "../model/dates.js";
import { openSpans } from "../model/hours.js";
import {
  WHY_NOT_EDIT,
  canEditCalendar,
  checkPlace,
  defaultTitle,
  endMin,
  gridBounds,
  personName,
  roomOf,
  startMin,
  todayIn,
  typeOf,
} from "../model/schedule.js";
import { newId } from "../state/store.js";
import type { Appointment, Business } from "../state/types.js";

const VIEWS = ["day", "week", "month"] as const;
const STATUSES = ["booked", "done", "no_show", "cancelled"] as const;
const STATUS_DONE: Record<Appointment["status"], string> = {
  booked: "It is booked again.",
  done: "Marked as done.",
  no_show: "Marked as a no-show.",
  cancelled: "The appointment was cancelled.",
};

export function apptView(biz: Business, a: Appointment) {
  const type = typeOf(biz, a.typeId);
  const room = roomOf(biz, a.roomId);
  return {
    id: a.id,
    ymd: a.date,
    date: a.date,
    time: a.time,
    startMin: startMin(a),
    durationMin: a.durationMin,
    title: a.title,
    when: rangeWords(startMin(a), endMin(a)),
    dayWords: dayWords(a.date),
    status: a.status,
    source: a.source,
    typeId: a.typeId || null,
    typeName: type?.name ?? null,
    personId: a.personId || null,
    personName: personName(biz, a.personId),
    roomId: a.roomId,
    roomName: room?.name ?? null,
    clientName: a.clientName,
    clientPhone: a.clientPhone,
    notes: a.notes,
    pmsNote: a.pmsNote,
    colour: type?.colour ?? "cal-8",
  };
}

function title(view: (typeof VIEWS)[number], first: string, last: string, anchor: string): string {
  const [y, m] = anchor.split("-").map(Number);
  if (view === "day") return `${dayWords(anchor)}, ${y}`;
  if (view === "month") return `${monthName(m)} ${y}`;
  const [y0, m0, d0] = first.split("-").map(Number);
  const [y1, m1, d1] = last.split("-").map(Number);
  if (y0 !== y1) return `${shortMonth(m0)} ${d0}, ${y0} – ${shortMonth(m1)} ${d1}, ${y1}`;
  if (m0 !== m1) return `${shortMonth(m0)} ${d0} – ${shortMonth(m1)} ${d1}, ${y1}`;
  return `${shortMonth(m0)} ${d0} – ${d1}, ${y1}`;
}

function board(c: TenantCtx) {
  const biz = c.biz;
  const view = queryChoice(c.query, "view", "The view", VIEWS, "week");
  const asked = c.query.get("date");
  if (asked && !validYmd(asked))
    throw badRequest("The date must be a real date written YYYY-MM-DD.", { field: "date" });
  const today = todayIn(c);
  const date = asked || today.ymd;
  let first: string;
  let count: number;
  let prevDate: string;
  let nextDate: string;
  if (view === "day") {
    first = date;
    count = 1;
    prevDate = addDays(date, -1);
    nextDate = addDays(date, 1);
  } else if (view === "week") {
    first = mondayOf(date);
    count = 7;
    prevDate = addDays(date, -7);
    nextDate = addDays(date, 7);
  } else {
    const monthStart = `${date.slice(0, 8)}01`;
    const monthEnd = addDays(addMonths(monthStart, 1), -1);
    first = mondayOf(monthStart);
    count = Math.ceil((daysBetween(first, monthEnd) + 1) / 7) * 7;
    prevDate = addMonths(date, -1);
    nextDate = addMonths(date, 1);
  }
  const ymds = Array.from({ length: count }, (_, i) => addDays(first, i));
  const last = ymds[ymds.length - 1];
  const month = date.slice(0, 7);
  const appts = biz.calendar.appointments
    .filter((a) => a.date >= first && a.date <= last)
    .sort((a, b) => a.date.localeCompare(b.date) || a.time.localeCompare(b.time));
  const { fromMin, toMin } = gridBounds(biz, view === "month" ? [] : appts);
  const shown = view === "month" ? ymds.filter((y) => y.startsWith(month)) : ymds;
  const defaultDate = shown.includes(today.ymd) ? today.ymd : view === "day" ? date : shown[0];
  const providers = biz.calendar.providers.filter((p) => p.active);
  return {
    view,
    date,
    title: title(view, first, last, date),
    unit: view,
    prevDate,
    nextDate,
    defaultDate,
    nowYmd: today.ymd,
    nowMin: today.minute,
    fromMin,
    toMin,
    days: ymds.map((ymd) => {
      const weekday = weekdayOf(ymd);
      const { spans, holiday } = openSpans(biz, ymd, weekday);
      return {
        ymd,
        wd: shortDay(weekday),
        dayNum: Number(ymd.slice(8)),
        holiday,
        isToday: ymd === today.ymd,
        inMonth: view !== "month" || ymd.startsWith(month),
        open: spans,
        away: biz.calendar.away
          .filter((w) => w.date === ymd)
          .map((w) => ({
            from: minutesOf(w.from),
            to: minutesOf(w.to),
            who: personName(biz, w.personId) ?? "Someone",
            when: w.when,
          })),
      };
    }),
    appts: appts.map((a) => apptView(biz, a)),
    typeOrder: biz.calendar.types.map((t) => ({ id: t.id, name: t.name })),
    types: biz.calendar.types.map((t) => ({
      id: t.id,
      name: t.name,
      durationMin: t.durationMin,
      personIds: t.personIds,
      needsRoom: t.needsRoom,
    })),
    rooms: biz.calendar.rooms.map((r) => ({ id: r.id, name: r.name, bookable: r.bookable })),
    withOptions: providers.map((p) => ({ id: p.personId, name: personName(biz, p.personId) ?? "Someone" })),
    allPeople: biz.people.filter((p) => !p.deleted).map((p) => ({ id: p.id, name: p.name })),
    canEdit: canEditCalendar(c),
    whyNotText: canEditCalendar(c) ? "" : WHY_NOT_EDIT,
    aiLabel: biz.calendar.aiName,
  };
}

function requireEdit(c: TenantCtx): void {
  c.require("calendar.view");
  if (!canEditCalendar(c)) throw forbidden(WHY_NOT_EDIT);
}

function findAppt(c: TenantCtx): Appointment {
  const a = c.biz.calendar.appointments.find((x) => x.id === c.params.id);
  if (!a) throw notFound("That appointment is not on the calendar any more.");
  return a;
}

const fromPracticeSystem = () =>
  conflict("This appointment comes from your practice system. Change it there; the calendar follows.");

function readWhen(body: Record<string, unknown>) {
  const date = text(body, "date", "The date", { max: 10, nonBlank: true });
  if (!validYmd(date))
    throw badRequest("The date must be a real date written YYYY-MM-DD.", { field: "date" });
  const time = text(body, "time", "The time", { max: 5, nonBlank: true });
  if (!HHMM.test(time))
    throw badRequest("The time must be written HH:MM, from 00:00 to 23:59.", { field: "time" });
  const duration = body.durationMin;
  if (typeof duration !== "number" || !Number.isInteger(duration) || duration < 5 || duration > 1440) {
    throw badRequest("The length must be a whole number of minutes from 5 to 1440.", {
      field: "durationMin",
    });
  }
  return { date, time, durationMin: duration };
}

function readRoom(c: TenantCtx, body: Record<string, unknown>): { given: boolean; roomId: string | null } {
  if (!("roomId" in body)) return { given: false, roomId: null };
  const roomId = text(body, "roomId", "The room", { max: 60, optional: true }) || null;
  if (roomId && !roomOf(c.biz, roomId))
    throw badRequest("That room is not on this account.", { field: "roomId" });
  return { given: true, roomId };
}

export function registerCalendar(r: Routes): void {
  r.tenant.get("/calendar", (c) => {
    c.require("calendar.view");
    return board(c);
  });

  r.tenant.post("/calendar/appointments/:id/move", async (c) => {
    requireEdit(c);
    const appt = findAppt(c);
    const body = await c.json();
    const when = readWhen(body);
    const room = readRoom(c, body);
    const overAway = optionalFlag(body, "overAway", "Whether to book over their own calendar") ?? false;
    if (appt.source === "pms") throw fromPracticeSystem();
    const moved: Appointment = { ...appt, ...when, roomId: room.given ? room.roomId : appt.roomId };
    checkPlace(c.biz, moved, { overAway, roomGiven: true });
    Object.assign(appt, moved);
    const where = room.given && moved.roomId !== null ? ` in ${roomOf(c.biz, moved.roomId)?.name}` : "";
    return {
      message: `Moved to ${dayWords(moved.date)} at ${rangeWords(startMin(moved), endMin(moved))}${where}.`,
    };
  });

  r.tenant.post("/calendar/appointments/:id/status", async (c) => {
    requireEdit(c);
    const appt = findAppt(c);
    const status = choice(await c.json(), "status", "The status", STATUSES);
    if (status === appt.status) return { message: STATUS_DONE[status] };
    // booking it again has to find its place free again
    if (status === "booked") checkPlace(c.biz, { ...appt, status }, { overAway: true, roomGiven: true });
    appt.status = status;
    return { message: STATUS_DONE[status] };
  });

  r.tenant.post("/calendar/appointments", async (c) => {
    requireEdit(c);
    const body = await c.json();
    const id = text(body, "id", "The appointment", { max: 60, optional: true });
    const existing = id ? c.biz.calendar.appointments.find((a) => a.id === id) : undefined;
    if (id && !existing) throw notFound("That appointment is not on the calendar any more.");
    if (existing?.source === "pms") throw fromPracticeSystem();
    const typeId = text(body, "typeId", "The type", { max: 60, optional: true }) || null;
    if (typeId && !typeOf(c.biz, typeId)) throw badRequest("That appointment type is not on this account.");
    const personId = text(body, "personId", "Who it is with", { max: 60, optional: true }) || null;
    if (personId && !c.biz.people.some((p) => p.id === personId && !p.deleted)) {
      throw badRequest("That person is not on this account.", { field: "personId" });
    }
    const room = readRoom(c, body);
    const clientName = text(body, "clientName", "The client's name", { max: 120, optional: true }) ?? "";
    const clientPhone = text(body, "clientPhone", "The client's phone", { max: 40, optional: true }) ?? "";
    if (clientPhone && !/^[+\d\s().-]{3,40}$/.test(clientPhone)) {
      throw badRequest("The client's phone can hold only digits, spaces, +, -, ( and ).", {
        field: "clientPhone",
      });
    }
    const when = readWhen(body);
    const notes = text(body, "notes", "The notes", { max: 2000, optional: true }) ?? "";
    const titleText = text(body, "title", "The title", { max: 120, optional: true }) ?? "";
    const overAway = optionalFlag(body, "overAway", "Whether to book over their own calendar") ?? false;
    const draft: Appointment = {
      id: existing?.id ?? newId(c.app.state, "ap"),
      typeId: typeId ?? "",
      personId: personId ?? "",
      roomId: room.roomId,
      title: titleText || defaultTitle(c.biz, typeId, clientName),
      clientName,
      clientPhone,
      ...when,
      notes,
      status: existing?.status ?? "booked",
      source: existing?.source ?? "staff",
      pmsNote: existing?.pmsNote ?? null,
    };
    checkPlace(c.biz, draft, { overAway, roomGiven: false });
    if (existing) Object.assign(existing, draft);
    else c.biz.calendar.appointments.push(draft);
    const at = `${dayWords(draft.date)}, ${rangeWords(startMin(draft), endMin(draft))}`;
    return { message: existing ? `Saved ${draft.title} for ${at}.` : `Booked ${draft.title} for ${at}.` };
  });
}
