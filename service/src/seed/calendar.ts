import { addDays, hhmm, minutesOf, rangeWords, weekdayOf, zoned } from "../model/dates.js";
import { openSpans } from "../model/hours.js";
import type { Appointment, Away, Business, Calendar } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import type { Seed } from "./context.js";

/** One recurring place in a person's day: at `time`, a `typeId` booking in `roomId`. */
interface Slot {
  personId: string;
  time: string;
  typeId: string;
  roomId: string | null;
}

interface Plan {
  calendar: Omit<Calendar, "appointments" | "away" | "aiName">;
  slots: Slot[];
  away: { personId: string; inDays: number; from: string; to: string; what: string }[];
  clients: [string, string][];
  pms: string | null;
}

const PLANS: Record<string, Plan> = {
  [HARBOR]: {
    calendar: {
      types: [
        {
          id: "ty-clean",
          name: "Cleaning",
          durationMin: 60,
          personIds: ["p-jordan"],
          needsRoom: true,
          colour: "cal-0",
        },
        {
          id: "ty-exam",
          name: "New patient exam",
          durationMin: 45,
          personIds: ["p-priya"],
          needsRoom: true,
          colour: "cal-1",
        },
        {
          id: "ty-crown",
          name: "Crown prep",
          durationMin: 90,
          personIds: ["p-priya"],
          needsRoom: true,
          colour: "cal-2",
        },
        {
          id: "ty-consult",
          name: "Consultation",
          durationMin: 30,
          personIds: [],
          needsRoom: false,
          colour: "cal-3",
        },
        {
          id: "ty-emergency",
          name: "Emergency visit",
          durationMin: 30,
          personIds: ["p-priya"],
          needsRoom: true,
          colour: "cal-4",
        },
      ],
      rooms: [
        {
          id: "rm-op1",
          name: "Operatory 1",
          kindWords: "Treatment room",
          bookable: true,
          equipment: ["Chair", "X-ray"],
          personIds: ["p-priya"],
        },
        {
          id: "rm-op2",
          name: "Operatory 2",
          kindWords: "Treatment room",
          bookable: true,
          equipment: ["Chair"],
          personIds: ["p-jordan"],
        },
        {
          id: "rm-hyg",
          name: "Hygiene room",
          kindWords: "Hygiene",
          bookable: true,
          equipment: ["Chair", "Ultrasonic scaler"],
          personIds: ["p-jordan"],
        },
        {
          id: "rm-op3",
          name: "Operatory 3",
          kindWords: "Treatment room",
          bookable: false,
          equipment: ["Chair (being replaced)"],
          personIds: [],
        },
      ],
      providers: [
        {
          personId: "p-priya",
          title: "Dentist",
          specialty: "General dentistry",
          active: true,
          priority: 1,
          roomIds: ["rm-op1"],
          hours: "Mon–Fri, office hours",
          takes: [],
        },
        {
          personId: "p-jordan",
          title: "Hygienist",
          specialty: "Preventive care",
          active: true,
          priority: 2,
          roomIds: ["rm-hyg", "rm-op2"],
          hours: "Mon–Thu, 8:00 AM – 5:00 PM",
          takes: [],
        },
        {
          personId: "p-reyes",
          title: "Dentist",
          specialty: "Endodontics",
          active: false,
          priority: 3,
          roomIds: ["rm-op3"],
          hours: "Retired in the spring",
          takes: [],
        },
      ],
    },
    slots: [
      { personId: "p-priya", time: "08:30", typeId: "ty-exam", roomId: "rm-op1" },
      { personId: "p-priya", time: "10:00", typeId: "ty-crown", roomId: "rm-op1" },
      { personId: "p-priya", time: "14:00", typeId: "ty-consult", roomId: null },
      { personId: "p-priya", time: "15:00", typeId: "ty-emergency", roomId: "rm-op1" },
      { personId: "p-jordan", time: "08:00", typeId: "ty-clean", roomId: "rm-hyg" },
      { personId: "p-jordan", time: "09:30", typeId: "ty-clean", roomId: "rm-op2" },
      { personId: "p-jordan", time: "13:30", typeId: "ty-clean", roomId: "rm-hyg" },
      { personId: "p-jordan", time: "15:00", typeId: "ty-clean", roomId: "rm-op2" },
    ],
    away: [
      { personId: "p-priya", inDays: 1, from: "14:00", to: "15:30", what: "Lunch and learn" },
      { personId: "p-jordan", inDays: 2, from: "09:00", to: "10:00", what: "Own appointment" },
    ],
    clients: [
      ["Maria Lopez", "+12395550142"],
      ["Daniel Price", "+12395550117"],
      ["James Okafor", "+12395550178"],
      ["Priscilla Wong", "+12395550125"],
      ["Grace Bell", "+12395550156"],
      ["Tom Becker", "+12395550171"],
      ["Helen Ward", "+12395550170"],
      ["Omar Haddad", "+12395550131"],
      ["Lucy Chen", "+12395550148"],
    ],
    pms: "Dentrix",
  },
  [LAKESIDE]: {
    calendar: {
      types: [
        {
          id: "ty-service",
          name: "Service call",
          durationMin: 60,
          personIds: ["p-mike", "p-rosa"],
          needsRoom: false,
          colour: "cal-5",
        },
        {
          id: "ty-boiler",
          name: "Boiler service",
          durationMin: 90,
          personIds: ["p-rosa"],
          needsRoom: false,
          colour: "cal-6",
        },
        {
          id: "ty-estimate",
          name: "Estimate",
          durationMin: 30,
          personIds: [],
          needsRoom: false,
          colour: "cal-7",
        },
      ],
      rooms: [],
      providers: [
        {
          personId: "p-mike",
          title: "Plumber",
          specialty: "Repairs",
          active: true,
          priority: 1,
          roomIds: [],
          hours: "Mon–Fri",
          takes: [],
        },
        {
          personId: "p-rosa",
          title: "Heating technician",
          specialty: "Boilers",
          active: true,
          priority: 2,
          roomIds: [],
          hours: "Mon–Sat",
          takes: [],
        },
      ],
    },
    slots: [
      { personId: "p-mike", time: "08:00", typeId: "ty-service", roomId: null },
      { personId: "p-mike", time: "10:00", typeId: "ty-estimate", roomId: null },
      { personId: "p-mike", time: "13:00", typeId: "ty-service", roomId: null },
      { personId: "p-rosa", time: "09:00", typeId: "ty-boiler", roomId: null },
      { personId: "p-rosa", time: "14:00", typeId: "ty-service", roomId: null },
    ],
    away: [{ personId: "p-rosa", inDays: 1, from: "12:00", to: "13:00", what: "Supplier visit" }],
    clients: [
      ["Ann Whitfield", "+13125550148"],
      ["Brookside Apartments", "+13125550110"],
      ["Luis Ortega", "+13125550163"],
      ["Janet Moss", "+13125550129"],
      ["Peter Novak", "+13125550152"],
    ],
    pms: null,
  },
};

