import { randomBytes } from "node:crypto";
import type { TenantCtx } from "../context.js";
import { badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { choice, text } from "../http/validate.js";
import { hashPassword } from "../identity/passwords.js";
import { extensionHolder, phonesOnExtension } from "../model/extensions.js";
import { displayNumber, toE164 } from "../model/numbers.js";
import { ROLE_GRANTS, manages } from "../model/roles.js";
import { newId, userByEmail } from "../state/store.js";
import type { Person } from "../state/types.js";

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
/** Numbers the phone system keeps for itself. */
const RESERVED = /^(911|933|988|[0-9]11)$/;

function readDetails(body: Record<string, unknown>) {
  const name = text(body, "name", "The name", { max: 80, nonBlank: true });
  const email = (text(body, "email", "The email", { max: 200, optional: true }) ?? "").toLowerCase();
  if (email && !EMAIL.test(email))
    throw badRequest("That email does not look like an email address.", { field: "email" });
  const mobileText = text(body, "mobile", "The mobile number", { max: 40, optional: true }) ?? "";
  const mobile = mobileText ? toE164(mobileText) : null;
  if (mobileText && !mobile) {
    throw badRequest("That mobile number can't be read. Type ten digits, or + and the country code.", {
      field: "mobile",
    });
  }
  const extension = text(body, "extension", "The extension", { max: 10, optional: true }) ?? "";
  if (extension && !/^\d{3,6}$/.test(extension)) {
    throw badRequest("An extension is 3 to 6 digits.", { field: "extension" });
  }
  return { name, email, mobile, extension };
}

function findPerson(c: TenantCtx): Person {
  const person = c.biz.people.find((p) => p.id === c.params.id && !p.deleted);
  if (!person) throw notFound("That person is not on this account.");
  return person;
}

function checkExtensionFree(c: TenantCtx, extension: string, self: Person | null): void {
  if (!extension || extension === self?.extension) return;
  const holder = extensionHolder(c.biz, extension);
  if (holder)
    throw conflict(`Extension ${extension} is already ${holder}'s. Choose another.`, { field: "extension" });
}

function checkEmailFree(c: TenantCtx, email: string, self: Person | null): void {
  if (!email) return;
  const other = c.biz.people.find((p) => !p.deleted && p !== self && p.email.toLowerCase() === email);
  if (other) throw conflict(`${email} is already ${other.name}'s email here.`, { field: "email" });
}

export function registerPeople(r: Routes): void {
  r.tenant.get("/people", (c) => {
    c.require("people.view");
    const can = manages(c);
    return {
      people: c.biz.people
        .filter((p) => !p.deleted)
        .map((p) => ({
          id: p.id,
          name: p.name,
          email: p.email || null,
          mobile: p.mobile,
          extension: p.extension || null,
          device_count: phonesOnExtension(c.biz, p.extension),
          can_sign_in: !!p.userId && !c.app.state.users.find((u) => u.id === p.userId)?.disabled,
        })),
      can_create: can,
      can_edit: can,
      can_delete: can,
    };
  });

  r.tenant.post("/people/create", async (c) => {
    c.require("people.view");
    if (!manages(c)) throw forbidden("Adding people needs an owner or an admin of this business.");
    const body = await c.json();
    const details = readDetails(body);
    const role = details.email
      ? choice({ role: body.role ?? "user" }, "role", "The role", ["user", "frontdesk", "admin"] as const)
      : "user";
    checkEmailFree(c, details.email, null);
    let caveat = "";
    let extension = details.extension;
    if (extension && RESERVED.test(extension)) {
      caveat = ` Extension ${extension} was refused: the phone system keeps it for emergency and service calls. Give them another one from Edit.`;
      extension = "";
    } else {
      checkExtensionFree(c, extension, null);
    }
    const person: Person = {
      id: newId(c.app.state, "p-"),
      name: details.name,
      email: details.email,
      mobile: details.mobile,
      extension,
      userId: null,
      role,
      title: null,
      deleted: false,
    };
    let signIn = "";
    if (details.email) {
      // an account of their own, with no password until they follow the invitation
      let user = userByEmail(c.app.state, details.email);
      if (!user) {
        user = {
          id: newId(c.app.state, "u-"),
          email: details.email,
          username: details.email.split("@")[0],
          name: details.name,
          passwordHash: hashPassword(randomBytes(24).toString("base64url")),
          disabled: false,
          mfa: null,
        };
        c.app.state.users.push(user);
        signIn = ` An invitation to set a password went to ${details.email}.`;
      } else {
        signIn = ` ${details.email} already has a Velmaro sign-in, so this business now shows up for it.`;
      }
      person.userId = user.id;
      c.app.state.memberships.push({
        userId: user.id,
        tenantId: c.tenant.id,
        role,
        grants: [...ROLE_GRANTS[role]],
        personId: person.id,
      });
    }
    c.biz.people.push(person);
    const where = extension ? ` on extension ${extension}` : "";
    return { message: `${person.name} was added${where}.${signIn}${caveat}` };
  });

  r.tenant.patch("/people/:id", async (c) => {
    c.require("people.view");
    if (!manages(c)) throw forbidden("Changing people needs an owner or an admin of this business.");
    const person = findPerson(c);
    const details = readDetails(await c.json());
    checkEmailFree(c, details.email, person);
    checkExtensionFree(c, details.extension, person);
    if (details.extension && details.extension !== person.extension && RESERVED.test(details.extension)) {
      throw conflict(
        `Extension ${details.extension} is kept for emergency and service calls. Choose another.`,
      );
    }
    const before = person.extension;
    person.name = details.name;
    // the sign-in address belongs to the account, not to this business: it is not changed here
    if (!person.userId) person.email = details.email;
    person.mobile = details.mobile;
    if (details.extension !== before) {
      person.extension = details.extension;
      for (const d of c.biz.devices) {
        if (before && d.extension === before) d.extension = details.extension || null;
        if (!details.extension && d.personId === person.id) d.personId = null;
        for (const k of d.keys) if (k.type === "line" && k.value === before) k.value = details.extension;
      }
    }
    const moved =
      details.extension !== before
        ? details.extension
          ? ` Extension ${details.extension} is live on the phone system now.`
          : " They no longer have an extension."
        : "";
    return { message: `${person.name} was saved.${moved}` };
  });

  r.tenant.delete("/people/:id", (c) => {
    c.require("people.view");
    if (!manages(c)) throw forbidden("Removing people needs an owner or an admin of this business.");
    const person = findPerson(c);
    if (person.id === c.person.id) throw conflict("You can't remove yourself. Another owner or admin can.");
    if (person.role === "owner")
      throw conflict(`${person.name} owns this business and can't be removed here.`);
    const ringing = c.biz.phoneSystem.numbers.find((n) => n.goes_to === person.name);
    if (ringing) {
      throw conflict(
        `The published phone system still rings ${person.name}: ${displayNumber(ringing.e164)} goes straight to them. Point that block somewhere else and publish, then remove them.`,
      );
    }
    const phones = c.biz.devices.filter(
      (d) => (person.extension && d.extension === person.extension) || d.personId === person.id,
    );
    person.deleted = true;
    const extension = person.extension;
    person.extension = "";
    for (const team of c.biz.teams) team.memberIds = team.memberIds.filter((id) => id !== person.id);
    // they leave every conversation too; what they wrote stays under their name
    for (const thread of c.biz.chatThreads)
      thread.memberIds = thread.memberIds.filter((id) => id !== person.id);
    for (const d of phones) {
      d.personId = null;
      d.extension = null;
      d.keys = d.keys.filter((k) => k.type !== "line");
    }
    for (const d of c.biz.devices) d.keys = d.keys.filter((k) => k.type === "line" || k.value !== extension);
    c.app.state.memberships = c.app.state.memberships.filter(
      (m) => !(m.tenantId === c.tenant.id && m.personId === person.id),
    );
    delete c.biz.personForwarding[person.id];
    delete c.biz.greetings[person.id];
    const ext = extension ? ` Extension ${extension} is free again.` : "";
    const kept =
      phones.length === 0
        ? ""
        : phones.length === 1
          ? " Their phone stays on the account as a spare."
          : ` Their ${phones.length} phones stay on the account as spares.`;
    return { message: `${person.name} was removed.${ext}${kept}` };
  });
}
