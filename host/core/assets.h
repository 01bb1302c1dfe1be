#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmaro {

// One file of the UI, Brotli-compressed into the program at build time.
struct EmbeddedAsset {
  std::string_view path;  // relative to the UI folder, forward slashes, no leading slash
  std::string_view mime_type;
  const unsigned char* data;
  std::size_t size;
  std::size_t original_size;
};

using AssetTable = std::span<const EmbeddedAsset>;

// Defined by each executable's generated asset table.
extern const AssetTable kUiAssets;

// The content type for a file name, from its extension; text types carry their charset.
std::string_view mime_type_for(std::string_view path);

// The asset answering a request path ("/", "/assets/app.js"). The query and fragment are not
// part of `request_path`. A path without a file extension that names no asset is a route of the
// single-page UI and gets index.html.
const EmbeddedAsset* find_asset(AssetTable assets, std::string_view request_path);

// The asset's original bytes; none when the compressed data is damaged.
std::optional<std::string> decompress(const EmbeddedAsset& asset);

}  // namespace velmaro
