#pragma once

#include <optional>
#include <string>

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
  virtual Result<std::optional<FoundRelease>> check() = 0;
  virtual Status download() = 0;
  virtual Status install() = 0;
};

}  // namespace velmaro
