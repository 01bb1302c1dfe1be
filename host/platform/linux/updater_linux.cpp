/*
 * Looks up, fetches, verifies and installs program updates on Linux. check fetches a size-capped
 * release record and keeps it in found_. download accepts only that version: it streams the file
 * into the cache as a .part file, checks its minisign signature and signed version, and renames it
 * to .verified, recorded in verified_. install accepts only that verified version: it checks the
 * signature again, unpacks gzip, confirms the result is an ELF program for the same machine, and
 * atomically renames it over the running program. One mutex serialises the three; install refuses
 * instead of waiting.
 */
#include "platform/linux/updater_linux.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/log.h"

namespace velmaro::linux_host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both the connect and the total timeout of check. A zero, negative or longer limit becomes this
// value.
constexpr auto kLookLimit = 30'000ms;
// A release record is a few hundred bytes; a feed answering megabytes is not one.
constexpr std::size_t kMaxRecordBytes = 1 << 20;
// Far above any build of this program, low enough that a hostile feed cannot fill the disk.
constexpr curl_off_t kMaxInstallerBytes = curl_off_t{1} << 30;
constexpr const char* kFilePrefix = "velmaro-";

// Must be called right after the failing call, before anything else can change errno.
std::string errno_text() { return std::strerror(errno); }

struct CurlFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlPtr = std::unique_ptr<CURL, CurlFree>;

// Owns one file descriptor; -1 means none.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now, so a failed close (a write the disk could not take) is seen.
  bool close() {
    // Returns true when nothing was open.
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  void reset() {
    // Any close error is ignored here; use close() to see it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Removes the file when the step that made it does not finish, so nothing half-done is left.
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(fs::path file) : file_(std::move(file)) {}
  ~RemoveUnlessKept() {
    if (keep_) return;
    std::error_code ignored;
    fs::remove(file_, ignored);
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  void keep() { keep_ = true; }

 private:
  fs::path file_;
  bool keep_ = false;
};

bool write_all(int fd, const char* data, std::size_t size) {
  // Loops because write may take fewer bytes than asked; EINTR retries.
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// Where the bytes of a response go; answering false stops the transfer with `problem` as the reason.
struct Sink {
  // Returning false aborts the transfer; the sink sets problem to say why.
  std::function<bool(const char* data, std::size_t size)> take;
  std::optional<std::string> problem;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  // Answering less than size*count makes curl abort with a write error, and fetch then reports
  // sink.problem instead.
  return sink->take(data, size * count) ? size * count : 0;
}

struct Limits {
  std::chrono::milliseconds connect;
  std::chrono::milliseconds total;
  // Abandon a transfer slower than this many bytes a second for `slow_for`; 0 for none.
  long slowest = 0;
  std::chrono::seconds slow_for{0};
  // Largest body size in bytes; 0 sets no cap.
  curl_off_t largest = 0;
};

// One GET; the HTTP status, or the sentence saying why none came.
Result<long> fetch(const std::string& url, const std::string& user_agent, const Limits& limits, Sink& sink) {
  // Redirects are followed at most 5 times and are held to http and https as well. NOSIGNAL keeps
  // curl from using signals for its timeouts, as needed when it runs on more than one thread.
  CurlPtr curl(curl_easy_init());
  if (!curl) return fail("The update request could not be prepared.");
  std::array<char, CURL_ERROR_SIZE> detail{};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
  // Only the web: a feed naming file:// or another scheme must not make the updater read anything else.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  if (limits.slowest > 0) {
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.slowest);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.slow_for.count()));
  }
  if (limits.largest > 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, limits.largest);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail.data());

  const CURLcode code = curl_easy_perform(c);
  // Checked first: when the sink refused data, curl reports only a generic write error, and the
  // sink's reason is more exact.
  if (sink.problem) return fail(*sink.problem);
  if (code != CURLE_OK) {
    // Uses curl's detail text when it filled the buffer, and the generic text for the code
    // otherwise.
    const std::string reason = detail[0] != '\0' ? std::string(detail.data()) : curl_easy_strerror(code);
    return fail("The update request failed: " + reason + ".");
  }
  // Any HTTP status counts as an answer here. download demands 2xx, and check passes the status to
  // read_release.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::string user_agent(const UpdaterSettings& settings) {
  // Product, running version and architecture, as in "…/2.1.0 (linux; x86_64)".
  return "Velmaro/" + settings.running_version + " (linux; " + settings.arch + ")";
}

