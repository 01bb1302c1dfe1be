#pragma once

#include <string_view>

#include "core/host.h"

namespace velmaro {

// Settings fixed when the program is built (CMake cache variables), one place each.
struct BuildConfig {
  std::string_view version;
  std::string_view portal_origin;
  Distribution distribution;
  bool dev_build;
  // The minisign public key the updater checks releases against; empty until releases are signed.
  std::string_view update_public_key;
};

// Defined by each executable's generated configuration.
extern const BuildConfig kBuildConfig;

}  // namespace velmaro
