#pragma once

#include "core/credential_store.h"

namespace velmaro::linux_host {

// The Secret Service entry with attributes service "Keldra Desk" and user "session", in the
// default collection (the login keyring). The secret never touches a file of ours.
class SecretServiceStore : public CredentialStore {
 public:
  Status save(std::string_view secret) override;
  Result<std::optional<std::string>> load() override;
  Status clear() override;
};

}  // namespace velmaro::linux_host
