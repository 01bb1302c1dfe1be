/*
 * Reads, writes and checks the saved main-window rectangle. parse_window_geometry turns
 * window.json text into a WindowGeometry only when every required member is present with the right
 * type and range. serialise_window_geometry writes the same members back in a fixed order.
 * is_reachable decides whether the rectangle overlaps one of the given monitors enough to be
 * reached.
 */
#include "core/geometry.h"

#include <algorithm>
#include <limits>

#include "core/json_input.h"

namespace velmaro {
namespace {

// The range is checked before the cast, so for int32_t an x of 3000000000 is refused rather than
// wrapped, and for uint32_t a width of -1 is refused.
template <class Int>
std::optional<Int> integer_member(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) return std::nullopt;
  const auto n = as_integer(*found);
  if (!n || *n < std::numeric_limits<Int>::min() || *n > std::numeric_limits<Int>::max()) return std::nullopt;
  return static_cast<Int>(*n);
}

}  // namespace

std::optional<WindowGeometry> parse_window_geometry(std::string_view text) {
  const auto parsed = parse_json(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const json& object = *parsed;

  const auto x = integer_member<std::int32_t>(object, "x");
  const auto y = integer_member<std::int32_t>(object, "y");
  const auto width = integer_member<std::uint32_t>(object, "width");
  const auto height = integer_member<std::uint32_t>(object, "height");
  if (!x || !y || !width || !height) return std::nullopt;

  // monitor starts empty and maximised starts false, so records without those members still load.
  // alwaysOnTop, checked next, is required.
  WindowGeometry geometry{*x, *y, *width, *height, std::nullopt, false, false};

  const auto on_top = object.find("alwaysOnTop");
  if (on_top == object.end() || !on_top->is_boolean()) return std::nullopt;
  geometry.always_on_top = on_top->get<bool>();

  // monitor may be absent, null or text; any other type voids the whole record.
  if (const auto monitor = object.find("monitor"); monitor != object.end()) {
    if (monitor->is_string()) {
      geometry.monitor = monitor->get<std::string>();
    } else if (!monitor->is_null()) {
      return std::nullopt;
    }
  }
  if (const auto maximised = object.find("maximised"); maximised != object.end()) {
    // A present maximised that is not a boolean voids the record, just like a wrong monitor.
    if (!maximised->is_boolean()) return std::nullopt;
    geometry.maximised = maximised->get<bool>();
  }
  return geometry;
}

std::string serialise_window_geometry(const WindowGeometry& geometry) {
  ordered_json out;
  out["x"] = geometry.x;
  out["y"] = geometry.y;
  out["width"] = geometry.width;
  out["height"] = geometry.height;
  out["monitor"] = geometry.monitor ? ordered_json(*geometry.monitor) : ordered_json(nullptr);
  out["alwaysOnTop"] = geometry.always_on_top;
  out["maximised"] = geometry.maximised;
  // Replacement characters instead of an exception: a monitor name is whatever the system gave.
  return out.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

bool is_reachable(const WindowGeometry& geometry, const std::vector<ScreenRect>& monitors) {
  // The values are widened to 64 bits so that adding the size cannot overflow: x = 2147483647 with
  // width 4294967295 stays exact.
  const std::int64_t left = geometry.x;
  const std::int64_t top = geometry.y;
  const std::int64_t right = left + std::max<std::int64_t>(geometry.width, 1);
  const std::int64_t bottom = top + std::max<std::int64_t>(geometry.height, 1);
  return std::any_of(monitors.begin(), monitors.end(), [&](const ScreenRect& m) {
    // The overlap is zero or negative when the rectangles are apart. Example: a window at x = 1900
    // and 800 wide, on a monitor spanning 0 to 1920, overlaps by 20 pixels, short of 160, so that
    // monitor does not count. An empty monitor list gives false.
    const std::int64_t overlap_w = std::min(right, m.x + m.width) - std::max(left, m.x);
    const std::int64_t overlap_h = std::min(bottom, m.y + m.height) - std::max(top, m.y);
    return overlap_w >= kReachableWidth && overlap_h >= kReachableHeight;
  });
}

}  // namespace velmaro
