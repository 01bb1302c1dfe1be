/**
 * The answer of the dial route. Type-only and free of imports, so the stand-in service answers with
 * `satisfies` this very type and the compiler checks both sides of the contract.
 */

/** The service's answer to a dial request; `message` is shown unchanged when present. */
export interface DialAnswer {
  message?: string;
}
