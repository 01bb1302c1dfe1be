import { PICTURES } from "../media/png.js";
import type { MediaRef, State } from "../state/types.js";

const made = new Map<string, Buffer>();

/** A seeded picture, stored as an upload so texts and chat serve it like anything sent. */
export function seedPicture(
  state: State,
  id: string,
  key: string,
  name: string,
  ownerUserId: string,
  at: number,
): MediaRef {
  let bytes = made.get(key);
  if (!bytes) {
    bytes = PICTURES[key]();
    made.set(key, bytes);
  }
  state.uploads.set(id, {
    id,
    ownerUserId,
    name,
    type: "image/png",
    size: bytes.length,
    bytes,
    createdAt: at,
  });
  return { file: id, name, size: bytes.length, type: "image/png" };
}
