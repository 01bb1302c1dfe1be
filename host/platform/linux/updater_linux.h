#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/minisign.h"
#include "core/update_rules.h"
#include "core/updater.h"

namespace velmaro::linux_host {

struct UpdaterSettings {
  // The portal origin followed by the endpoint template, placeholders still in it.
  std::string endpoint;
  // The release key as the build carries it (Base64 text); empty when the build has none.
  std::string public_key;
  std::string running_version;
  std::string arch;
  // Where fetched releases wait, never executable: $XDG_CACHE_HOME/com.velmaro.desk/updates.
  std::filesystem::path cache_dir;
  // The program file this process runs, resolved at start; an install replaces it.
  std::filesystem::path program;
};

// This build's updater settings: the portal's endpoint, the built-in key, this machine and program.
UpdaterSettings updater_settings(std::string_view portal_origin, std::string_view version, std::string_view public_key);

// Releases are the program file itself, optionally gzip-compressed, signed with minisign
// (prehashed, trusted comment "version:X.Y.Z"); host/UPDATES.md tells the whole format.
class LinuxUpdater final : public Updater {
 public:
  explicit LinuxUpdater(UpdaterSettings settings);

  Result<std::optional<FoundRelease>> check(std::chrono::milliseconds limit) override;
  Status download(std::string_view version) override;
  Status install(std::string_view version) override;

  static std::filesystem::path default_cache_dir();
  static std::string machine_arch();
  // The running program's own file (through /proc/self/exe), or nothing when it cannot be told.
  static std::optional<std::filesystem::path> running_program();

 private:
  struct Verified {
    std::string version;
    std::filesystem::path file;
    minisign::Signature signature;
  };

  Result<minisign::PublicKey> release_key() const;

  const UpdaterSettings settings_;
  // One look, download or install at a time; each runs on a worker or the window's thread.
  std::mutex mutex_;
  std::optional<ReleaseRecord> found_;
  std::optional<Verified> verified_;
};

}  // namespace velmaro::linux_host
