import type { TenantCtx } from "../context.js";
import { badRequest } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import {
  addDays,
  dayName,
  dayWords,
  mondayOf,
  rangeWords,
  shortDay,
  shortMonth,
  validYmd,
  weekdayOf,
  zonedMs,
} from "../model/dates.js";
import { openSpans } from "../model/hours.js";
import { manages, requireProvidersRooms } from "../model/roles.js";
import {
  WHY_NOT_CONFIGURE,
  WHY_NOT_EDIT,
  canEditCalendar,
  endMin,
  gridBounds,
  personName,
  roomOf,
  startMin,
  todayIn,
  typeOf,
} from "../model/schedule.js";
import type { Appointment, Business } from "../state/types.js";

/** The most rows the appointments list sends. */
export const APPOINTMENTS_CAP = 500;

function thisWeek(c: TenantCtx): { first: string; last: string; words: string } {
  const first = mondayOf(todayIn(c).ymd);
  const last = addDays(first, 6);
  const [, m0, d0] = first.split("-").map(Number);
  const [, m1, d1] = last.split("-").map(Number);
  const span =
    m0 === m1 ? `${shortMonth(m0)} ${d0} – ${d1}` : `${shortMonth(m0)} ${d0} – ${shortMonth(m1)} ${d1}`;
  return { first, last, words: `This week, ${span}` };
}

const inWeek = (a: Appointment, w: { first: string; last: string }) => a.date >= w.first && a.date <= w.last;

function shortDayWords(ymd: string): string {
  const [, m, d] = ymd.split("-").map(Number);
  return `${shortDay(weekdayOf(ymd))}, ${shortMonth(m)} ${d}`;
}

function appointments(c: TenantCtx) {
  const biz = c.biz;
  const tz = c.tenant.timezone;
  const ai = biz.calendar.aiName;
  const sorted = [...biz.calendar.appointments].sort(
    (a, b) => a.date.localeCompare(b.date) || a.time.localeCompare(b.time),
  );
  const week = thisWeek(c);
  const weekly = biz.calendar.appointments.filter((a) => inWeek(a, week));
  const byAi = weekly.filter((a) => a.source === "ai" && a.status !== "cancelled").length;
  const booked = weekly.filter((a) => a.status !== "cancelled").length;
  return {
    rows: sorted.slice(0, APPOINTMENTS_CAP).map((a) => {
      const type = typeOf(biz, a.typeId);
      const room = roomOf(biz, a.roomId);
      return {
        id: a.id,
        ymd: a.date,
        day: shortDayWords(a.date),
        time: rangeWords(startMin(a), endMin(a)),
        startMs: zonedMs(a.date, startMin(a), tz),
        lengthMin: a.durationMin,
        clientName: a.clientName,
        clientPhone: a.clientPhone,
        title: a.title,
        typeId: type?.id ?? null,
        typeName: type?.name ?? null,
        typeColour: type?.colour ?? null,
        personId: a.personId || null,
        personName: personName(biz, a.personId),
        roomId: room?.id ?? null,
        roomName: room?.name ?? null,
        status: a.status,
        source: a.source,
      };
    }),
    stats: [
      { key: "booked", label: "Booked", value: booked, cap: week.words },
      {
        key: "by_ai",
        label: `Booked by ${ai}`,
        value: byAi,
        cap: booked ? `${Math.round((byAi / booked) * 100)}% of this week's` : "None yet this week",
      },
      {
        key: "cancelled",
        label: "Cancelled",
        value: weekly.filter((a) => a.status === "cancelled").length,
        cap: week.words,
      },
      {
        key: "no_show",
        label: "No-shows",
        value: weekly.filter((a) => a.status === "no_show").length,
        cap: week.words,
      },
    ],
    people: biz.calendar.providers.map((p) => ({
      id: p.personId,
      name: personName(biz, p.personId) ?? "Someone",
    })),
    types: biz.calendar.types.map((t) => ({ id: t.id, name: t.name })),
    rooms: biz.calendar.rooms.map((r) => ({ id: r.id, name: r.name })),
    aiName: ai || null,
    cap: APPOINTMENTS_CAP,
  };
}

