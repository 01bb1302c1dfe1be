/** A refusal: becomes a non-2xx answer with the body {"error":{code,message,...extra}}. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
    readonly extra: Record<string, unknown> = {},
  ) {
    super(message);
  }
}

export const badRequest = (message: string, extra?: Record<string, unknown>) =>
  new HttpError(400, "invalid_request", message, extra);
export const notFound = (message = "There is nothing at that address.") =>
  new HttpError(404, "not_found", message);
export const forbidden = (message: string, extra?: Record<string, unknown>) =>
  new HttpError(403, "permission_denied", message, extra);
export const conflict = (message: string, extra?: Record<string, unknown>) =>
  new HttpError(409, "conflict", message, extra);
export const unauthenticated = (message = "Your session has ended. Sign in again.") =>
  new HttpError(401, "unauthenticated", message);

export function errorBody(error: HttpError): { error: Record<string, unknown> } {
  return { error: { ...error.extra, code: error.code, message: error.message } };
}
