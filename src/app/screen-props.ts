// What the root hands every screen. A module of its own, so a screen can name its props without
// importing the table of screens that imports it.
import type { AreaKey } from "./areas";

export interface ScreenProps {
  /** Raised whenever the area is opened for something; the screen is rebuilt on every change. */
  visit: number;
  /** Whether the list sits beside the detail at this width. */
  wide: boolean;
  /** Plain navigation: switch area, no intent, no rebuild. */
  navigate: (area: AreaKey) => void;
  /** The day another area asked the Calendar to show (YYYY-MM-DD), or none. */
  calendarDay?: string | null;
  /** Opens the Calendar at a day (Appointments and Rooms). */
  openCalendarDay?: (day: string) => void;
}
