#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaro {

struct FoundRelease {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
};

// Self-update of the direct distribution: look for a release, fetch and verify its installer
// against the configured public key, run it. The store distribution has none.
class Updater {
 public:
  virtual ~Updater() = default;
  // One look at the update feed, given at most `limit`.
  virtual Result<std::optional<FoundRelease>> check(std::chrono::milliseconds limit) = 0;
  // Fetches and verifies the installer of the release the last look found, which must be `version`.
  virtual Status download(std::string_view version) = 0;
  // Puts the verified `version` in place of the running program; the host then restarts it.
  virtual Status install(std::string_view version) = 0;
};

}  // namespace velmaro
