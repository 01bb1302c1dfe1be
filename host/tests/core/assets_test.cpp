/*
 * Tests the embedded-asset lookup, decompression and MIME typing. A fixture compresses one small
 * page with Brotli and points two table rows at the same bytes, so lookup tests compare row
 * addresses while decompression tests compare text. Request paths map to rows, unknown page routes
 * fall back to the document, missing files and parent-directory paths find nothing, and extensions
 * decide the MIME type.
 */
#include "core/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace velmaro {
namespace {

std::vector<unsigned char> pack(const std::string& text) {
  // The buffer is sized to Brotli's worst-case bound plus slack; the call writes the real
  // compressed length back into size, and the resize trims the buffer to it.
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

class EmbeddedAssets : public ::testing::Test {
 protected:
  const std::string page = "<!doctype html><title>Velmaro</title>";
  // Members initialise in declaration order, so page exists before pack reads it, and packed
  // exists before the table takes its address and length.
  const std::vector<unsigned char> packed = pack(page);
  const std::array<EmbeddedAsset, 2> table{{
      {"index.html", "text/html; charset=utf-8", packed.data(), packed.size(), page.size()},
      {"assets/app-1a2b.js", "text/javascript; charset=utf-8", packed.data(), packed.size(), page.size()},
  }};
};

TEST_F(EmbeddedAssets, RequestPathsFindTheirFiles) {
  EXPECT_EQ(find_asset(table, "/"), &table[0]);
  EXPECT_EQ(find_asset(table, ""), &table[0]);
  EXPECT_EQ(find_asset(table, "/index.html"), &table[0]);
  EXPECT_EQ(find_asset(table, "/assets/app-1a2b.js"), &table[1]);
}

TEST_F(EmbeddedAssets, RoutesOfThePageGetTheDocumentAndMissingFilesNothing) {
  EXPECT_EQ(find_asset(table, "/calls/recent"), &table[0]);
  EXPECT_EQ(find_asset(table, "/assets/missing.js"), nullptr);
  EXPECT_EQ(find_asset(table, "/../index.html"), nullptr);
}

TEST_F(EmbeddedAssets, DecompressToTheOriginalBytes) {
  EXPECT_EQ(decompress(table[0]), page);
  EmbeddedAsset damaged = table[0];
  // Claiming one byte more than the page holds makes the decompressed length disagree, and
  // decompress must answer nullopt rather than short text.
  damaged.original_size += 1;
  EXPECT_EQ(decompress(damaged), std::nullopt);
}

TEST(MimeTypes, FollowTheExtension) {
  EXPECT_EQ(mime_type_for("index.html"), "text/html; charset=utf-8");
  // The uppercase extension still maps to the font type, so the extension comparison ignores case.
  EXPECT_EQ(mime_type_for("assets/Geist.WOFF2"), "font/woff2");
  EXPECT_EQ(mime_type_for("assets/x.mjs"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type_for("LICENSE"), "application/octet-stream");
  // The only dot sits in a folder name, not the file name, so no extension is found and the
  // generic type is used.
  EXPECT_EQ(mime_type_for("a.b/c"), "application/octet-stream");
}

}  // namespace
}  // namespace velmaro
