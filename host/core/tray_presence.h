#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/tray.h"
#include "core/tray_rules.h"

namespace velmaro {

// `TrayText`: the UI's three inputs and the variant last put on the icon, each behind its own
// lock, held only to read or replace one value.
class TrayPresence {
 public:
  // `icon` holds the application icon at its native sizes; empty when the application has none
  // (tooltips still change, pictures do not).
  explicit TrayPresence(std::vector<RgbaImage> icon);

  // The tray may be attached after the inputs have started arriving; until then refreshes do
  // nothing.
  void attach(Tray* tray);

  void set_tooltip(std::string text);
  void set_connection(std::string_view state);
  void set_badge(std::uint32_t count);

  // Composes the tooltip and, when the variant changed, redraws the picture. Failures are logged.
  void refresh();

  TrayLook look() const;
  std::optional<TrayVariant> applied_variant() const;

 private:
  const std::vector<RgbaImage> icon_;
  mutable std::mutex tray_lock_;
  Tray* tray_ = nullptr;
  mutable std::mutex tooltip_lock_;
  std::string tooltip_;
  mutable std::mutex connection_lock_;
  std::string connection_;
  mutable std::mutex badge_lock_;
  std::uint32_t badge_ = 0;
  mutable std::mutex applied_lock_;
  std::optional<TrayVariant> applied_;
};

}  // namespace velmaro
