import type { TenantCtx } from "../context.js";
import { conflict } from "../http/errors.js";
import type { Appointment, Business } from "../state/types.js";
import { dayWords, minutesOf, rangeWords, weekdayOf, zoned } from "./dates.js";
import { openSpans } from "./hours.js";
import { runsFrontOffice } from "./roles.js";

export const WHY_NOT_EDIT = "Changing the calendar needs permission an owner can grant.";
export const WHY_NOT_CONFIGURE =
  "Providers and rooms are changed in the web console by an owner or an admin of this business.";

export const canEditCalendar = (c: TenantCtx) => runsFrontOffice(c);

export const startMin = (a: Appointment) => minutesOf(a.time);
export const endMin = (a: Appointment) => startMin(a) + a.durationMin;

export const personName = (biz: Business, id: string | null) =>
  (id && biz.people.find((p) => p.id === id)?.name) || null;

export const typeOf = (biz: Business, id: string | null) =>
  biz.calendar.types.find((t) => t.id === id) ?? null;
export const roomOf = (biz: Business, id: string | null) =>
  biz.calendar.rooms.find((r) => r.id === id) ?? null;

/** The first and last minute the grids show: the widest office day of the week, in whole hours,
 * stretched to any appointment outside it. */
export function gridBounds(biz: Business, appts: Appointment[] = []): { fromMin: number; toMin: number } {
  let from = Infinity;
  let to = -Infinity;
  for (const d of biz.hours.weekly ?? []) {
    if (!d.open) continue;
    from = Math.min(from, minutesOf(d.from));
    to = Math.max(to, minutesOf(d.to));
  }
  for (const a of appts) {
    from = Math.min(from, startMin(a));
    to = Math.max(to, endMin(a));
  }
  if (!Number.isFinite(from) || !Number.isFinite(to) || to - from >= 1440)
    return { fromMin: 480, toMin: 1080 };
  return { fromMin: Math.floor(from / 60) * 60, toMin: Math.min(1440, Math.ceil(to / 60) * 60) };
}

export function todayIn(c: TenantCtx): { ymd: string; minute: number } {
  const z = zoned(c.now, c.tenant.timezone);
  return { ymd: z.ymd, minute: z.minOfDay };
}

export const overlaps = (a0: number, a1: number, b0: number, b1: number) => a0 < b1 && b0 < a1;

/** The title an appointment is known by when none was typed. */
export function defaultTitle(biz: Business, typeId: string | null, client: string): string {
  const base = typeOf(biz, typeId)?.name ?? "Appointment";
  return client ? `${base} · ${client}` : base;
}

/** Checks a booking's place against the office hours, the other bookings of its person and room,
 * and the person's own calendar; fills in a free room when the type needs one and none is given. */
export function checkPlace(
  biz: Business,
  a: Appointment,
  options: { overAway: boolean; roomGiven: boolean },
): void {
  const start = startMin(a);
  const end = endMin(a);
  if (end > 1440) throw conflict("An appointment has to end on the day it starts.");
  const { spans, holiday } = openSpans(biz, a.date, weekdayOf(a.date));
  const day = dayWords(a.date);
  if (spans.length === 0) {
    throw conflict(
      holiday ? `The office is closed on ${day} (${holiday}).` : `The office is closed on ${day}.`,
    );
  }
  if (!spans.some((s) => start >= s.from && end <= s.to)) {
    const hours = spans.map((s) => rangeWords(s.from, s.to)).join(", ");
    throw conflict(`That is outside office time on ${day}: ${hours}.`);
  }
  if (a.status !== "booked") return;
  const type = typeOf(biz, a.typeId);
  if (type && type.personIds.length > 0 && a.personId && !type.personIds.includes(a.personId)) {
    throw conflict(`${personName(biz, a.personId)} doesn't take ${type.name} appointments.`);
  }
  const others = biz.calendar.appointments.filter(
    (o) =>
      o.id !== a.id &&
      o.status === "booked" &&
      o.date === a.date &&
      overlaps(start, end, startMin(o), endMin(o)),
  );
  const person = a.personId ? others.find((o) => o.personId === a.personId) : undefined;
  if (person) {
    throw conflict(
      `${personName(biz, a.personId)} already has ${person.title} from ${rangeWords(startMin(person), endMin(person))}.`,
    );
  }
  if (a.roomId) {
    const room = roomOf(biz, a.roomId)!;
    if (!room.bookable) throw conflict(`${room.name} is not taking bookings.`);
    const taken = others.find((o) => o.roomId === a.roomId);
    if (taken) {
      throw conflict(
        `${room.name} is taken from ${rangeWords(startMin(taken), endMin(taken))} by ${taken.title}.`,
      );
    }
  } else if (type?.needsRoom && !options.roomGiven) {
    // "Any free room": the person's own rooms first, then any other that takes bookings
    const provider = biz.calendar.providers.find((p) => p.personId === a.personId);
    const candidates = [...biz.calendar.rooms].sort(
      (x, y) => Number(provider?.roomIds.includes(y.id) ?? 0) - Number(provider?.roomIds.includes(x.id) ?? 0),
    );
    const free = candidates.find((r) => r.bookable && !others.some((o) => o.roomId === r.id));
    if (!free) throw conflict(`No room is free for a ${type.name} then.`);
    a.roomId = free.id;
  } else if (type?.needsRoom && biz.calendar.rooms.length > 0) {
    throw conflict(`A ${type.name} needs a room.`);
  }
  if (!options.overAway && a.personId) {
    const away = biz.calendar.away.find(
      (w) =>
        w.personId === a.personId &&
        w.date === a.date &&
        overlaps(start, end, minutesOf(w.from), minutesOf(w.to)),
    );
    if (away) {
      throw conflict(`${personName(biz, a.personId)} is busy on their own calendar then (${away.when}).`, {
        reason: "own_calendar_busy",
      });
    }
  }
}
