import { HARBOR, LAKESIDE } from "./accounts.js";

/** The outside people each business deals with. Numbers use the 555-01xx range, which is never
 * given to a real line. `contact: false` callers are not in the address book. */
export interface Customer {
  name: string;
  number: string;
  company?: string;
  kind?: "person" | "business";
  contact?: boolean;
}

export const CUSTOMERS: Record<string, Customer[]> = {
  [HARBOR]: [
    { name: "Maria Lopez", number: "+12395550142" },
    { name: "Daniel Price", number: "+12395550117" },
    { name: "Northside Insurance", number: "+12395550163", kind: "business", company: "Northside Insurance" },
    { name: "James Okafor", number: "+12395550178" },
    { name: "Priscilla Wong", number: "+12395550125" },
    { name: "", number: "+12395550199", contact: false },
    { name: "", number: "+13055550134", contact: false },
    { name: "Grace Bell", number: "+12395550156" },
    { name: "Tom Becker", number: "+12395550171" },
    {
      name: "Gulf Coast Dental Lab",
      number: "+12395550185",
      kind: "business",
      company: "Gulf Coast Dental Lab",
    },
  ],
  [LAKESIDE]: [
    { name: "Ann Whitfield", number: "+13125550148" },
    {
      name: "Brookside Apartments",
      number: "+13125550110",
      kind: "business",
      company: "Brookside Apartments",
    },
    { name: "Luis Ortega", number: "+13125550163" },
    { name: "", number: "+13125550187", contact: false },
    { name: "Janet Moss", number: "+13125550129" },
    { name: "Midwest Supply Co.", number: "+13125550176", kind: "business", company: "Midwest Supply Co." },
  ],
};

export function customer(tenantId: string, index: number): Customer {
  return CUSTOMERS[tenantId][index];
}
