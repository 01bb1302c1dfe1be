/**
 * Work on screen that a restart would throw away. The quiet install (src/app/update.ts) waits
 * while any of it exists: words typed and not sent, a form or dialog whose fields differ from
 * what it loaded, or audio playing.
 */
import { useEffect } from "react";

const unsavedScreens = new Set<object>();
const detachedMedia = new Set<HTMLMediaElement>();

/**
 * Says that a screen holds changes it has not saved; the returned function withdraws that once
 * they are saved or dropped. Safe to call the returned function more than once.
 */
export function registerUnsaved(): () => void {
  const mark = {};
  unsavedScreens.add(mark);
  return () => {
    unsavedScreens.delete(mark);
  };
}

/** The hook form: registered for as long as `dirty` is true and the component is mounted. */
export function useUnsavedChanges(dirty: boolean): void {
  useEffect(() => (dirty ? registerUnsaved() : undefined), [dirty]);
}

/**
 * Audio made with `new Audio()` is not in the document, so a search of the page cannot find it;
 * a player that makes one lists it here for as long as it exists.
 */
export function trackMedia(media: HTMLMediaElement): () => void {
  detachedMedia.add(media);
  return () => {
    detachedMedia.delete(media);
  };
}

export function unsavedChangesPresent(): boolean {
  return unsavedScreens.size > 0;
}

/** Text boxes as people know them: text areas, text and search inputs, and inputs of no type. */
const TEXT_BOXES = 'textarea, input:not([type]), input[type="text" i], input[type="search" i]';

/** Whether the element takes part in layout: neither it nor a parent is hidden or undisplayed. */
function rendersInLayout(el: Element): boolean {
  const probe = el as Element & { checkVisibility?: () => boolean };
  if (typeof probe.checkVisibility === "function") return probe.checkVisibility();
  // jsdom has no layout and no checkVisibility; the styles it computes still say what is undisplayed.
  const view = el.ownerDocument.defaultView;
  for (let node: Element | null = el; node; node = node.parentElement) {
    if (node.hasAttribute("hidden") || view?.getComputedStyle(node).display === "none") return false;
  }
  return true;
}

/** Any rendered text box holding something other than blanks. A draft or a filled search box counts. */
export function unsentTextPresent(doc: Document): boolean {
  for (const box of Array.from(doc.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>(TEXT_BOXES))) {
    if (box.value.trim() !== "" && rendersInLayout(box)) return true;
  }
  return false;
}

function playing(media: HTMLMediaElement): boolean {
  return !media.paused && !media.ended;
}

export function audioPlaying(doc: Document): boolean {
  for (const media of Array.from(doc.querySelectorAll<HTMLMediaElement>("audio, video"))) {
    if (playing(media)) return true;
  }
  for (const media of detachedMedia) if (playing(media)) return true;
  return false;
}

/** Whether restarting now would lose something a person is in the middle of. */
export function workAtRisk(doc: Document = document): boolean {
  return unsavedChangesPresent() || unsentTextPresent(doc) || audioPlaying(doc);
}
