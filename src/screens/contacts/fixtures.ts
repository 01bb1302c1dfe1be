// Contacts as the service sends them, for the tests of this folder.
import type { ContactRecord, ContactRow, ContactsResponse, ImportAnalysis } from "../../api/contacts";

export const contactRow = (over: Partial<ContactRow> = {}): ContactRow => ({
  id: "c1",
  name: "Maria Lopez",
  kind: "person",
  company: null,
  job_title: null,
  e164: "+12395550142",
  digits: "12395550142",
  note: null,
  tags: [],
  mine: false,
  created_at: "2025-03-01T15:04:00Z",
  updated_at: "2025-03-02T15:04:00Z",
  ...over,
});

export const contactRecord = (over: Partial<ContactRecord> = {}): ContactRecord => ({
  id: "c1",
  kind: "person",
  name: "Maria Lopez",
  firstName: "Maria",
  lastName: "Lopez",
  company: "",
  jobTitle: "",
  email: "",
  note: "",
  numbers: [{ label: "Phone", value: "+12395550142" }],
  privateToMe: false,
  editable: true,
  canShare: true,
  fax: null,
  address: null,
  tags: [],
  addedBy: null,
  addedAt: null,
  ...over,
});

export const contactsAnswer = (over: Partial<ContactsResponse> = {}): ContactsResponse => ({
  contacts: [contactRow()],
  capped: false,
  totals: { shared: 1, mine: 0 },
  can_add: true,
  can_edit: true,
  can_import: true,
  ...over,
});

export const analysis = (over: Partial<ImportAnalysis> = {}): ImportAnalysis => ({
  rowCount: 3,
  columns: ["Name", "Phone", "Notes"],
  suggested: ["display_name", "phone", "note"],
  sample: [
    ["José Ortega", "(239) 555-0170", ""],
    ["Ann Lee", "(239) 555-0171", "VIP"],
  ],
  createdN: 2,
  skips: [],
  rejects: [],
  ...over,
});
