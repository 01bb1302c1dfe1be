#pragma once

#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/tray_rules.h"

namespace velmaro {

// The notification-area icon. Its clicks and menu choices are reported through the callbacks the
// platform's implementation is given when it is made.
class Tray {
 public:
  virtual ~Tray() = default;
  virtual Status set_tooltip(std::string_view text) = 0;
  // One picture at each size the application icon comes in, largest last.
  virtual Status set_picture(const std::vector<RgbaImage>& sizes) = 0;
};

}  // namespace velmaro
