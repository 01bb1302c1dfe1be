/*
 * Keeps one sign-in secret in the Secret Service through libsecret's synchronous password calls. A
 * static schema matches entries on the service and user attributes alone. Save, load and clear all
 * pass the same two constant values, so they all address one entry. Each call reports failure
 * through a GErrorSlot, which keyring_error turns into a sentence naming the action.
 */
#include "platform/linux/credential_store.h"

#include <libsecret/secret.h>

#include <string>

#include "platform/linux/handles.h"

namespace velmaro::linux_host {
namespace {

// These two attribute values identify the entry; save, load and clear must pass the same pair, or
// they would address different entries.
constexpr const char* kService = "Keldra Desk";
constexpr const char* kUser = "session";

// Matched on the two attributes alone, so the entry is the same one `secret-tool lookup service
// "Keldra Desk" user session` finds, whatever wrote it.
const SecretSchema* schema() {
  // Static, so the returned pointer stays valid across calls; the trailing zero and nullptr fields
  // fill the struct's reserved members.
  static const SecretSchema kSchema = {"com.velmaro.desk.Session",
                                       SECRET_SCHEMA_DONT_MATCH_NAME,
                                       {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
  return &kSchema;
}

Error keyring_error(const char* doing, const GErrorSlot& error) {
  return fail(std::string("Velmaro could not ") + doing + " the sign-in in the system keyring (" + error.message() +
              ").");
}

}  // namespace

Status SecretServiceStore::save(std::string_view secret) {
  const std::string text(secret);
  GErrorSlot error;
  const gboolean stored =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Velmaro sign-in", text.c_str(), nullptr,
                                 error.out(), "service", kService, "user", kUser, nullptr);
  // libsecret updates an item whose attributes already match instead of adding a second one, so
  // saving twice leaves one entry.
  if (stored == FALSE) return keyring_error("keep", error);
  return {};
}

Result<std::optional<std::string>> SecretServiceStore::load() {
  GErrorSlot error;
  gchar* secret =
      secret_password_lookup_sync(schema(), nullptr, error.out(), "service", kService, "user", kUser, nullptr);
  // The error is checked before the result, because a failed lookup and an empty one both return
  // null and only the error tells them apart.
  if (error) return keyring_error("read", error);
  // Finding no entry is not a failure; it yields an empty optional, meaning nothing is stored.
  if (secret == nullptr) return std::optional<std::string>{};
  std::optional<std::string> text{std::string(secret)};
  secret_password_free(secret);  // wipes the keyring's copy before freeing it
  return text;
}

Status SecretServiceStore::clear() {
  GErrorSlot error;
  // The return value only says whether anything was removed, so clearing an absent entry succeeds
  // and only the error slot decides failure.
  secret_password_clear_sync(schema(), nullptr, error.out(), "service", kService, "user", kUser, nullptr);
  if (error) return keyring_error("remove", error);
  return {};
}

}  // namespace velmaro::linux_host
