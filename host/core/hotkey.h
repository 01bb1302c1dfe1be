#pragma once

#include <functional>

#include "core/hotkey_rules.h"
#include "core/result.h"

namespace velmaro {

// A system-wide key combination. `on_press` runs on the window's thread for every reported press;
// releases are not reported.
class Hotkey {
 public:
  virtual ~Hotkey() = default;
  // A refusal's sentence is the facility's own description of the failure.
  virtual Status grab(const KeyCombination& combination, std::function<void()> on_press) = 0;
};

}  // namespace velmaro
