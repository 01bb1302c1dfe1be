import type { TenantCtx } from "../context.js";
import type {
  CallRecord,
  ChatMessage,
  ChatThread,
  TextMessage,
  TextThread,
  Voicemail,
} from "../state/types.js";

export type CallScope = "business" | "own";

/** Whose calls and voicemail a person sees: the business's with `calls.view`, their own with
 * `calls.view_own` or `calls.originate`, none otherwise. */
export function callScope(c: TenantCtx): CallScope | null {
  if (c.can("calls.view")) return "business";
  if (c.can("calls.view_own") || c.can("calls.originate")) return "own";
  return null;
}

export function visibleCalls(c: TenantCtx): CallRecord[] {
  const scope = callScope(c);
  if (!scope) return [];
  if (scope === "business") return c.biz.calls;
  return c.biz.calls.filter((call) => call.personIds.includes(c.person.id));
}

export function visibleVoicemails(c: TenantCtx): Voicemail[] {
  const scope = callScope(c);
  if (!scope) return [];
  if (scope === "business") return c.biz.voicemails;
  return c.biz.voicemails.filter((vm) => vm.personId === c.person.id);
}

/** Text threads on lines this account may view. */
export function visibleThreads(c: TenantCtx): TextThread[] {
  if (!c.can("messages.view")) return [];
  const lines = new Set(
    c.biz.textLines.filter((l) => l.access.some((a) => a.userId === c.user.id && a.view)).map((l) => l.id),
  );
  return c.biz.textThreads.filter((t) => lines.has(t.lineId));
}

export function threadMessages(c: TenantCtx, thread: TextThread): TextMessage[] {
  return c.biz.textMessages.filter((m) => m.threadKey === thread.key && !m.deleted);
}

/** Waiting for a reply: the customer spoke last. */
export function unanswered(messages: TextMessage[]): boolean {
  return messages.at(-1)?.direction === "in";
}

export function myChatThreads(c: TenantCtx): ChatThread[] {
  return c.biz.chatThreads.filter((t) => t.memberIds.includes(c.person.id));
}

export function chatMessagesOf(c: TenantCtx, thread: ChatThread): ChatMessage[] {
  return c.biz.chatMessages.filter((m) => m.threadId === thread.id && !m.deleted);
}

/** Messages somebody else wrote after this person last read the thread. */
export function unreadChat(c: TenantCtx, thread: ChatThread): ChatMessage[] {
  const readAt = thread.readAt[c.person.id] ?? 0;
  return chatMessagesOf(c, thread).filter((m) => m.authorId !== c.person.id && Date.parse(m.at) > readAt);
}

export function chatThreadName(c: TenantCtx, thread: ChatThread): string {
  if (thread.name) return thread.name;
  const others = thread.memberIds
    .filter((id) => id !== c.person.id)
    .map((id) => c.biz.people.find((p) => p.id === id)?.name ?? "Someone");
  return others.join(", ") || c.person.name;
}
