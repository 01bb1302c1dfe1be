#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaro {

// The one entry of the operating system's credential store that holds the session credential
// (service "Keldra Desk", user "session"). Calls may block and may come from any thread.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Replaces the entry's secret.
  virtual Status save(std::string_view secret) = 0;
  // The secret, or none when there is no entry.
  virtual Result<std::optional<std::string>> load() = 0;
  // Removing an entry that does not exist succeeds.
  virtual Status clear() = 0;
};

}  // namespace velmaro
