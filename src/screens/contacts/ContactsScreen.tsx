import { useCallback, useMemo, useState } from "react";
import type { ContactRow, ContactScope } from "../../api/contacts";
import { ContactForm } from "../../app/contact-form/ContactForm";
import type { ContactRowBrief } from "../../app/contact-form/rules";
import type { ScreenProps } from "../../app/screen-props";
import { useAction } from "../../ui/kit/action";
import { Notes } from "../../ui/kit/Notes";
import { Pager } from "../../ui/list/parts";
import { useSelection } from "../../ui/list/selection";
import { useTable } from "../../ui/list/table";
import { PREF_KEYS, usePref } from "../../ui/prefs";
import { ErrorNote, NoPermission, Skeleton } from "../../ui/states";
import { TIER_FROM, useWindowWidth } from "../../ui/tiers";
import { BulkDelete, type BulkDeleted } from "./BulkDelete";
import { ContactCard } from "./ContactCard";
import { ContactRows } from "./ContactRows";
import { AddButton, ContactsActions, ContactsBar, ContactsHead } from "./ContactsBar";
import { ContactsTable } from "./ContactsTable";
import { EmptyTab } from "./EmptyTab";
import { ImportDialog } from "./ImportDialog";
import {
  CAP,
  CAP_NOTE,
  canAdd as addAllowed,
  CONTACT_SORT,
  contactSearch,
  countWords,
  INITIAL_SORT,
  noteColumnShown,
  SCOPES,
  tabOf,
  tabRows,
  tabTotal,
} from "./rules";
import { useContactList } from "./useContactList";
import { useExport } from "./useExport";
import { useOpenContact } from "./useOpenContact";
import "../../ui/detail-pane.css";
import "./contacts.css";

const NO_ROWS: ContactRow[] = [];

type FormFor = { contact: ContactRowBrief | null };

/**
 * The business's shared address book and the person's own: two tabs, a searchable list, the card of
 * the open contact, and the doors to the contact form, the import and the export.
 */
