/*
 * Parses minisign public keys and signature files and checks prehashed Ed25519 signatures with
 * libsodium. Parsing accepts the file text or that text wrapped whole in Base64, and splits
 * decoded bytes into a two-byte algorithm tag, an eight-byte key id and the key or signature.
 * Verification first checks the envelope (matching key id, prehashed form, global signature over
 * signature plus trusted comment), then checks the signature against a 64-byte BLAKE2b digest of
 * data held in memory or streamed from a file. signed_version reads the version word from the
 * trusted comment.
 */
#include "core/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace velmaro::minisign {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
// A key file or a signature file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxText = 16 * 1024;

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Four Base64 characters give at most three bytes; the extra three cover a partial final group,
  // e.g. 56 characters reserve 45 bytes for a 42-byte key.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The lines of `text` without their line ends; a final empty line is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A value given as the Base64 text of a whole file: the file's own text, or nothing.
std::optional<std::string> unwrapped_file(std::string_view text) {
  const auto bytes = decode_base64(trim(text));
  if (!bytes) return std::nullopt;
  std::string inner(bytes->begin(), bytes->end());
  if (!inner.starts_with(kUntrusted)) return std::nullopt;
  return inner;
}

bool ready() {
  // sodium_init runs once, on first use, and its outcome stays remembered for the life of the
  // process.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

Error bad_key() {
  return fail(
      "The update signature cannot be checked: the release key built into this program is not a "
      "minisign public key.");
}

Error bad_signature() { return fail("The update's signature is not a minisign signature file."); }

Result<PublicKey> key_from_line(std::string_view line) {
  const auto bytes = decode_base64(trim(line));
  // 42 bytes = 2-byte algorithm tag + 8-byte key id + 32-byte Ed25519 key; the id is copied from
  // offset 2 and the key from offset 10.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return bad_key();
  PublicKey key;
  std::copy_n(bytes->begin() + 2, key.key_id.size(), key.key_id.begin());
  std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
  return key;
}

Result<PublicKey> key_from_file(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return bad_key();
  return key_from_line(lines[1]);
}

Result<Signature> signature_from_file(std::string_view text) {
  auto lines = lines_of(text);
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return bad_signature();
  }
  const auto body = decode_base64(trim(lines[1]));
  const auto global = decode_base64(trim(lines[3]));
  // The signature line decodes to 74 bytes (2-byte tag, 8-byte key id, 64-byte signature); the
  // global signature is 64 bytes alone.
  if (!body || body->size() != 74 || !global || global->size() != 64) return bad_signature();
  const char a = static_cast<char>((*body)[0]);
  const char b = static_cast<char>((*body)[1]);
  if (a != 'E' || (b != 'd' && b != 'D')) return bad_signature();
  Signature signature;
  // A 'D' second tag byte marks the prehashed form; 'd' parses but check_envelope later refuses
  // it.
  signature.prehashed = b == 'D';
  std::copy_n(body->begin() + 2, signature.key_id.size(), signature.key_id.begin());
  std::copy_n(body->begin() + 10, signature.signature.size(), signature.signature.begin());
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy_n(global->begin(), signature.global_signature.size(), signature.global_signature.begin());
  return signature;
}

// Everything but the file signature itself: who signed, which form, and the trusted comment.
Status check_envelope(const PublicKey& key, const Signature& signature) {
  if (!ready()) return fail("The update signature cannot be checked: the cryptography library did not start.");
  if (signature.key_id != key.key_id) {
    return fail("The update's signature was made with another key (" + key_id_text(signature.key_id) +
                "), not the release key this program trusts (" + key_id_text(key.key_id) + ").");
  }
  if (!signature.prehashed) {
    return fail(
        "The update's signature is in minisign's legacy form, which is not accepted: releases are signed "
        "prehashed.");
  }
  // The global signature covers the 64 signature bytes followed by the trusted comment's bytes, so
  // altering either fails here before any data is hashed.
  std::vector<std::uint8_t> signed_part(signature.signature.begin(), signature.signature.end());
  signed_part.insert(signed_part.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_part.data(), signed_part.size(),
                                  key.key.data()) != 0) {
    return fail("The update's signature does not cover its trusted comment: the comment was altered.");
  }
  return {};
}

Status check_digest(const PublicKey& key, const Signature& signature,
                    const std::array<std::uint8_t, crypto_generichash_BYTES_MAX>& digest) {
  // The file signature is over the BLAKE2b digest, not the data itself, as the prehashed form
  // requires.
  if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0) {
    return fail(
        "The update's signature does not match the downloaded file: it was altered, or signed for another "
        "file.");
  }
  return {};
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  // Oversized text is refused before any decoding, and a failed libsodium start is reported as a
  // bad key.
  if (text.size() > kMaxText || !ready()) return bad_key();
  // Three forms are tried in turn: the file text, Base64 of the whole file, and a bare Base64 key
  // line.
  if (text.starts_with(kUntrusted)) return key_from_file(text);
  if (const auto inner = unwrapped_file(text)) return key_from_file(*inner);
  return key_from_line(text);
}

Result<Signature> parse_signature(std::string_view text) {
  if (text.size() > kMaxText || !ready()) return bad_signature();
  const std::string_view trimmed = trim(text);
  if (trimmed.starts_with(kUntrusted)) return signature_from_file(trimmed);
  if (const auto inner = unwrapped_file(trimmed)) return signature_from_file(*inner);
  // Unlike a key, a signature is never accepted as a bare line, since its trusted comment and
  // global signature sit on other lines.
  return bad_signature();
}

Status verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data) {
  // The envelope is checked first, so a wrong key or legacy signature is refused without hashing
  // the data.
  if (Status envelope = check_envelope(key, signature); !envelope) return envelope;
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
  return check_digest(key, signature, digest);
}

Status verify_file(const PublicKey& key, const Signature& signature, const std::filesystem::path& file) {
  if (Status envelope = check_envelope(key, signature); !envelope) return envelope;
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("The downloaded update could not be opened: " + std::string(std::strerror(errno)) + ".");
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> chunk(1 << 16);
  // A short final read still sets gcount, so the last partial chunk is hashed before the stream's
  // failed state ends the loop.
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = in.gcount();
    if (got > 0) {
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(chunk.data()),
                                static_cast<unsigned long long>(got));
    }
  }
  // End of file sets only eofbit and failbit; badbit marks a real read error, so a fully read file
  // goes on to the digest check.
  if (in.bad()) return fail("The downloaded update could not be read back from the disk.");
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return check_digest(key, signature, digest);
}

std::optional<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kWord = "version:";
  std::optional<std::string> found;
  std::size_t at = 0;
  // Words are runs between spaces and tabs: "file:app.zip version:2.4.0" gives "2.4.0", while a
  // second version word, an empty value or no such word gives none.
  while (at < trusted_comment.size()) {
    const std::size_t start = trusted_comment.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(trusted_comment.find_first_of(" \t", start), trusted_comment.size());
    const std::string_view word = trusted_comment.substr(start, end - start);
    if (word.starts_with(kWord)) {
      if (found || word.size() == kWord.size()) return std::nullopt;
      found = std::string(word.substr(kWord.size()));
    }
    at = end;
  }
  return found;
}

std::string key_id_text(const KeyId& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  // Bytes are written last first, two upper-case hex digits each, so an id of bytes 0x01 to 0x08
  // prints as "0807060504030201".
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte) {
    text += kHex[*byte >> 4];
    text += kHex[*byte & 0xF];
  }
  return text;
}

}  // namespace velmaro::minisign
