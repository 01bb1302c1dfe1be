// Area → screen, in one table. Every screen is its own chunk, so the first paint carries only the
// frame; an area without a line here shows the shared empty state under its title.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import type { AreaKey } from "./areas";
import type { ScreenProps } from "./screen-props";

export type Screen = LazyExoticComponent<ComponentType<ScreenProps>>;

/** A screen loaded on first visit, as its own chunk. */
export const lazyScreen = (load: () => Promise<{ default: ComponentType<ScreenProps> }>): Screen =>
  lazy(load);

export const SCREENS: Partial<Record<AreaKey, Screen>> = {
  home: lazyScreen(() => import("../screens/home/HomeScreen")),
  calls: lazyScreen(() => import("../screens/calls/CallsScreen")),
  voicemail: lazyScreen(() => import("../screens/voicemail/VoicemailScreen")),
  forwarding: lazyScreen(() => import("../screens/forwarding/ForwardingScreen")),
  myforwarding: lazyScreen(() => import("../screens/myforwarding/MyForwardingScreen")),
  greeting: lazyScreen(() => import("../screens/greeting/GreetingScreen")),
  contacts: lazyScreen(() => import("../screens/contacts/ContactsScreen")),
};

export function screenFor(area: AreaKey): Screen | null {
  return SCREENS[area] ?? null;
}

/** Whether this version has the area's screen, so its count can lead somewhere. */
export function hasScreen(area: AreaKey): boolean {
  return SCREENS[area] !== undefined;
}
