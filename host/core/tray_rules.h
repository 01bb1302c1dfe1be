#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmaro {

enum class TrayVariant { Plain, Needs, Offline, SignedOut };

// The fixed word naming each picture variant.
std::string_view variant_word(TrayVariant variant);

// What the tray shows for the UI's three inputs.
struct TrayLook {
  std::string tooltip;
  TrayVariant variant = TrayVariant::Plain;

  bool operator==(const TrayLook&) const = default;
};

inline constexpr std::string_view kProductName = "Velmaro";

// "offline" and "signed-out" are kept; every other word (the UI sends "live") reads as empty.
std::string normalise_connection(std::string_view state);

// The connection wins over the count: a count from an ended session or a dropped connection is
// not shown.
TrayLook compose_tray(std::string_view tooltip, std::string_view connection, std::uint32_t badge);

// 8-bit RGBA, rows top to bottom, no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  bool operator==(const RgbaImage&) const = default;
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

inline constexpr Rgb kOfflineDot{245, 165, 36};
inline constexpr Rgb kNeedsDot{229, 72, 77};

// Single-precision arithmetic throughout, as the pixel rules are written.
void grey_out(RgbaImage& image);
void draw_dot(RgbaImage& image, Rgb colour);

// A fresh copy of `icon` changed as `variant` says.
RgbaImage draw_variant(const RgbaImage& icon, TrayVariant variant);

}  // namespace velmaro
