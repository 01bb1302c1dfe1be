import type { ReactNode } from "react";
import type { ContactScope } from "../../api/contacts";
import { Icon } from "../../ui/icons";
import { SearchField } from "../../ui/list/parts";
import { SCOPE_TABS } from "./rules";

/** The two tabs, each with its real size when the service sends it, and the area's buttons. */
export function ContactsHead({
  scope,
  totals,
  onChange,
  children,
}: {
  scope: ContactScope;
  totals: Record<ContactScope, number | null>;
  onChange: (scope: ContactScope) => void;
  /** The buttons at the right: none at the compact tier, where "Add" sits in the search bar. */
  children?: ReactNode;
}) {
  return (
    <div className="ct-head">
      <div className="segmented ct-tabs" role="tablist" aria-label="Which contacts">
        {SCOPE_TABS.map((t) => (
          <button
            key={t.scope}
            type="button"
            role="tab"
            aria-selected={scope === t.scope}
            onClick={() => scope !== t.scope && onChange(t.scope)}
          >
            {t.label}
            {totals[t.scope] !== null && <span className="ct-tab-count">{totals[t.scope]}</span>}
          </button>
        ))}
      </div>
      {children && <div className="ct-head-actions">{children}</div>}
    </div>
  );
}

export function ContactsActions({
  canAdd,
  canImport,
  exporting,
  onAdd,
  onExport,
  onImport,
}: {
  canAdd: boolean;
  canImport: boolean;
  exporting: boolean;
  onAdd: () => void;
  onExport: () => void;
  onImport: () => void;
}) {
  return (
    <>
      {canImport && (
        <>
          <button type="button" className="btn btn-sm" disabled={exporting} onClick={onExport}>
            <Icon id="i-download" size={14} />
            {exporting ? "Exporting…" : "Export CSV"}
          </button>
          <button type="button" className="btn btn-sm" onClick={onImport}>
            <Icon id="i-folder" size={14} />
            Import CSV
          </button>
        </>
      )}
      {canAdd && <AddButton label="Add contact" onAdd={onAdd} />}
    </>
  );
}

export function AddButton({ label, onAdd }: { label: string; onAdd: () => void }) {
  return (
    <button type="button" className="btn btn-primary btn-sm" onClick={onAdd}>
      <Icon id="i-plus" size={14} />
      {label}
    </button>
  );
}

/** The search box and the count; at the compact tier "Add" sits here too. */
export function ContactsBar({
  view,
  count,
  children,
}: {
  view: Parameters<typeof SearchField>[0]["table"];
  count: string | false;
  children?: ReactNode;
}) {
  return (
    <div className="table-bar ct-bar">
      <SearchField table={view} placeholder="Search name, company, number, tag" />
      {count !== false && <span className="ct-count">{count}</span>}
      {children}
    </div>
  );
}
