// A state for scripts/screens.sh: the contact import at its mapping step, with rows that would be
// created, rows already saved and rows that cannot be read.
//
//   scripts/screens.sh --areas contacts --state e2e/states/contacts-import.mjs
const CSV = [
  "First name,Last name,Company,Mobile,Email,Notes",
  "José,Ortega,Ortega Tile,(239) 555-0190,jose@example.com,Prefers texts",
  "Priya,Shah,,(239) 555-0191,,",
  "Maria,Lopez,,(239) 555-0142,,Already a patient",
  "Dana,,Acme Dental Supply,(239) 555-0150,,",
  "No,Number,,,,",
  ",,,(239) 555-0192,,",
  "Ann,Lee,,12,,",
].join("\r\n");

export default async function importAtMapping(page) {
  await page.getByRole("button", { name: "Import CSV" }).click();
  await page.getByLabel("Choose a CSV file").setInputFiles({
    name: "clinic-list.csv",
    mimeType: "text/csv",
    buffer: Buffer.from(CSV, "utf8"),
  });
  await page.getByText("Match your columns").waitFor({ timeout: 10_000 });
}
