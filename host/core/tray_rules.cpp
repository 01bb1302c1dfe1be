/*
 * Decides what the tray says and which picture variant it shows, and paints that variant onto a
 * copy of the application icon. `compose_tray` picks the variant from the connection word and the
 * badge count. `draw_variant` then copies an icon and leaves it as it is, greys it out, or puts a
 * coloured dot in its bottom-right corner. Pixels are 8-bit RGBA quadruples in row order.
 */
#include "core/tray_rules.h"

#include <algorithm>
#include <cmath>

namespace velmaro {
namespace {

// Clamps, then truncates: 254.9 becomes 254, and negative values become 0.
std::uint8_t clamp_channel(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0F, 255.0F)); }

}  // namespace

std::string_view variant_word(TrayVariant variant) {
  switch (variant) {
    case TrayVariant::Plain:
      return "plain";
    case TrayVariant::Needs:
      return "needs";
    case TrayVariant::Offline:
      return "offline";
    case TrayVariant::SignedOut:
      return "signed-out";
  }
  // Reached only for a value outside the four enumerators.
  return "plain";
}

std::string normalise_connection(std::string_view state) {
  // Comparison is exact, so "OFFLINE" or "live" both become empty.
  if (state == "offline" || state == "signed-out") return std::string(state);
  return {};
}

TrayLook compose_tray(std::string_view tooltip, std::string_view connection, std::uint32_t badge) {
  const std::string base = tooltip.empty() ? std::string(kProductName) : std::string(tooltip);
  // Offline is checked before signed-out, and signed-out ignores a custom tooltip. With an empty
  // tooltip, no connection word and a badge of 3, the result is "Velmaro — 3 need you" with the
  // Needs variant.
  if (connection == "offline") return {base + " \u2014 offline, reconnecting", TrayVariant::Offline};
  if (connection == "signed-out") return {std::string(kProductName) + " \u2014 signed out", TrayVariant::SignedOut};
  if (badge > 0) return {base + " \u2014 " + std::to_string(badge) + " need you", TrayVariant::Needs};
  return {base, TrayVariant::Plain};
}

void grey_out(RgbaImage& image) {
  auto& px = image.pixels;
  // Stops at the last complete pixel, so trailing bytes of a partial pixel stay untouched. Alpha
  // is scaled to 55%, so 255 becomes 140.
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    const float value = 0.3F * static_cast<float>(px[i]) + 0.59F * static_cast<float>(px[i + 1]) +
                        0.11F * static_cast<float>(px[i + 2]);
    const std::uint8_t grey = clamp_channel(value);
    px[i] = grey;
    px[i + 1] = grey;
    px[i + 2] = grey;
    px[i + 3] = clamp_channel(0.55F * static_cast<float>(px[i + 3]));
  }
}

void draw_dot(RgbaImage& image, Rgb colour) {
  const std::uint32_t w = image.width;
  const std::uint32_t h = image.height;
  // Skips images whose buffer is shorter than width × height × 4 bytes.
  if (w == 0 || h == 0 || image.pixels.size() < std::size_t{w} * h * 4) return;
  // For 32×32 the diameter is 14.4, so the outer radius is 7.2 and the inner is 5.472, centred at
  // (24.8, 24.8). For 8×8 the minimum of 6 gives radii 3 and 2.
  const float diameter = std::max(0.45F * static_cast<float>(std::min(w, h)), 6.0F);
  const float outer = 0.5F * diameter;
  const float inner = outer - std::max(0.12F * diameter, 1.0F);
  const float cx = static_cast<float>(w) - outer;
  const float cy = static_cast<float>(h) - outer;
  for (std::uint32_t j = 0; j < h; ++j) {
    for (std::uint32_t i = 0; i < w; ++i) {
      // Distances are measured from pixel centres; pixels between the two radii become an opaque
      // white ring.
      const float dx = static_cast<float>(i) + 0.5F - cx;
      const float dy = static_cast<float>(j) + 0.5F - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d > outer) continue;
      std::uint8_t* p = &image.pixels[(std::size_t{j} * w + i) * 4];
      const bool core = d <= inner;
      p[0] = core ? colour.r : 255;
      p[1] = core ? colour.g : 255;
      p[2] = core ? colour.b : 255;
      p[3] = 255;
    }
  }
}

RgbaImage draw_variant(const RgbaImage& icon, TrayVariant variant) {
  RgbaImage picture = icon;
  switch (variant) {
    case TrayVariant::Plain:
      break;
    case TrayVariant::SignedOut:
      grey_out(picture);
      break;
    case TrayVariant::Offline:
      draw_dot(picture, kOfflineDot);
      break;
    case TrayVariant::Needs:
      draw_dot(picture, kNeedsDot);
      break;
  }
  return picture;
}

}  // namespace velmaro
