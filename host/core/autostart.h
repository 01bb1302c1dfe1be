#pragma once

#include "core/result.h"

namespace velmaro {

// The per-user registration that starts the application at sign-in with `--autostart`.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Result<bool> enabled() = 0;
  virtual Status set(bool on) = 0;
};

}  // namespace velmaro
