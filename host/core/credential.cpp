/*
 * Converts the session credential between its record of three texts, a JSON object and the compact
 * string kept in the credential store. credential_from_json is the lenient reader and only answers
 * none. parse_credential is the strict reader for stored secrets, and its refusals name the
 * missing or wrong member without repeating any of the secret. serialise_credential writes the
 * stored form.
 */
#include "core/credential.h"

namespace velmaro {
namespace {

// The result is none when the member is absent or is not a string; a numeric token counts as
// missing.
std::optional<std::string> text_member(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::optional<StoredCredential> credential_from_json(const json& value) {
  if (!value.is_object()) return std::nullopt;
  auto token = text_member(value, "token");
  auto expires_at = text_member(value, "expiresAt");
  auto account = text_member(value, "account");
  if (!token || !expires_at || !account) return std::nullopt;
  return StoredCredential{std::move(*token), std::move(*expires_at), std::move(*account)};
}

ordered_json credential_to_json(const StoredCredential& credential) {
  ordered_json out;
  out["token"] = credential.token;
  out["expiresAt"] = credential.expires_at;
  out["account"] = credential.account;
  return out;
}

std::string serialise_credential(const StoredCredential& credential) {
  // An indent of -1 gives compact output. Invalid UTF-8 is replaced rather than thrown on, so
  // serialising never raises because of odd bytes in a token.
  return credential_to_json(credential).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

Result<StoredCredential> parse_credential(std::string_view secret) {
  // The parser's own messages quote the text they stopped at, which here would be the token.
  const auto parsed = parse_json(secret);
  if (!parsed) return fail("The stored sign-in is not valid JSON, so it cannot be used.");
  const json& value = *parsed;
  if (!value.is_object()) return fail("The stored sign-in is not a JSON object, so it cannot be used.");
  // The members are checked one at a time so each refusal can name the one that failed, in the
  // order token, expiresAt, account.
  for (const char* name : {"token", "expiresAt", "account"}) {
    const auto found = value.find(name);
    if (found == value.end()) {
      return fail(std::string("The stored sign-in has no ") + name + ", so it cannot be used.");
    }
    if (!found->is_string()) {
      return fail(std::string("The stored sign-in's ") + name + " is not text, so it cannot be used.");
    }
  }
  // The loop has already proved the object and all three texts, so credential_from_json cannot
  // return none here and the dereference holds.
  return *credential_from_json(value);
}

}  // namespace velmaro
