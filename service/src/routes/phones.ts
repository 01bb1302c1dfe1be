import type { TenantCtx } from "../context.js";
import { HttpError, badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { choice, list, text } from "../http/validate.js";
import { extensionById, extensionsOf, phonesOnExtension } from "../model/extensions.js";
import { toE164 } from "../model/numbers.js";
import {
  KEY_TYPES,
  KINDS,
  MAX_POSITIONS,
  MERGE_NOTE,
  MODELS,
  SERIAL_REQUIRED_FOR,
  capitalised,
  findModel,
  keysBlocked,
  normaliseMac,
  phoneName,
} from "../model/phones.js";
import { manages } from "../model/roles.js";
import { iso, newId, personById } from "../state/store.js";
import type { Business, Device, ProgrammableKey } from "../state/types.js";

const RECENTLY_MS = 24 * 3600_000;
/** How long the phone system takes to carry out a job it accepted. */
export const JOB_MS = { health: 2_500, resync: 3_000, reboot: 6_000, keys: 3_000, claim: 4_000 };

// Phones with a job the phone system has not finished; a second request waits for the first.
const busy = new WeakMap<Business, Set<string>>();

function busySet(biz: Business): Set<string> {
  let set = busy.get(biz);
  if (!set) busy.set(biz, (set = new Set()));
  return set;
}

/** Runs a job later, tells the streams when it lands, and frees the phone. */
function job(c: TenantCtx, device: Device, ms: number, finish: () => void): void {
  const set = busySet(c.biz);
  set.add(device.id);
  c.app.scheduler.after(ms, () => {
    set.delete(device.id);
    if (!c.biz.devices.includes(device)) return;
    finish();
    c.emit("jobs");
  });
}

function deviceRow(biz: Business, d: Device) {
  return {
    id: d.id,
    label: d.label || null,
    vendor: d.vendor || null,
    model: d.model || null,
    kind: d.kind,
    person: personById(biz, d.personId)?.name ?? null,
    extension: d.extension || null,
    mac_address: d.macAddress,
    serial_number: d.serialNumber,
    reg_status: d.regStatus,
    checked_at: d.checkedAt,
    last_online_at: d.lastOnlineAt,
    last_seen_at: d.lastSeenAt,
    model_known: d.modelKnown,
    line_keys: d.lineKeys,
    expansion: d.expansion,
    keys_error: d.keysError,
    keys_synced_at: d.keysSyncedAt,
  };
}

function findDevice(c: TenantCtx): Device {
  const device = c.biz.devices.find((d) => d.id === c.params.id);
  if (!device) throw notFound("That phone is not on this account.");
  return device;
}

export function registerPhones(r: Routes): void {
  r.tenant.get("/devices", (c) => {
    c.require("devices.view");
    return {
      devices: c.biz.devices.map((d) => deviceRow(c.biz, d)),
      can_configure: manages(c),
      can_provision: manages(c),
    };
  });

  r.tenant.post("/devices/:id/action", async (c) => {
    c.require("devices.view");
    const body = await c.json();
    const action = choice(body, "action", "The action", ["health", "resync", "reboot"] as const);
    const device = findDevice(c);
    const name = phoneName(device);
    if (action !== "health" && !manages(c)) {
      throw forbidden(
        "Push update and Restart need permission to manage phones. An owner here can grant it.",
      );
    }
    if (action !== "health" && device.kind !== "desk_phone") {
      throw conflict(`${name} is an app, not a desk phone: it takes its settings each time it opens.`);
    }
    if (busySet(c.biz).has(device.id)) {
      throw conflict(`${name} is still busy with the last request. Try again in a few seconds.`);
    }
    if (action === "health") {
      job(c, device, JOB_MS.health, () => {
        const at = iso(Date.now());
        device.checkedAt = at;
        // the phone system answers from what it holds: a phone that was never seen stays unknown
        if (device.regStatus === "unknown" && device.lastOnlineAt) device.regStatus = "not_registered";
        if (device.regStatus === "registered") device.lastOnlineAt = at;
      });
      return {
        message: `Asked the phone system about ${name}. The answer shows in Status in a few seconds.`,
      };
    }
    if (action === "resync") {
      job(c, device, JOB_MS.resync, () => {
        if (device.regStatus !== "registered") return;
        device.lastSeenAt = iso(Date.now());
        device.keysSyncedAt = device.lastSeenAt;
      });
      return { message: `Push update sent to ${name}. It reaches the phone only while it is online.` };
    }
    const wasRegistered = device.regStatus === "registered";
    if (wasRegistered) {
      device.regStatus = "not_registered";
      c.emit("jobs");
    }
    job(c, device, JOB_MS.reboot, () => {
      if (!wasRegistered) return;
      const at = iso(Date.now());
      device.regStatus = "registered";
      device.lastOnlineAt = at;
      device.lastSeenAt = at;
      device.checkedAt = at;
    });
    return { message: `Restart sent to ${name}. A call in progress on it is dropped.` };
  });

  r.tenant.get("/me/devices", (c) => ({
    devices: c.biz.devices
      .filter((d) => d.personId === c.person.id)
      .map((d) => {
        const stale =
          d.regStatus === "unknown" || !d.checkedAt || c.now - Date.parse(d.checkedAt) > RECENTLY_MS;
        return {
          id: d.id,
          label: d.label,
          kind: d.kind === "desk_phone" ? "handset" : d.kind,
          platform: d.platform ?? (d.kind === "desk_phone" ? null : "desktop"),
          extension: d.extension || null,
          app_version: d.appVersion,
          online:
            d.regStatus === "registered" ? !stale || null : d.regStatus === "not_registered" ? false : null,
          registration: stale ? "not_checked_recently" : d.regStatus,
          last_seen_at: d.lastSeenAt,
        };
      }),
  }));

  r.tenant.get("/devices/catalogue", (c) => {
    c.require("devices.view");
    return {
      kinds: KINDS,
      models: MODELS,
      serial_required_for: SERIAL_REQUIRED_FOR,
      extensions: extensionsOf(c.biz).map((e) => ({
        id: e.id,
        number: e.number,
        person: e.person?.name ?? null,
        device_count: phonesOnExtension(c.biz, e.number),
      })),
    };
  });

  r.tenant.post("/devices/create", async (c) => {
    c.require("devices.view");
    if (!manages(c))
      throw forbidden("Adding a phone needs permission to manage phones. An owner here can grant it.");
    const body = await c.json();
    const kind = choice(
      body,
      "kind",
      "The kind of device",
      KINDS.map((k) => k.kind),
    );
    const label = text(body, "label", "The name", { max: 60, nonBlank: true });
    const extensionKey = text(body, "extension_id", "Who it is for", { max: 40, optional: true }) ?? "";
    const extension = extensionKey ? extensionById(c.biz, extensionKey) : null;
    if (extensionKey && !extension) throw badRequest("That extension is not on this account any more.");
    const desk = kind === "desk_phone";
    let vendor = "velmaro";
    let model = kind === "softphone" ? "Desktop app" : "Phone app";
    let mac: string | null = null;
    let serial: string | null = null;
    let known = findModel(vendor, model);
    if (desk) {
      vendor = text(body, "vendor", "The make", { max: 40, nonBlank: true }).toLowerCase();
      model = text(body, "model", "The model", { max: 60, nonBlank: true });
      known = findModel(vendor, model);
      if (!known) throw badRequest("Choose the make and model from the catalogue.", { field: "model" });
      mac = normaliseMac(text(body, "mac", "The MAC address", { max: 40, nonBlank: true }));
      if (!mac) {
        throw badRequest("A desk phone needs its 12-character MAC address, printed on the base.", {
          field: "mac",
        });
      }
      if (/^(00:){5}00$|^(FF:){5}FF$/.test(mac) || parseInt(mac.slice(0, 2), 16) & 1) {
        throw badRequest("That is not the MAC address of a phone. Copy it from the label on the base.", {
          field: "mac",
        });
      }
      serial = text(body, "serial", "The serial number", { max: 40, optional: true }) || null;
      if (serial && !/^[A-Za-z0-9-]{4,40}$/.test(serial)) {
        throw badRequest("A serial number is letters, digits and hyphens, as printed on the label.", {
          field: "serial",
        });
      }
      if (!serial && SERIAL_REQUIRED_FOR.includes(vendor)) {
        throw badRequest(
          `${capitalised(vendor)} needs the serial number as well as the MAC before it will hand a factory-fresh phone its settings. It is on the same label as the MAC.`,
          { field: "serial" },
        );
      }
      const everywhere = [...c.app.state.businesses.values()].flatMap((b) => b.devices);
      if (everywhere.some((d) => d.macAddress === mac)) {
        throw conflict(
          "That MAC address is already on the platform. A phone moving from another account has to be released there first.",
        );
      }
      if (serial && everywhere.some((d) => d.serialNumber?.toUpperCase() === serial!.toUpperCase())) {
        throw conflict(
          "That serial number is already on the platform. Check it against the label on the base.",
        );
      }
    }
    const lineKeys = known?.line_keys ?? null;
    const device: Device = {
      id: newId(c.app.state, "dv"),
      label,
      vendor,
      model,
      kind,
      platform: kind === "softphone" ? "desktop" : null,
      personId: extension?.person?.id ?? null,
      extension: extension?.number ?? null,
      macAddress: mac,
      serialNumber: serial,
      regStatus: "unknown",
      checkedAt: null,
      lastOnlineAt: null,
      lastSeenAt: null,
      appVersion: null,
      modelKnown: !!known && desk,
      lineKeys: desk ? lineKeys : 0,
      expansion: known?.expansion ? 0 : null,
      keys:
        desk && extension && lineKeys
          ? [{ index: 1, area: "main", type: "line", value: extension.number, label: extension.number }]
          : [],
      keysError: null,
      keysSyncedAt: null,
    };
    c.biz.devices.push(device);
    c.emit("jobs");
    const forWhom = extension
      ? ` on extension ${extension.number}${extension.person ? ` (${extension.person.name})` : ""}`
      : " as a spare";
    if (!desk) return { message: `${label} was added${forWhom}. It appears online once the app signs in.` };
    job(c, device, JOB_MS.claim, () => {
      device.keysSyncedAt = lineKeys ? iso(Date.now()) : null;
    });
    return {
      message: `${label} was added${forWhom}. Claiming it with ${capitalised(vendor)}'s provisioning service is under way.`,
    };
  });

  r.tenant.get("/devices/:id/buttons", (c) => {
    c.require("devices.view");
    const device = findDevice(c);
    return {
      device: {
        label: device.label || null,
        model: device.model || null,
        vendor: device.vendor || null,
        extension: device.extension || null,
        keys_error: device.keysError,
        keys_synced_at: device.keysSyncedAt,
        last_seen_at: device.lastSeenAt,
      },
      capacity: { line_keys: device.lineKeys },
      keys: device.keys,
      key_types: KEY_TYPES,
      can_edit: manages(c) && !keysBlocked(device),
      merge_note: MERGE_NOTE,
      blocked: keysBlocked(device),
    };
  });

  r.tenant.put("/devices/:id/buttons", async (c) => {
    c.require("devices.view");
    if (!manages(c))
      throw forbidden("Changing buttons needs permission to manage phones. An owner here can grant it.");
    const device = findDevice(c);
    const blocked = keysBlocked(device);
    if (blocked) throw conflict(blocked);
    const body = await c.json();
    const keys = readKeys(c.biz, device, list(body, "keys", "The buttons", { max: 400 }));
    device.keys = keys;
    device.keysError = null;
    device.keysSyncedAt = null;
    job(c, device, JOB_MS.keys, () => {
      device.keysSyncedAt = iso(Date.now());
    });
    return {
      message: `Buttons saved for ${phoneName(device)}. The phone system has them in a few seconds, and the handset picks them up the next time it checks in.`,
    };
  });
}

/** The whole list as sent, checked against the phone and the business. */
function readKeys(biz: Business, device: Device, raw: unknown[]): ProgrammableKey[] {
  const positions = Math.min(device.lineKeys ?? 0, MAX_POSITIONS);
  const seen = new Set<string>();
  const own = device.extension ?? "";
  const numbers = new Set(extensionsOf(biz).map((e) => e.number));
  const keys: ProgrammableKey[] = [];
  const pointsAtItself: number[] = [];
  for (const entry of raw) {
    if (!entry || typeof entry !== "object" || Array.isArray(entry)) {
      throw badRequest("Each button must be an object with its index, area, type, value and label.");
    }
    const k = entry as Record<string, unknown>;
    if (!Number.isInteger(k.index) || (k.index as number) < 1 || (k.index as number) > 200) {
      throw badRequest("Each button needs its position as a whole number from 1.", { field: "index" });
    }
    const index = k.index as number;
    const area = text(k, "area", "A button's area", { max: 20, nonBlank: true });
    if (!/^[a-z_]+$/.test(area)) throw badRequest("A button's area is a lower-case word such as main.");
    const type = text(k, "type", `Button ${index}'s type`, { max: 30, nonBlank: true });
    const kind = KEY_TYPES.find((t) => t.type === type);
    if (!kind)
      throw badRequest(`Button ${index} has a type the phone system does not know.`, { field: "type" });
    const value = text(k, "value", `Button ${index}'s number`, { max: 64, optional: true }) ?? "";
    const label = text(k, "label", `Button ${index}'s label`, { max: 80, optional: true }) ?? "";
    const where = `${area}:${index}`;
    if (seen.has(where)) throw badRequest(`Button ${index} is in the list twice.`);
    seen.add(where);
    if (area === "main" && index > positions) {
      throw badRequest(`This phone has ${positions} buttons, so there is no button ${index}.`);
    }
    if (type !== "line" && kind.needs !== "none" && own && value === own) {
      pointsAtItself.push(index);
    } else if (type !== "line") {
      if (kind.needs === "extension") {
        if (!numbers.has(value)) {
          throw conflict(
            value
              ? `Key ${index} watches extension ${value}, which is not on this account.`
              : `Key ${index} needs an extension.`,
          );
        }
      } else if (kind.needs !== "none") {
        if (!value) throw badRequest(`Key ${index} needs a number.`);
        if (!numbers.has(value) && !toE164(value) && !/^\d{2,6}$/.test(value)) {
          throw badRequest(
            `Key ${index} has "${value.slice(0, 20)}", which is not a number the phone can dial.`,
          );
        }
      }
    }
    keys.push({ index, area, type, value: kind.needs === "none" && type !== "line" ? "" : value, label });
  }
  if (pointsAtItself.length > 0)
    throw conflict(
      selfProblem(
        pointsAtItself.sort((a, b) => a - b),
        own,
      ),
    );
  // the line key carries the phone's own extension: it is set by the system, never typed
  const lineBefore = device.keys.filter((k) => k.type === "line");
  const lineAfter = keys.filter((k) => k.type === "line");
  const same =
    lineBefore.length === lineAfter.length &&
    lineBefore.every((b) =>
      lineAfter.some((a) => a.index === b.index && a.area === b.area && a.value === b.value),
    );
  if (!same) {
    const at = lineBefore[0]?.index ?? 1;
    throw new HttpError(
      409,
      "conflict",
      lineBefore.length
        ? `The line key carries this phone's own extension and stays on button ${at}.`
        : "This phone has no extension, so it has no line key to place.",
    );
  }
  return keys.sort((a, b) => a.area.localeCompare(b.area) || a.index - b.index);
}

function selfProblem(indexes: number[], extension: string): string {
  const which = indexes.length === 1 ? `Key ${indexes[0]} points` : `Keys ${indexes.join(", ")} point`;
  return `${which} at ${extension}, which is this phone's own extension. A handset cannot dial or watch itself, so the phone system discards a key like that and the button stays blank.`;
}
