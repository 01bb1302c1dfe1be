/*
 * Keeps the UI's tooltip, connection state and badge count, each under its own mutex, and turns
 * them into what the attached tray shows. The setters only store values. `refresh` takes the tray
 * pointer and composes a `TrayLook` from copies of the three inputs, then always pushes the
 * tooltip. It redraws every icon size only when the variant differs from the last one the tray
 * accepted.
 */
#include "core/tray_presence.h"

#include <utility>

#include "core/log.h"

namespace velmaro {

TrayPresence::TrayPresence(std::vector<RgbaImage> icon) : icon_(std::move(icon)) {}

void TrayPresence::attach(Tray* tray) {
  const std::lock_guard guard(tray_lock_);
  tray_ = tray;
}

void TrayPresence::set_tooltip(std::string text) {
  const std::lock_guard guard(tooltip_lock_);
  tooltip_ = std::move(text);
}

void TrayPresence::set_connection(std::string_view state) {
  // Normalised before taking the lock, so the lock is held only for the assignment.
  auto stored = normalise_connection(state);
  const std::lock_guard guard(connection_lock_);
  connection_ = std::move(stored);
}

void TrayPresence::set_badge(std::uint32_t count) {
  const std::lock_guard guard(badge_lock_);
  badge_ = count;
}

TrayLook TrayPresence::look() const {
  std::string tooltip;
  {
    const std::lock_guard guard(tooltip_lock_);
    tooltip = tooltip_;
  }
  std::uint32_t badge = 0;
  {
    const std::lock_guard guard(badge_lock_);
    badge = badge_;
  }
  std::string connection;
  {
    const std::lock_guard guard(connection_lock_);
    connection = connection_;
  }
  return compose_tray(tooltip, connection, badge);
}

std::optional<TrayVariant> TrayPresence::applied_variant() const {
  const std::lock_guard guard(applied_lock_);
  return applied_;
}

void TrayPresence::refresh() {
  Tray* tray = nullptr;
  {
    const std::lock_guard guard(tray_lock_);
    tray = tray_;
  }
  // Nothing is recorded while no tray is attached, so the first refresh after `attach` draws the
  // picture.
  if (tray == nullptr) return;

  const TrayLook next = look();
  if (const Status shown = tray->set_tooltip(next.tooltip); !shown) {
    log_failure("setting the tray tooltip", shown.error().sentence);
  }

  bool changed = false;
  {
    const std::lock_guard guard(applied_lock_);
    changed = applied_ != next.variant;
  }
  // With no icon sizes, `applied_` never gets set, but no picture is ever drawn.
  if (!changed || icon_.empty()) return;

  std::vector<RgbaImage> pictures;
  pictures.reserve(icon_.size());
  for (const RgbaImage& size : icon_) pictures.push_back(draw_variant(size, next.variant));
  if (const Status drawn = tray->set_picture(pictures); !drawn) {
    // Not recorded as applied, so the next refresh tries this picture again.
    log_failure("setting the tray picture", drawn.error().sentence);
    return;
  }
  // Recorded only once the tray has accepted every size.
  const std::lock_guard guard(applied_lock_);
  applied_ = next.variant;
}

}  // namespace velmaro
