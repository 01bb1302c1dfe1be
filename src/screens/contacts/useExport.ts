import { exportContacts } from "../../api/contacts";
import { useSession } from "../../app/session";
import { saveBlob } from "../../ui/files";
import type { Actions } from "../../ui/kit/action";
import { exportFileName } from "./rules";

const EXPORT_FALLBACK = "The contacts could not be exported.";

/**
 * "Export CSV": the service's own file (the shared book and the person's own contacts, not the rows
 * on screen), held in memory and saved once. A failure is told in the area's error line.
 */
export function useExport(area: Actions, clearNote: () => void): { busy: boolean; run: () => void } {
  const { client, tenantId } = useSession();
  const run = () => {
    if (!tenantId) return;
    clearNote();
    void area.run(
      async () => {
        const bytes = await exportContacts(client, tenantId);
        saveBlob(bytes, exportFileName(tenantId));
      },
      { fallback: EXPORT_FALLBACK, key: "export" },
    );
  };
  return { busy: area.busy("export"), run };
}
