/** Server-sent events, only as much of the format as the service's stream uses. */

export interface SseEvent {
  /** The name, which is the kind; "message" for a block with data and no name. */
  event: string;
  data: string;
}

/** An unfinished remainder longer than this is not an event stream and is thrown away. */
export const SSE_BUFFER_LIMIT = 64 * 1024;

/** The complete events in the text received so far, and the unfinished remainder. */
export function parseSse(text: string): { events: SseEvent[]; rest: string } {
  const normal = text.replace(/\r\n?/g, "\n");
  const end = normal.lastIndexOf("\n\n");
  if (end < 0) return { events: [], rest: normal };
  const events: SseEvent[] = [];
  for (const block of normal.slice(0, end).split("\n\n")) {
    const event = parseBlock(block);
    if (event) events.push(event);
  }
  return { events, rest: normal.slice(end + 2) };
}

function parseBlock(block: string): SseEvent | null {
  let name = "";
  const data: string[] = [];
  for (const line of block.split("\n")) {
    if (line === "" || line.startsWith(":")) continue;
    const colon = line.indexOf(":");
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? "" : line.slice(colon + 1);
    if (value.startsWith(" ")) value = value.slice(1);
    if (field === "event") name = value;
    else if (field === "data") data.push(value);
  }
  if (name === "" && data.length === 0) return null;
  return { event: name || "message", data: data.join("\n") };
}

/**
 * Turns the body's chunks into events: completes UTF-8 characters split across chunks, treats a
 * CR that ends one chunk and the LF that starts the next as one line end (otherwise the pair would
 * read as a blank line and cut an event in two), and throws away a remainder over the limit.
 */
export function sseReader(limit: number = SSE_BUFFER_LIMIT): {
  push(chunk: Uint8Array | string): SseEvent[];
  end(): SseEvent[];
} {
  const decoder = new TextDecoder("utf-8");
  let buffer = "";
  let afterCr = false;

  const take = (text: string): SseEvent[] => {
    const pairedLf = afterCr && text.startsWith("\n");
    if (text !== "") afterCr = text.endsWith("\r");
    if (pairedLf) text = text.slice(1);
    const { events, rest } = parseSse(buffer + text);
    buffer = rest.length > limit ? "" : rest;
    return events;
  };

  return {
    push: (chunk) => take(typeof chunk === "string" ? chunk : decoder.decode(chunk, { stream: true })),
    end: () => take(decoder.decode()),
  };
}
