#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaro::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  // `ED`: the signature covers BLAKE2b-512 of the file. `Ed` (legacy) covers the bytes themselves.
  bool prehashed = false;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Accepts the key as minisign writes it: the Base64 text of the whole key file (what the build
// setting holds), the key file itself, or its bare Base64 key line.
Result<PublicKey> parse_public_key(std::string_view text);

// Accepts the signature file's content, or the Base64 text of it (the form release feeds often carry).
Result<Signature> parse_signature(std::string_view text);

// Checks the key id, the file signature (prehashed form only: the legacy form would have the
// signer sign whatever bytes it was handed, so it is refused) and the global signature over the
// file signature and the trusted comment. Every refusal is a sentence containing "signature".
Status verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);
// The same over a file on disk, read in pieces so an installer never has to fit in memory.
Status verify_file(const PublicKey& key, const Signature& signature, const std::filesystem::path& file);

// The release version a trusted comment vouches for: its one "version:X" word. Nothing when there
// is none, or more than one.
std::optional<std::string> signed_version(std::string_view trusted_comment);

// How minisign itself prints a key id (upper-case hex of the little-endian number).
std::string key_id_text(const KeyId& id);

}  // namespace velmaro::minisign
