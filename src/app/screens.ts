// Area → screen, in one table. Every screen is its own chunk, so the first paint carries only the
// frame; an area without a line here shows the shared empty state under its title.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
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

export type Screen = LazyExoticComponent<ComponentType<ScreenProps>>;

/** A screen loaded on first visit, as its own chunk. */
export const lazyScreen = (load: () => Promise<{ default: ComponentType<ScreenProps> }>): Screen =>
  lazy(load);

export const SCREENS: Partial<Record<AreaKey, Screen>> = {
  home: lazyScreen(() => import("../screens/home/HomeScreen")),
  calls: lazyScreen(() => import("../screens/calls/CallsScreen")),
  voicemail: lazyScreen(() => import("../screens/voicemail/VoicemailScreen")),
};

export function screenFor(area: AreaKey): Screen | null {
  return SCREENS[area] ?? null;
}