// The first bytes of an ELF program that say which computers can run it: the magic, the word
// size, the byte order and (at 18) the machine.
constexpr std::size_t kElfHead = 20;

std::optional<std::string> elf_head(const fs::path& file) {
  // Returns nullopt when the file cannot be opened or the single read gets fewer than 20 bytes.
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string head(kElfHead, '\0');
  if (::read(fd.get(), head.data(), head.size()) != static_cast<ssize_t>(head.size())) return std::nullopt;
  return head;
}

bool same_kind_of_program(const std::string& a, const std::string& b) {
  // Only a is checked for the magic, but b must match a's first six bytes, so b needs it too. Two
  // programs with the same word size and byte order but for different machines differ at 18 and
  // are refused.
  if (a.size() < kElfHead || b.size() < kElfHead ||
      a.compare(0, 4,
                "\x7f"
                "ELF") != 0)
    return false;
  return a.compare(0, 6, b, 0, 6) == 0 && a.compare(18, 2, b, 18, 2) == 0;
}

// Copies the verified release into `out`, unpacking it when it is gzip-compressed. `head` gets
// the first bytes written, to check what kind of program they make.
Status copy_release(const fs::path& from, int out, std::string& head) {
  // gzip is detected from the first chunk alone. Each chunk of input is inflated into 64 KiB
  // output blocks, and bytes after the end of the gzip stream are rejected, in the same chunk or a
  // later one. total counts the bytes written out, so a small compressed file cannot unpack past
  // the 1 GiB cap.
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return fail("The fetched update could not be opened: " + errno_text() + ".");
  std::vector<char> chunk(1 << 16);
  std::vector<char> unpacked(1 << 16);
  z_stream zip{};
  bool gzip = false;
  bool first = true;
  bool finished = false;
  std::size_t total = 0;
  const auto emit = [&](const char* data, std::size_t size) -> Status {
    total += size;
    if (total > static_cast<std::size_t>(kMaxInstallerBytes)) return fail("The update unpacks to more than 1 GB.");
    // Gathers only the first 20 bytes across calls: an emit of 8 bytes adds 8, and the next adds
    // the remaining 12.
    if (head.size() < kElfHead) head.append(data, std::min(size, kElfHead - head.size()));
    if (!write_all(out, data, size)) return fail("The update could not be written: " + errno_text() + ".");
    return {};
  };
  // Calls inflateEnd on every return path, but only once gzip is true. gzip is reset before the
  // init-failure return, so uninitialised zlib state is never ended.
  struct ZipEnd {
    z_stream* zip;
    bool* used;
    ~ZipEnd() {
      if (*used) inflateEnd(zip);
    }
  } zip_end{&zip, &gzip};

  while (true) {
    const ssize_t got = ::read(in.get(), chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("The fetched update could not be read: " + errno_text() + ".");
    }
    if (got == 0) break;
    if (first) {
      first = false;
      // A first read of fewer than 2 bytes counts as not gzip.
      gzip = got >= 2 && static_cast<unsigned char>(chunk[0]) == 0x1f && static_cast<unsigned char>(chunk[1]) == 0x8b;
      // Window bits 15+16 tell zlib to expect a gzip header and trailer with the largest window.
      if (gzip && inflateInit2(&zip, 15 + 16) != Z_OK) {
        gzip = false;
        return fail("The update could not be unpacked.");
      }
    }
    if (!gzip) {
      if (Status wrote = emit(chunk.data(), static_cast<std::size_t>(got)); !wrote) return wrote;
      continue;
    }
    if (finished) return fail("The update carries bytes after its compressed program.");
    zip.next_in = reinterpret_cast<Bytef*>(chunk.data());
    zip.avail_in = static_cast<uInt>(got);
    do {
      zip.next_out = reinterpret_cast<Bytef*>(unpacked.data());
      zip.avail_out = static_cast<uInt>(unpacked.size());
      const int result = inflate(&zip, Z_NO_FLUSH);
      // No progress without more input: the next chunk continues the stream.
      if (result == Z_BUF_ERROR) break;
      if (result != Z_OK && result != Z_STREAM_END) return fail("The update could not be unpacked: it is damaged.");
      if (Status wrote = emit(unpacked.data(), unpacked.size() - zip.avail_out); !wrote) return wrote;
      finished = result == Z_STREAM_END;
    } while (zip.avail_out == 0 && !finished);
    if (finished && zip.avail_in > 0) return fail("The update carries bytes after its compressed program.");
  }
  // A gzip stream that never reached Z_STREAM_END is cut short.
  if (gzip && !finished) return fail("The update could not be unpacked: it ends too soon.");
  return {};
}

