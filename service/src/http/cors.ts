import type { IncomingMessage, ServerResponse } from "node:http";

// The application's own origins: the development and preview servers on loopback, and the
// native host's custom scheme. Nothing else may read the service from a browser.
const ALLOWED = [
  /^http:\/\/127\.0\.0\.1(:\d{1,5})?$/,
  /^http:\/\/localhost(:\d{1,5})?$/,
  /^app:\/\/velmaro$/,
];

export function allowedOrigin(origin: string | undefined): origin is string {
  return typeof origin === "string" && ALLOWED.some((re) => re.test(origin));
}

/** Sets the CORS headers when the request comes from one of the app's origins. */
export function applyCors(req: IncomingMessage, res: ServerResponse): void {
  const origin = req.headers.origin;
  res.setHeader("Vary", "Origin");
  if (!allowedOrigin(origin)) return;
  res.setHeader("Access-Control-Allow-Origin", origin);
  res.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  res.setHeader("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept");
  res.setHeader("Access-Control-Expose-Headers", "Content-Type, Content-Length, Content-Disposition");
  res.setHeader("Access-Control-Max-Age", "600");
}