function appointmentsFor(
  biz: Business,
  plan: Plan,
  today: string,
  away: Away[],
  id: (p: string) => string,
): Appointment[] {
  const out: Appointment[] = [];
  let n = 0;
  for (let offset = -10; offset <= 14; offset++) {
    const date = addDays(today, offset);
    const { spans } = openSpans(biz, date, weekdayOf(date));
    plan.slots.forEach((slot, s) => {
      n += 1;
      // a day is never fully booked: roughly one slot in four stays free
      if ((offset * 7 + s * 3 + 40) % 4 === 0) return;
      const type = plan.calendar.types.find((t) => t.id === slot.typeId)!;
      const start = minutesOf(slot.time);
      const end = start + type.durationMin;
      if (!spans.some((sp) => start >= sp.from && end <= sp.to)) return;
      if (
        away.some(
          (w) =>
            w.personId === slot.personId &&
            w.date === date &&
            start < minutesOf(w.to) &&
            minutesOf(w.from) < end,
        )
      )
        return;
      const [clientName, clientPhone] = plan.clients[n % plan.clients.length];
      const past = offset < 0;
      const status: Appointment["status"] = past
        ? n % 11 === 3
          ? "no_show"
          : n % 13 === 5
            ? "cancelled"
            : "done"
        : n % 17 === 6
          ? "cancelled"
          : "booked";
      const pms = plan.pms && n % 9 === 2;
      out.push({
        id: id("ap"),
        typeId: slot.typeId,
        personId: slot.personId,
        roomId: slot.roomId,
        title: `${type.name} · ${clientName}`,
        clientName,
        clientPhone,
        date,
        time: hhmm(start),
        durationMin: type.durationMin,
        notes: n % 5 === 0 ? "Prefers a text reminder the day before." : "",
        status,
        source: pms ? "pms" : n % 4 === 1 ? "ai" : "staff",
        pmsNote: pms ? `From ${plan.pms}: chart #${4400 + n}` : null,
      });
    });
  }
  return out;
}

export const seedCalendar: Seed = (state, ctx) => {
  for (const [tenant, plan] of Object.entries(PLANS)) {
    const biz = state.businesses.get(tenant);
    if (!biz) continue;
    const today = zoned(ctx.now, biz.tenant.timezone).ymd;
    const away: Away[] = plan.away.map((w) => ({
      personId: w.personId,
      date: addDays(today, w.inDays),
      from: w.from,
      to: w.to,
      when: `${w.what}, ${rangeWords(minutesOf(w.from), minutesOf(w.to))}`,
    }));
    biz.calendar = {
      ...structuredClone(plan.calendar),
      aiName: biz.calendar.aiName,
      away,
      appointments: [],
    };
    biz.calendar.appointments = appointmentsFor(biz, plan, today, away, ctx.id);
  }
};
