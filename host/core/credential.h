#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json_input.h"
#include "core/result.h"

namespace velmaro {

// The session credential the UI signs in with; all three members are required.
struct StoredCredential {
  std::string token;
  std::string expires_at;
  std::string account;

  bool operator==(const StoredCredential&) const = default;
};

// The record from a command's `cred` argument; none when it is not an object carrying the three
// texts (members not listed are ignored).
std::optional<StoredCredential> credential_from_json(const json& value);

ordered_json credential_to_json(const StoredCredential& credential);

// The secret kept in the credential store: compact JSON, members in the order token, expiresAt,
// account.
std::string serialise_credential(const StoredCredential& credential);

// Reads a stored secret. A refusal describes what is wrong without ever repeating the secret's
// text, so it is safe to show and to log.
Result<StoredCredential> parse_credential(std::string_view secret);

}  // namespace velmaro