/** Office minutes in the week for one provider, the denominator of how full they are. */
function openMinutes(biz: Business, first: string): number {
  let total = 0;
  for (let i = 0; i < 7; i++) {
    const ymd = addDays(first, i);
    for (const s of openSpans(biz, ymd, weekdayOf(ymd)).spans) total += s.to - s.from;
  }
  return total;
}

function providers(c: TenantCtx) {
  const biz = c.biz;
  const week = thisWeek(c);
  const open = openMinutes(biz, week.first);
  return {
    cards: [...biz.calendar.providers]
      .sort((a, b) => a.priority - b.priority)
      .map((p) => {
        const theirs = biz.calendar.appointments.filter(
          (a) => a.personId === p.personId && inWeek(a, week) && a.status !== "cancelled",
        );
        const minutes = theirs.reduce((sum, a) => sum + a.durationMin, 0);
        const person = biz.people.find((x) => x.id === p.personId);
        return {
          personId: p.personId,
          name: person?.name ?? "Someone",
          title: p.title,
          specialty: p.specialty,
          active: p.active,
          priority: p.priority,
          roomIds: p.roomIds,
          hours: p.hours,
          takes: biz.calendar.types.filter((t) => t.personIds.includes(p.personId)).map((t) => t.name),
          pct: p.active && open > 0 ? Math.min(100, Math.round((minutes / open) * 100)) : null,
          count: theirs.length,
        };
      }),
    rooms: biz.calendar.rooms.map((r) => ({ id: r.id, name: r.name })),
    aiName: biz.calendar.aiName || null,
    weekWords: week.words,
    canConfigure: manages(c),
    whyNotText: manages(c) ? "" : WHY_NOT_CONFIGURE,
  };
}

function rooms(c: TenantCtx) {
  const biz = c.biz;
  const asked = c.query.get("date");
  if (asked && !validYmd(asked))
    throw badRequest("The date must be a real date written YYYY-MM-DD.", { field: "date" });
  const today = todayIn(c);
  const date = asked || today.ymd;
  const weekday = weekdayOf(date);
  const { spans, holiday } = openSpans(biz, date, weekday);
  const day = biz.calendar.appointments.filter((a) => a.date === date);
  const { fromMin, toMin } = gridBounds(
    biz,
    day.filter((a) => a.roomId),
  );
  const canEdit = canEditCalendar(c);
  return {
    date,
    dayWords: dayWords(date),
    prevDate: addDays(date, -1),
    nextDate: addDays(date, 1),
    closed: spans.length > 0 ? null : holiday ? `Closed for ${holiday}.` : `Closed on ${dayName(weekday)}s.`,
    fromMin,
    toMin,
    nowMin: date === today.ymd ? today.minute : null,
    open: spans.map((s) => ({ from: s.from, to: s.to })),
    lanes: biz.calendar.rooms.map((room) => ({
      id: room.id,
      name: room.name,
      kindWords: room.kindWords,
      bookable: room.bookable,
      equipment: room.equipment,
      people: room.personIds.map((id) => personName(biz, id)).filter((n): n is string => !!n),
      items: day
        .filter((a) => a.roomId === room.id)
        .sort((a, b) => a.time.localeCompare(b.time))
        .map((a) => ({
          id: a.id,
          startMin: startMin(a),
          endMin: endMin(a),
          when: rangeWords(startMin(a), endMin(a)),
          title: a.title,
          client: a.clientName,
          typeName: typeOf(biz, a.typeId)?.name ?? null,
          who: personName(biz, a.personId) ?? "",
          colour: typeOf(biz, a.typeId)?.colour ?? "cal-8",
          dim: a.status !== "booked",
          movable: a.status === "booked" && a.source !== "pms",
          ai: a.source === "ai",
        })),
    })),
    canEdit,
    canConfigure: manages(c),
    whyNotText: !canEdit ? WHY_NOT_EDIT : manages(c) ? "" : WHY_NOT_CONFIGURE,
  };
}

export function registerSchedule(r: Routes): void {
  r.tenant.get("/appointments", (c) => {
    c.require("calendar.view");
    return appointments(c);
  });

  r.tenant.get("/providers", (c) => {
    c.require("calendar.view");
    requireProvidersRooms(c);
    return providers(c);
  });

  r.tenant.get("/rooms", (c) => {
    c.require("calendar.view");
    requireProvidersRooms(c);
    return rooms(c);
  });
}
