import { useState } from "react";
import { getContacts, type ContactScope, type ContactsResponse } from "../../api/contacts";
import { useSession } from "../../app/session";
import { useLoad, type Load } from "../../ui/kit/load";

export const LOAD_FALLBACK = "Contacts could not be loaded.";

/** One list answer with what it was asked for, so an answer for another tab is never drawn as this one. */
export interface LoadedList {
  scope: ContactScope;
  q: string;
  res: ContactsResponse;
}

export interface ContactList extends Load<LoadedList> {
  /**
   * The service stopped at its limit, as the last answer without search text said. While it did,
   * search goes to the service; a search's own answer says nothing about the whole book.
   */
  capped: boolean;
}

/**
 * The list for a tab, asked again whenever the tab or the service's search text changes. Only the
 * newest answer is drawn: a slow answer to "mar" never lands over the answer to "maria".
 */
export function useContactList(scope: ContactScope, q: string): ContactList {
  const { client, tenantId } = useSession();
  const load = useLoad<LoadedList>(
    async (signal) => ({
      scope,
      q,
      res: await getContacts(client, tenantId ?? "", { scope, q }, { signal }),
    }),
    [client, tenantId, scope, q],
    { fallback: LOAD_FALLBACK, latestOnly: true, allowed: Boolean(tenantId) },
  );

  const [capped, setCapped] = useState(false);
  const [seen, setSeen] = useState<LoadedList | null>(null);
  if (load.data !== seen) {
    // Adjusted while drawing, so the search never runs one frame under the old limit.
    setSeen(load.data);
    if (load.data && load.data.q === "") setCapped(load.data.res.capped === true);
  }

  return { ...load, capped };
}
