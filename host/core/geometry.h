#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmaro {

// The saved rectangle of the main window, physical pixels as the system reports them.
struct WindowGeometry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::string> monitor;
  bool always_on_top = false;
  bool maximised = false;

  bool operator==(const WindowGeometry&) const = default;
};

// A monitor's full rectangle (not its work area), physical pixels, virtual-desktop coordinates.
struct ScreenRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// Reads `window.json`. Anything that lacks a required member, has a member of the wrong type or
// range, or is not JSON reads as no record at all.
std::optional<WindowGeometry> parse_window_geometry(std::string_view text);

// Two-space indentation, members in the documented order.
std::string serialise_window_geometry(const WindowGeometry& geometry);

// Reachable when some monitor overlaps the rectangle by at least 160 x 60 pixels; a zero width
// or height counts as one pixel so the test stays meaningful.
inline constexpr std::int64_t kReachableWidth = 160;
inline constexpr std::int64_t kReachableHeight = 60;
bool is_reachable(const WindowGeometry& geometry, const std::vector<ScreenRect>& monitors);

}  // namespace velmaro
