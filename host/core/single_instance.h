#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/result.h"

namespace velmaro {

// One running instance per user, keyed on the application identifier.
class SingleInstance {
 public:
  enum class Role { Primary, Forwarded };
  using Arguments = std::vector<std::string>;

  virtual ~SingleInstance() = default;
  // Primary: this process is the one instance, and later launches' arguments reach `on_launch`
  // on the window's thread. Forwarded: another instance runs and has been handed `arguments`;
  // this process should end.
  virtual Result<Role> claim(const Arguments& arguments, std::function<void(Arguments)> on_launch) = 0;
};

}  // namespace velmaro