void fsync_folder(const fs::path& folder) {
  // Syncs the directory so the rename is durable. A failure is only logged, because the new
  // program is already in place.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir && ::fsync(dir.get()) != 0) log_failure("syncing the program's folder", errno_text());
}

// Files a step of ours left behind when it was cut short (the process was killed mid-way).
void remove_leftovers(const fs::path& folder, const std::string& prefix) {
  // If the folder cannot be opened, the iterator is empty and nothing is removed. Errors from
  // single removals are ignored.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with(prefix)) {
      std::error_code ignored;
      fs::remove(entry.path(), ignored);
    }
  }
}

}  // namespace

UpdaterSettings updater_settings(std::string_view portal_origin, std::string_view version,
                                 std::string_view public_key) {
  // program is an empty path when /proc/self/exe cannot be read, and install then refuses.
  return UpdaterSettings{std::string(portal_origin) + std::string(kUpdateEndpointTemplate),
                         std::string(public_key),
                         std::string(version),
                         LinuxUpdater::machine_arch(),
                         LinuxUpdater::default_cache_dir(),
                         LinuxUpdater::running_program().value_or(fs::path())};
}

LinuxUpdater::LinuxUpdater(UpdaterSettings settings) : settings_(std::move(settings)) {
  // Not thread-safe itself, so done here, on the starting thread, before any look.
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

fs::path LinuxUpdater::default_cache_dir() {
  // XDG_CACHE_HOME counts only when it is absolute. Otherwise $HOME/.cache is used, or /tmp/.cache
  // when HOME is unset.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  fs::path base;
  if (cache != nullptr && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home != nullptr ? home : "/tmp") / ".cache";
  }
  return base / "com.velmaro.desk" / "updates";
}

std::string LinuxUpdater::machine_arch() {
  utsname name{};
  // The machine field from uname, such as x86_64; it feeds both the release lookup and the user
  // agent.
  if (uname(&name) != 0) return "unknown";
  return name.machine;
}

std::optional<fs::path> LinuxUpdater::running_program() {
  std::error_code error;
  // The kernel adds " (deleted)" to this link when the file has been removed, which install checks
  // for.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return std::nullopt;
  return program;
}

Result<minisign::PublicKey> LinuxUpdater::release_key() const {
  if (settings_.public_key.empty()) {
    return fail("This build carries no release key, so no update signature can be checked.");
  }
  return minisign::parse_public_key(settings_.public_key);
}