export default function ContactsScreen(_props: ScreenProps) {
  const width = useWindowWidth();
  const compact = width < TIER_FROM.medium;
  const [scope, storeScope] = usePref<ContactScope>(PREF_KEYS.contactsScope, SCOPES, "company");
  const area = useAction();

  // What the service is asked to search: only while the book is larger than one answer.
  const [sent, setSent] = useState("");
  const list = useContactList(scope, sent);
  const loaded = list.data && list.data.scope === scope ? list.data : null;
  const res = loaded?.res ?? null;
  const rows = useMemo(() => (loaded ? tabRows(loaded.res.contacts, scope) : NO_ROWS), [loaded, scope]);
  const table = useTable(rows, {
    id: "contacts",
    // The service's answer to a search is the match already; it finds numbers however typed.
    search: list.capped ? undefined : contactSearch,
    sort: CONTACT_SORT,
    initialSort: INITIAL_SORT,
  });
  const wanted = list.capped ? table.query : "";
  if (wanted !== sent) setSent(wanted);

  const { open, layout, beside, rowActions, close, closeIfAmong } = useOpenContact(rows, table, width);
  const [version, setVersion] = useState(0);
  const [form, setForm] = useState<FormFor | null>(null);
  const [importing, setImporting] = useState(false);

  const bulkOffered = (layout === "table" || beside) && res?.can_edit === true;
  const shownKeys = useMemo(() => table.rows.map((r) => r.id), [table.rows]);
  const sel = useSelection<string>(shownKeys);

  const { clear: clearArea, say, fail } = area;
  const { reload, clearNote } = list;
  const start = useCallback(() => {
    clearArea();
    clearNote();
  }, [clearArea, clearNote]);
  const readAgain = useCallback(() => void reload(), [reload]);
  const exporter = useExport(area, clearNote);

  const changeScope = (next: ContactScope) => {
    storeScope(next);
    close();
  };

  const onBulkDone = (r: BulkDeleted) => {
    // Whatever else was refused, a deleted contact has nothing left to show.
    closeIfAmong(r.deleted);
    if (r.err) fail(r.err);
    else say(r.ok);
    readAgain();
  };

  if (list.denied) return <NoPermission what="contacts" />;
  if (!list.data) {
    if (list.error) return <ErrorNote message={list.error} retry={readAgain} />;
    return <Skeleton rows={6} label="Loading contacts" />;
  }

  const mayAdd = res ? addAllowed(res) : false;
  // A tab that could not be read says so in its place, not twice.
  const err = area.err ?? (loaded ? list.note : null);
  const searching = table.query !== "";
  const waitingForSearch = list.capped && loaded?.q !== sent;
  const notes = <Notes ok={area.ok} err={err} />;
  const addContact = () => {
    start();
    setForm({ contact: null });
  };

  const card = open && (
    <ContactCard
      key={open.id}
      row={open}
      mode={beside ? "pane" : "page"}
      canEdit={res?.can_edit === true}
      canAdd={mayAdd}
      version={version}
      onClose={close}
      onEdit={(row) => setForm({ contact: { id: row.id, name: row.name, e164: row.e164, note: row.note } })}
      onStart={start}
      onMoved={(said) => {
        say(said || null);
        setVersion((v) => v + 1);
        readAgain();
      }}
      onArchived={(said) => {
        close();
        say(said || null);
        readAgain();
      }}
    />
  );

  const dialogs = (
    <>
      {form && (
        <ContactForm
          compact={compact}
          contact={form.contact}
          onCancel={() => setForm(null)}
          onDone={(said) => {
            setForm(null);
            say(said || null);
            setVersion((v) => v + 1);
            readAgain();
          }}
          onDeleted={(said) => {
            setForm(null);
            close();
            say(said || null);
            readAgain();
          }}
        />
      )}
      {importing && (
        <ImportDialog compact={compact} onClose={() => setImporting(false)} onImported={readAgain} />
      )}
    </>
  );

  if (layout === "detail") {
    return (
      <div className="ct-screen">
        {notes}
        {card}
        {dialogs}
      </div>
    );
  }

  const tabsTotals = { company: tabTotal(res, "company"), mine: tabTotal(res, "mine") };
  const count = waitingForSearch
    ? "Searching…"
    : countWords({
        compact,
        searching,
        matching: table.rows.length,
        inTab: rows.length,
        tabTotal: tabTotal(res, scope),
      });
  // A service search that found nothing is still a search of a book that has rows.
  const emptyView = list.capped && searching ? { ...table, total: Math.max(1, table.total) } : table;
  const tabEmpty = loaded !== null && rows.length === 0 && !searching && !table.input;

  let body;
  if (!loaded) {
    body = list.reading ? (
      <Skeleton rows={6} label="Loading contacts" />
    ) : (
      <ErrorNote message={list.note ?? undefined} retry={readAgain} />
    );
  } else if (tabEmpty) {
    body = <EmptyTab scope={scope} canAdd={mayAdd} onAdd={addContact} />;
  } else if (layout === "rows") {
    body = <ContactRows table={table} emptyView={emptyView} actions={rowActions} />;
  } else {
    body = (
      <>
        <p className="split-line">{tabOf(scope).line}</p>
        {bulkOffered && (
          <BulkDelete sel={sel} rows={loaded.res.contacts} onStart={start} onDone={onBulkDone} />
        )}
        <ContactsTable
          table={table}
          emptyView={emptyView}
          sel={bulkOffered ? sel : null}
          openId={open?.id ?? null}
          noteColumn={noteColumnShown(width, beside)}
          beside={beside}
          actions={rowActions}
        />
      </>
    );
  }

  return (
    <div className="ct-screen">
      <ContactsHead scope={scope} totals={tabsTotals} onChange={changeScope}>
        {!compact && (
          <ContactsActions
            canAdd={mayAdd}
            canImport={res?.can_import === true}
            exporting={exporter.busy}
            onAdd={addContact}
            onExport={exporter.run}
            onImport={() => {
              start();
              setImporting(true);
            }}
          />
        )}
      </ContactsHead>
      <div className={beside ? "ct-split is-beside" : "ct-split"}>
        <section className="ct-list" aria-label="Contacts">
          <ContactsBar view={{ ...table, searchable: true }} count={count}>
            {compact && mayAdd && <AddButton label="Add" onAdd={addContact} />}
          </ContactsBar>
          {notes}
          {body}
          <Pager
            paged={table.paged}
            noun="contacts"
            cap={list.capped && !searching ? CAP : undefined}
            note={list.capped && !searching ? CAP_NOTE : undefined}
          />
        </section>
        {beside && card}
      </div>
      {dialogs}
    </div>
  );
}
