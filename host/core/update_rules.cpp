/*
 * Builds the update service's address, orders release versions, and reads the service's answer
 * into a release record. `update_endpoint` fills the template's placeholders with percent-encoded
 * values. `read_release` parses the JSON answer and uses `compare_versions` to decide whether the
 * offered version is newer than the running one. It then finds the installer entry for the
 * platform and checks its address and signature text. `check_signed_version` is a separate step
 * that ties the signature's trusted comment to the version the record named. Quoted outside text
 * is cut short by `shown` before it goes into a failure sentence.
 */
#include "core/update_rules.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

#include "core/json_input.h"
#include "core/minisign.h"

namespace velmaro {
namespace {

// Letters, digits and "-._~" pass through as they are; every other byte becomes "%XX".
bool is_unreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

// Uses upper-case hex, high nibble first: "1.2 3" becomes "1.2%203".
std::string percent_encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    if (is_unreserved(c)) {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// Returns false when the lengths differ, so a shortened piece near the end of the text never
// matches.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

struct Placeholder {
  std::string_view name;
  std::string value;
};

// One pass over `text`, so a value that happens to contain a placeholder is never expanded again.
std::string fill_placeholders(std::string_view text, const std::array<Placeholder, 3>& placeholders) {
  std::string out;
  std::size_t at = 0;
  // At each position, each placeholder is tried in its plain and then its encoded form, and the
  // first match is consumed. Otherwise one character is copied and the scan moves on.
  while (at < text.size()) {
    bool replaced = false;
    for (const Placeholder& p : placeholders) {
      const std::string plain = "{{" + std::string(p.name) + "}}";
      const std::string encoded = "%7B%7B" + std::string(p.name) + "%7D%7D";
      if (text.substr(at).starts_with(plain)) {
        out += p.value;
        at += plain.size();
        replaced = true;
      } else if (same_ignoring_case(text.substr(at, encoded.size()), encoded)) {
        out += p.value;
        at += encoded.size();
        replaced = true;
      }
      if (replaced) break;
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

struct Version {
  std::vector<std::uint64_t> numbers;
  std::vector<std::string> pre;
};

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

bool identifier(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') return false;
  }
  return true;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and "" gives one empty part, which the
// callers then refuse.
std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = s.find(by, at);
    parts.push_back(s.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return parts;
}

std::optional<Version> parse_version(std::string_view text) {
  // Only one leading 'v' is stripped, and texts over 128 bytes are refused before any parsing.
  if (text.empty() || text.size() > 128) return std::nullopt;
  if (text.front() == 'v' || text.front() == 'V') text.remove_prefix(1);
  // Build metadata after the first '+' is validated, then dropped, so "1.0+" fails on its empty
  // part.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    const std::string_view build = text.substr(plus + 1);
    for (const std::string_view part : split(build, '.')) {
      if (!identifier(part)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // The first '-' starts the pre-release part, which may itself contain '-'. "v1.2.0-rc.1+abc"
  // gives numbers 1, 2, 0 and pre-release "rc" and "1".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  Version version;
  for (const std::string_view part : split(text, '.')) {
    // Eighteen digits still fit, and no release numbering needs more.
    if (!all_digits(part) || part.size() > 18) return std::nullopt;
    version.numbers.push_back(std::stoull(std::string(part)));
  }
  // Between one and eight numbers are accepted.
  if (version.numbers.empty() || version.numbers.size() > 8) return std::nullopt;
  if (!pre.empty()) {
    for (const std::string_view part : split(pre, '.')) {
      if (!identifier(part)) return std::nullopt;
      version.pre.emplace_back(part);
    }
  }
  return version;
}

int compare_pre(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // A version without a pre-release part ranks above any with one.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  // Numeric identifiers compare as numbers, so "rc.2" ranks below "rc.10". A numeric identifier
  // ranks below an alphanumeric one, and the rest compare by bytes.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const bool a_num = all_digits(a[i]) && a[i].size() <= 18;
    const bool b_num = all_digits(b[i]) && b[i].size() <= 18;
    if (a_num && b_num) {
      const auto x = std::stoull(a[i]);
      const auto y = std::stoull(b[i]);
      if (x != y) return x < y ? -1 : 1;
    } else if (a_num != b_num) {
      return a_num ? -1 : 1;
    } else if (a[i] != b[i]) {
      return a[i] < b[i] ? -1 : 1;
    }
  }
  // When one list is a prefix of the other, the longer one ranks higher: "alpha" is below
  // "alpha.1".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Quoted from outside input: kept short, so a hostile answer cannot fill a sentence.
std::string shown(std::string_view text) {
  // Longer text keeps its first 40 bytes and ends with an ellipsis.
  constexpr std::size_t kLongest = 40;
  if (text.size() <= kLongest) return std::string(text);
  return std::string(text.substr(0, kLongest)) + "…";
}

bool is_web_address(std::string_view url) {
  const auto starts = [&url](std::string_view scheme) {
    return same_ignoring_case(url.substr(0, scheme.size()), scheme);
  };
  return (starts("https://") && url.size() > 8) || (starts("http://") && url.size() > 7);
}

// Looks up "target-arch-kind" first, then "target-arch", and a key counts only when its value is
// an object. Otherwise the top level is used if it has "url" or "signature"; if not, the result is
// null.
const json* installer_entry(const json& record, const ReleasePlatform& platform) {
  const auto platforms = record.find("platforms");
  if (platforms != record.end() && platforms->is_object()) {
    const std::string plain = std::string(platform.target) + "-" + std::string(platform.arch);
    for (const std::string& key : {plain + "-" + std::string(platform.kind), plain}) {
      const auto entry = platforms->find(key);
      if (entry != platforms->end() && entry->is_object()) return &*entry;
    }
  }
  return record.contains("url") || record.contains("signature") ? &record : nullptr;
}

// A missing or non-string member gives nothing, so "version": 2 reads as absent.
std::optional<std::string> text_member(const json& object, const char* name) {
  const auto member = object.find(name);
  if (member == object.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

}  // namespace

std::string update_endpoint(std::string_view endpoint, std::string_view target, std::string_view arch,
                            std::string_view current_version) {
  // With target "linux", arch "x86_64" and version "1.2.0", the template gives
  // "/desk/update/linux/x86_64/1.2.0".
  return fill_placeholders(endpoint, {{{"target", percent_encode(target)},
                                       {"arch", percent_encode(arch)},
                                       {"current_version", percent_encode(current_version)}}});
}

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  const auto x = parse_version(a);
  const auto y = parse_version(b);
  if (!x || !y) return std::nullopt;
  // Missing trailing numbers count as zero, so "1.2" equals "1.2.0". The numbers decide before the
  // pre-release part is looked at.
  for (std::size_t i = 0; i < std::max(x->numbers.size(), y->numbers.size()); ++i) {
    const std::uint64_t p = i < x->numbers.size() ? x->numbers[i] : 0;
    const std::uint64_t q = i < y->numbers.size() ? y->numbers[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return compare_pre(x->pre, y->pre);
}

Result<std::optional<ReleaseRecord>> read_release(long status, std::string_view body, const ReleasePlatform& platform,
                                                  std::string_view running) {
  // A 204 means no update and is checked before the 2xx range, because it carries no body.
  if (status == 204) return std::optional<ReleaseRecord>{};
  if (status < 200 || status > 299) {
    return fail("The update service answered with status " + std::to_string(status) + ".");
  }
  const auto parsed = parse_json(body);
  if (!parsed || !parsed->is_object()) return fail("The update service's answer is not a release record.");
  const json& record = *parsed;

  const auto version = text_member(record, "version");
  if (!version || version->empty()) return fail("The release record names no version.");
  const auto order = compare_versions(*version, running);
  if (!order) return fail("The release record's version \"" + shown(*version) + "\" is not a version number.");
  // Equal or older versions are no update, not a failure, and this is decided before any platform
  // checks.
  if (*order <= 0) return std::optional<ReleaseRecord>{};

  const std::string platform_name = std::string(platform.target) + "-" + std::string(platform.arch);
  const json* entry = installer_entry(record, platform);
  if (entry == nullptr) return fail("The release record offers nothing for " + platform_name + ".");
  const auto url = text_member(*entry, "url");
  const auto signature = text_member(*entry, "signature");
  if (!url) return fail("The release record for " + platform_name + " gives no installer address.");
  if (!signature || signature->empty()) {
    return fail("The release record for " + platform_name + " carries no signature for its installer.");
  }
  if (!is_web_address(*url)) return fail("The release record's installer address is not a web address.");

  return std::optional<ReleaseRecord>{
      ReleaseRecord{*version, text_member(record, "notes"), text_member(record, "pub_date"), *url, *signature}};
}

Status check_signed_version(std::string_view trusted_comment, std::string_view record_version) {
  const auto signed_for = minisign::signed_version(trusted_comment);
  if (!signed_for) {
    return fail("The update's signature vouches for no version, so it cannot be matched to the release offered.");
  }
  // Exact text comparison: a signed "v1.2.0" is refused against a record's "1.2.0", even though
  // `compare_versions` calls them equal.
  if (*signed_for != record_version) {
    return fail("The update's signature is for version " + shown(*signed_for) + ", not the " + shown(record_version) +
                " the update service offered.");
  }
  return {};
}

}  // namespace velmaro