Result<std::optional<FoundRelease>> LinuxUpdater::check(std::chrono::milliseconds limit) {
  const std::scoped_lock lock(mutex_);
  // 0 ms or 60 s becomes 30 s; 10 s stays 10 s.
  if (limit <= 0ms || limit > kLookLimit) limit = kLookLimit;
  const std::string url = update_endpoint(settings_.endpoint, kUpdateTarget, settings_.arch, settings_.running_version);
  std::string body;
  Sink sink;
  sink.take = [&body, &sink](const char* data, std::size_t size) {
    // A chunk that would push the body past 1 MiB stops the transfer.
    if (body.size() + size > kMaxRecordBytes) {
      sink.problem = "The update service's answer is too large to be a release record.";
      return false;
    }
    body.append(data, size);
    return true;
  };
  const auto status = fetch(url, user_agent(settings_), Limits{limit, limit}, sink);
  // On a failed fetch or record, found_ keeps the result of the previous look.
  if (!status) return status.error();
  auto release =
      read_release(status.value(), body, {kUpdateTarget, settings_.arch, kInstallerKind}, settings_.running_version);
  if (!release) return release.error();
  // Replaced on each good answer, including one with no newer release, so a later download of a
  // version found earlier fails.
  found_ = release.value();
  if (!found_) return std::optional<FoundRelease>{};
  return std::optional<FoundRelease>{FoundRelease{found_->version, found_->notes, found_->date}};
}

Status LinuxUpdater::download(std::string_view version) {
  const std::scoped_lock lock(mutex_);
  // Accepts only the version the last check found.
  if (!found_ || found_->version != version) {
    return fail("The last look for updates did not find Velmaro " + std::string(version) + "; look again.");
  }
  const ReleaseRecord release = *found_;
  const auto key = release_key();
  if (!key) return key.error();
  const auto signature = minisign::parse_signature(release.signature);
  if (!signature) return signature.error();

  std::error_code error;
  fs::create_directories(settings_.cache_dir, error);
  if (error) {
    return fail("The update could not be saved in " + settings_.cache_dir.string() + ": " + error.message() + ".");
  }
  fs::permissions(settings_.cache_dir, fs::perms::owner_all, fs::perm_options::replace, error);
  // Cleared first, so a failed download leaves nothing installable. The sweep then removes every
  // file with the prefix, older .verified files included.
  verified_.reset();
  remove_leftovers(settings_.cache_dir, kFilePrefix);

  // Never executable here: the file only becomes a program at install, after a second check.
  const fs::path part = settings_.cache_dir / (kFilePrefix + release.version + ".part");
  RemoveUnlessKept part_guard(part);
  // O_NOFOLLOW refuses a symlink at this path; 0600 keeps the file unexecutable and private to the
  // owner.
  Fd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!out) return fail("The update could not be saved in " + settings_.cache_dir.string() + ": " + errno_text() + ".");
  Sink sink;
  sink.take = [&out, &sink, this](const char* data, std::size_t size) {
    if (write_all(out.get(), data, size)) return true;
    sink.problem = "The update could not be saved in " + settings_.cache_dir.string() + ": " + errno_text() + ".";
    return false;
  };
  // Big files on slow lines take a while; a transfer that stalls is given up rather than the whole.
  const Limits limits{30'000ms, std::chrono::minutes(30), 1024, std::chrono::seconds(60), kMaxInstallerBytes};
  const auto status = fetch(release.url, user_agent(settings_), limits, sink);
  if (!status) return status.error();
  if (status.value() < 200 || status.value() > 299) {
    return fail("The update download answered with status " + std::to_string(status.value()) + ".");
  }
  // Flushed and closed, both checked, before verification reads the file back.
  if (::fsync(out.get()) != 0 || !out.close()) {
    return fail("The update could not be saved in " + settings_.cache_dir.string() + ": " + errno_text() + ".");
  }

  if (Status checked = minisign::verify_file(key.value(), signature.value(), part); !checked) return checked;
  // The signed trusted comment must name this version, so a signed file for another version cannot
  // stand in for it.
  if (Status same = check_signed_version(signature.value().trusted_comment, release.version); !same) return same;

  const fs::path ready = settings_.cache_dir / (kFilePrefix + release.version + ".verified");
  // Renamed only after both checks pass; only then is the .part guard released.
  fs::rename(part, ready, error);
  if (error) {
    return fail("The update could not be saved in " + settings_.cache_dir.string() + ": " + error.message() + ".");
  }
  part_guard.keep();
  verified_ = Verified{release.version, ready, signature.value()};
  return {};
}

