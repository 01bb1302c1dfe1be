/*
 * Serves the UI files built into the program. find_asset maps a request path to an entry of an
 * AssetTable, mime_type_for picks a content type from the file extension, and decompress restores
 * an entry's original bytes with Brotli. The three functions share no state and work only on their
 * arguments. Lookups are linear scans by exact path, so if two entries share a path the first one
 * answers.
 */
#include "core/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.h"

namespace velmaro {
namespace {

// Compares whole paths byte for byte, so case matters and the first matching entry wins; the
// result is null when nothing matches.
const EmbeddedAsset* exact(AssetTable assets, std::string_view path) {
  const auto found = std::find_if(assets.begin(), assets.end(), [&](const EmbeddedAsset& a) { return a.path == path; });
  return found == assets.end() ? nullptr : &*found;
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"webmanifest", "application/manifest+json"},
      {"txt", "text/plain; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"mp3", "audio/mpeg"},
  }};
  // Only the last path segment is searched for a dot, so a dot in a folder name such as
  // "v1.2/readme" is not read as an extension.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // The extension is lowercased before the lookup, so "LOGO.PNG" gives image/png. A name ending in
  // a dot has an empty extension, matches nothing and falls to application/octet-stream.
  const std::string extension = ascii_lower(name.substr(dot + 1));
  for (const auto& [known, type] : kTypes) {
    if (known == extension) return type;
  }
  return "application/octet-stream";
}

const EmbeddedAsset* find_asset(AssetTable assets, std::string_view request_path) {
  std::string_view path = request_path;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Leading slashes were stripped just above, so "", "/" and "//" all read as the root and get
  // index.html.
  if (path.empty()) return exact(assets, "index.html");
  if (const EmbeddedAsset* asset = exact(assets, path)) return asset;
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Example: "/settings/profile" names no asset, and its last segment has no dot, so it is a UI
  // route and gets index.html. "/missing.js" has a dot and gets null. A dot in an earlier segment
  // only does not count.
  if (name.find('.') == std::string_view::npos) return exact(assets, "index.html");
  return nullptr;
}

std::optional<std::string> decompress(const EmbeddedAsset& asset) {
  // The buffer is sized from the recorded original size. Output longer than that makes the decoder
  // fail, and shorter output is refused by the check below, so only a decode of exactly that
  // length succeeds.
  std::string out(asset.original_size, '\0');
  std::size_t decoded = out.size();
  const auto result =
      BrotliDecoderDecompress(asset.size, asset.data, &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.original_size) return std::nullopt;
  return out;
}

}  // namespace velmaro
