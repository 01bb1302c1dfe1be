import type { ContactScope } from "../../api/contacts";
import { Icon } from "../../ui/icons";
import { Empty } from "../../ui/states";
import { tabOf } from "./rules";

/** A tab with nobody in it yet, and the way to add the first. */
export function EmptyTab({
  scope,
  canAdd,
  onAdd,
}: {
  scope: ContactScope;
  canAdd: boolean;
  onAdd: () => void;
}) {
  return (
    <Empty
      icon="i-contacts"
      title={tabOf(scope).empty}
      body="Add the people and businesses you call most, or bring a list over from wherever it lives now."
      action={
        canAdd && (
          <button type="button" className="btn btn-primary btn-sm" onClick={onAdd}>
            <Icon id="i-plus" size={14} />
            Add contact
          </button>
        )
      }
    />
  );
}
