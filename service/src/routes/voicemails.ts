import type { TenantCtx } from "../context.js";
import { HttpError, forbidden, notFound } from "../http/errors.js";
import { bytes } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { flag } from "../http/validate.js";
import { callScope, visibleVoicemails } from "../model/scope.js";
import type { Voicemail } from "../state/types.js";
import type { VoicemailHeardResponse, VoicemailsResponse } from "../../../src/api/shapes/voicemail.js";

function requireVoicemail(c: TenantCtx): void {
  if (!callScope(c)) throw forbidden("You cannot see voicemail on this account. An owner here can grant it.");
}

function findVoicemail(c: TenantCtx): Voicemail {
  requireVoicemail(c);
  const vm = visibleVoicemails(c).find((v) => v.id === c.params.id);
  if (!vm) throw notFound("That message isn't in your voicemail.");
  return vm;
}

/** Their own mailbox, or an owner or administrator of the business. */
const canDelete = (c: TenantCtx, vm: Voicemail) =>
  vm.personId === c.person.id || c.member.role === "owner" || c.member.role === "admin";

const unheardCount = (c: TenantCtx) => visibleVoicemails(c).filter((v) => !v.heard).length;

export function registerVoicemails(r: Routes): void {
  r.tenant.get("/voicemails", (c) => {
    requireVoicemail(c);
    const list = [...visibleVoicemails(c)].sort(
      (a, b) => Date.parse(b.occurredAt) - Date.parse(a.occurredAt),
    );
    return {
      voicemails: list.map((vm) => {
        const person = c.biz.people.find((p) => p.id === vm.personId);
        return {
          id: vm.id,
          call_id: vm.callId,
          caller_name: vm.callerName,
          caller_number: vm.callerNumber,
          for_person: person?.name ?? null,
          mailbox: vm.mailbox,
          occurred_at: vm.occurredAt,
          duration_secs: vm.mediaKey ? c.app.media.secondsOf(vm.mediaKey, vm.durationSecs) : vm.durationSecs,
          heard: vm.heard,
          has_audio: vm.mediaKey !== null,
          transcript: vm.transcript,
          transcript_status: vm.transcriptStatus,
          can_delete: canDelete(c, vm),
        };
      }),
      unheard: unheardCount(c),
      scope: callScope(c) === "business" ? "business" : "own",
    } satisfies VoicemailsResponse;
  });

  r.tenant.get("/voicemails/:id/audio", async (c) => {
    const vm = findVoicemail(c);
    const format = c.query.get("format");
    if (format !== null && format !== "mp3") {
      throw new HttpError(400, "invalid_request", "Voicemail audio is available as mp3 only.");
    }
    if (!vm.mediaKey) throw notFound("This message has no recording yet.");
    const clip = await c.app.media.clip(vm.mediaKey);
    if (!clip.ok) throw new HttpError(503, "media_unavailable", clip.detail);
    return bytes(clip.bytes, "audio/mpeg", {
      "Content-Disposition": `inline; filename="voicemail-${vm.id}.mp3"`,
    });
  });

  r.tenant.post("/voicemails/:id/heard", async (c) => {
    const vm = findVoicemail(c);
    const heard = flag(await c.json(), "heard", "Heard");
    if (vm.heard !== heard) {
      vm.heard = heard;
      c.emit("calls");
    }
    return { unheard: unheardCount(c) } satisfies VoicemailHeardResponse;
  });

  r.tenant.delete("/voicemails/:id", (c) => {
    const vm = findVoicemail(c);
    if (!canDelete(c, vm)) {
      throw forbidden("Only the mailbox's owner or an administrator can delete this message.");
    }
    c.biz.voicemails = c.biz.voicemails.filter((v) => v.id !== vm.id);
    c.emit("calls");
    return { message: "The message is deleted." };
  });
}
