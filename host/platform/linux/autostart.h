#pragma once

#include <string>

#include "core/autostart.h"

namespace velmaro::linux_host {

// The XDG autostart entry ~/.config/autostart/com.velmaro.desk.desktop, whose launch carries
// --autostart.
class XdgAutostart : public Autostart {
 public:
  explicit XdgAutostart(std::string executable);
  Result<bool> enabled() override;
  Status set(bool on) override;

 private:
  std::string path() const;
  std::string executable_;
};

}  // namespace velmaro::linux_host