Status LinuxUpdater::install(std::string_view version) {
  // Runs on the window's thread, which must not wait out a download still under way.
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return fail("An update is still being fetched or checked; install it once it is ready.");
  if (!verified_ || verified_->version != version) {
    return fail("Velmaro " + std::string(version) +
                " has not been fetched and checked yet, so it cannot be installed.");
  }
  const Verified release = *verified_;
  const fs::path& program = settings_.program;
  if (program.empty()) return fail("Velmaro cannot tell which file it runs from, so it cannot replace itself.");
  // The suffix the kernel gives a running program whose file is gone; renaming over that path
  // would not replace what runs.
  if (program.filename().string().ends_with(" (deleted)")) {
    return fail("Velmaro's program file was replaced or removed while it ran, so the update was not installed.");
  }
  // The running program's head and mode are read before anything is written, for the machine check
  // and the permission copy.
  const auto running_head = elf_head(program);
  if (!running_head) return fail("Velmaro cannot read its own program file " + program.string() + ".");
  struct stat running {};
  if (::stat(program.c_str(), &running) != 0) {
    return fail("Velmaro cannot read its own program file " + program.string() + ": " + errno_text() + ".");
  }

  // Checked again here: the file sat in the cache since it was fetched.
  const auto key = release_key();
  if (!key) return key.error();
  if (Status checked = minisign::verify_file(key.value(), release.signature, release.file); !checked) {
    // A failed second check clears verified_, so this file cannot be tried again without a new
    // download.
    verified_.reset();
    return checked;
  }

  const fs::path folder = program.parent_path();
  // A hidden name in the program's own folder keeps the final rename on one filesystem, where
  // rename is atomic: /opt/app/bin gets /opt/app/.bin.update-4242.
  const std::string temp_prefix = "." + program.filename().string() + ".update-";
  // Removes temp files that earlier installs left when they were killed part-way.
  remove_leftovers(folder, temp_prefix);
  const fs::path temp = folder / (temp_prefix + std::to_string(::getpid()));
  const auto cannot_replace = [&folder](const std::string& why) {
    return fail("Velmaro cannot replace itself in " + folder.string() + ": " + why + ".");
  };
  RemoveUnlessKept temp_guard(temp);
  // O_EXCL fails if the name still exists, instead of writing into a file that something else
  // made.
  Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!out) return cannot_replace(errno_text());
  std::string head;
  if (Status copied = copy_release(release.file, out.get(), head); !copied) return copied;
  // head holds the first 20 unpacked bytes, which are compared with the running program's.
  if (!same_kind_of_program(head, *running_head)) {
    return fail("The update is not a program for this computer (" + settings_.arch + "), so it was not installed.");
  }
  if (::fsync(out.get()) != 0) return cannot_replace(errno_text());
  // Copies the running program's permission bits, such as 0755, so the new file can run the same
  // way; this happens only after every check has passed.
  if (::fchmod(out.get(), running.st_mode & 0777) != 0) return cannot_replace(errno_text());
  if (!out.close()) return cannot_replace(errno_text());
  // The one step that changes what runs next: atomic, so the old program or the new one is there,
  // never half of either.
  if (::rename(temp.c_str(), program.c_str()) != 0) return cannot_replace(errno_text());
  temp_guard.keep();
  fsync_folder(folder);

  std::error_code ignored;
  // Once installed, the cache file and both records are dropped, so a new check is needed before
  // another install.
  fs::remove(release.file, ignored);
  verified_.reset();
  found_.reset();
  return {};
}

}  // namespace velmaro::linux_host
