#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaro {

// Where the host looks for releases: the portal origin followed by this template.
inline constexpr std::string_view kUpdateEndpointTemplate = "/desk/update/{{target}}/{{arch}}/{{current_version}}";
inline constexpr std::string_view kUpdateTarget = "linux";
// What a Linux release ships: the program file itself (see host/UPDATES.md).
inline constexpr std::string_view kInstallerKind = "binary";

// `endpoint` with "{{target}}", "{{arch}}" and "{{current_version}}" replaced, and their
// percent-encoded forms ("%7B%7Btarget%7D%7D", either case of hex) too. Values are percent-encoded.
std::string update_endpoint(std::string_view endpoint, std::string_view target, std::string_view arch,
                            std::string_view current_version);

// Orders two release versions: dotted numbers, then an optional "-pre.release" part that ranks
// below the plain version (as semantic versioning does); "+build" is ignored. A leading "v" is
// allowed. Nothing when either is not a version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// A release the update service offered, read from its answer.
struct ReleaseRecord {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string url;
  std::string signature;
};

struct ReleasePlatform {
  std::string_view target;
  std::string_view arch;
  std::string_view kind;
};

// Reads the update service's answer to a look: HTTP 204 and a release not newer than `running`
// are no update; another status outside 2xx, or a body that is not a usable record, fails with
// a sentence. `url` and `signature` come from the top level or from `platforms` under
// "target-arch-kind", then "target-arch".
Result<std::optional<ReleaseRecord>> read_release(long status, std::string_view body, const ReleasePlatform& platform,
                                                  std::string_view running);

// The release is the one the record offers only when its signed trusted comment names the same
// version: the record itself is not signed, so an old signed installer must not pass as new.
Status check_signed_version(std::string_view trusted_comment, std::string_view record_version);

}  // namespace velmaro
