/**
 * The answers of who is signed in and of the open business. Type-only and free of imports, so the
 * stand-in service answers with `satisfies` these very types and the compiler checks both sides.
 */

export interface User {
  email: string;
  name: string;
  id?: string;
}

export interface Tenant {
  id: string;
  name: string;
  brand: { name: string | null };
  /** A word such as `active`. */
  status: string;
}

export interface MeAnswer {
  user: User;
  tenants: Tenant[];
}

/** The open business: its name, the reseller brand, the person's grants and the business's switches. */
export interface BusinessContext {
  tenant: { name: string; id?: string; timezone?: string };
  brand: { name: string | null };
  /** Grant codes such as `calls.view`; they decide only what is drawn, the service checks again. */
  grants: string[];
  features: { providers_rooms?: boolean; [name: string]: unknown };
  /** The signed-in person as the business knows them. */
  person?: { id: string; name: string; extension: string | null };
  /** `owner`, `admin` or another word. */
  role?: string;
}
