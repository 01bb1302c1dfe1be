import { useEffect, useRef, type MouseEvent, type RefObject } from "react";

export interface ModalOptions {
  /** The surface: the dialog, sheet or menu itself. */
  ref: RefObject<HTMLElement | null>;
  open: boolean;
  onClose: () => void;
  /** Modal (default): focus trapped, the rest of the window inert. False: a popover (focus in, Escape, focus back). */
  modal?: boolean;
  /** The element that takes focus first: a ref, or a selector inside the surface. */
  initialFocus?: RefObject<HTMLElement | null> | string;
  /** A backdrop outside the surface that must stay clickable so a press outside can close. */
  backdrop?: RefObject<HTMLElement | null>;
}

const FOCUSABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]",
].join(",");

/** Elements inside `root` that Tab can reach, in document order. */
export function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => el.tabIndex !== -1 && el.getAttribute("tabindex") !== "-1" && !el.closest("[inert],[hidden]"),
  );
}

interface Open {
  surface: HTMLElement;
  modal: boolean;
  close: () => void;
}

// Open surfaces, innermost last: Escape and Tab belong to the innermost one that can take them.
const stack: Open[] = [];
// What Escape closes on the page itself (an open item beside its list), innermost last. Asked only
// when no surface is open, so one press never closes a menu and the item under it together.
const pageEscapes: Array<() => void> = [];

/** Whether a modal surface is open; the shell's keyboard shortcuts stand still meanwhile. */
export function modalOpen(): boolean {
  return stack.some((s) => s.modal);
}

function onKey(e: KeyboardEvent): void {
  if (e.defaultPrevented) return;
  if (e.key === "Escape") {
    for (let i = stack.length - 1; i >= 0; i--) {
      const { surface, modal, close } = stack[i];
      // A popover answers only keys pressed inside it; a modal answers wherever focus strayed.
      if (!modal && !surface.contains(e.target as Node)) continue;
      e.preventDefault();
      e.stopPropagation();
      close();
      return;
    }
    if (stack.length === 0 && pageEscapes.length > 0) {
      e.preventDefault();
      pageEscapes[pageEscapes.length - 1]();
    }
    return;
  }
  if (e.key === "Tab") {
    const top = [...stack].reverse().find((s) => s.modal);
    if (top) trapTab(e, top.surface);
  }
}

function trapTab(e: KeyboardEvent, surface: HTMLElement): void {
  const items = focusables(surface);
  if (items.length === 0) {
    e.preventDefault();
    return;
  }
  const first = items[0];
  const last = items[items.length - 1];
  const active = document.activeElement;
  if (!active || !surface.contains(active)) {
    e.preventDefault();
    (e.shiftKey ? last : first).focus();
  } else if (!e.shiftKey && active === last) {
    e.preventDefault();
    first.focus();
  } else if (e.shiftKey && active === first) {
    e.preventDefault();
    last.focus();
  }
}

// Bubbling, so a control inside that uses Escape itself (a search box with text) can keep it.
function listen(): void {
  if (stack.length + pageEscapes.length === 0) document.addEventListener("keydown", onKey);
}

function unlisten(): void {
  if (stack.length + pageEscapes.length === 0) document.removeEventListener("keydown", onKey);
}

function push(entry: Open): void {
  listen();
  // Effects run children first, so a surface opening together with one inside it must go below it.
  const inside = stack.findIndex((o) => entry.surface.contains(o.surface));
  if (inside >= 0) stack.splice(inside, 0, entry);
  else stack.push(entry);
}

function remove(entry: Open): void {
  const at = stack.indexOf(entry);
  if (at >= 0) stack.splice(at, 1);
  unlisten();
}

/**
 * Escape for something open on the page itself rather than over it (a call beside its list). It
 * waits behind every dialog, sheet and popover: while one is open, Escape is theirs.
 */
export function useEscape(onEscape: () => void, enabled = true): void {
  const latest = useRef(onEscape);
  useEffect(() => {
    latest.current = onEscape;
  });
  useEffect(() => {
    if (!enabled) return;
    const entry = () => latest.current();
    listen();
    pageEscapes.push(entry);
    return () => {
      const at = pageEscapes.indexOf(entry);
      if (at >= 0) pageEscapes.splice(at, 1);
      unlisten();
    };
  }, [enabled]);
}

function firstFocus(surface: HTMLElement, initial: ModalOptions["initialFocus"]): HTMLElement {
  const chosen =
    typeof initial === "string" ? surface.querySelector<HTMLElement>(initial) : (initial?.current ?? null);
  if (chosen) return chosen;
  const current = surface.querySelector<HTMLElement>("[aria-current='page']");
  if (current) return current;
  const first = focusables(surface)[0];
  if (first) return first;
  if (!surface.hasAttribute("tabindex")) surface.setAttribute("tabindex", "-1");
  return surface;
}

/** Makes everything off the path from `surface` up to the body inert; returns what it changed. */
function inertOutside(surface: HTMLElement, keep: HTMLElement | null): HTMLElement[] {
  const changed: HTMLElement[] = [];
  let node: HTMLElement = surface;
  while (node.parentElement && node !== document.body) {
    for (const sibling of node.parentElement.children) {
      if (sibling === node || !(sibling instanceof HTMLElement)) continue;
      if (sibling.hasAttribute("inert") || (keep && sibling.contains(keep))) continue;
      sibling.setAttribute("inert", "");
      changed.push(sibling);
    }
    node = node.parentElement;
  }
  return changed;
}

/**
 * The backdrop's press handler: a press on the dimmed backdrop itself (not on the surface) closes.
 * The press's own focus change is cancelled, or it would land on the page after focus went back to
 * where it was before opening.
 */
export function closeOnBackdrop(onClose: () => void): (e: MouseEvent<HTMLElement>) => void {
  return (e) => {
    if (e.target !== e.currentTarget) return;
    e.preventDefault();
    onClose();
  };
}

/**
 * What every modal surface owes the keyboard and a screen reader: focus moves in when it opens,
 * Escape closes it, focus goes back where it was when it closes, and in the modal form Tab stays
 * inside while the rest of the window is inert.
 */
export function useModal({ ref, open, onClose, modal = true, initialFocus, backdrop }: ModalOptions): void {
  // The closing action and the first-element choice are taken when the surface opens; a redraw with
  // new functions must not run the opening again and steal focus back to the first control.
  const latest = useRef({ onClose, initialFocus, backdrop });
  useEffect(() => {
    latest.current = { onClose, initialFocus, backdrop };
  });

  useEffect(() => {
    const surface = ref.current;
    if (!open || !surface) return;
    const { onClose: close, initialFocus: initial, backdrop: bd } = latest.current;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const hadTabIndex = surface.hasAttribute("tabindex");

    const inerted = modal ? inertOutside(surface, bd?.current ?? null) : [];
    const entry: Open = { surface, modal, close };
    push(entry);
    firstFocus(surface, initial).focus();

    return () => {
      remove(entry);
      for (const el of inerted) el.removeAttribute("inert");
      if (!hadTabIndex && surface.getAttribute("tabindex") === "-1") surface.removeAttribute("tabindex");
      if (before && before.isConnected) before.focus();
    };
  }, [open, modal, ref]);
}
