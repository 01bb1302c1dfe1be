/*
 * Runs LinuxUpdater end to end against a loopback HTTP feed. Each test gets its own folder holding
 * a copy of /bin/true as the running program, a release and a stranger minisign key pair, and a
 * FeedServer answering the update look and file downloads. offer signs a file and publishes a
 * record pointing at it. The updater's check, download and install then run in that order, as
 * install_release shows. The tests check that a refused download or install leaves the program's
 * bytes as they were. The minisign and gzip commands must be installed.
 */
#include "platform/linux/updater_linux.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json_input.h"
#include "core/update_test_files.h"

namespace velmaro::linux_host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using velmaro::testing::read_file;
using velmaro::testing::run_quietly;
using velmaro::testing::shell_quoted;
using velmaro::testing::write_file;

// A plain HTTP server on the loopback, answering each path with a fixed status and body. A
// status of 0 never answers, for the time limit.
class FeedServer {
 public:
  // The default reply, 404 with an empty body, is what any path without an answer gets.
  struct Reply {
    int status = 404;
    std::string body;
  };

  // Binds port 0 on the loopback so the system picks a free port, then reads it back with
  // getsockname. The serving thread starts last, once the port is known.
  FeedServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // Setting stop_ ends the poll loop within about 50 ms. Held sockets of never-answered requests
  // are closed only after the join, so a waiting client hits its own time limit first.
  ~FeedServer() {
    stop_ = true;
    thread_.join();
    for (const int fd : held_) ::close(fd);
    ::close(listener_);
  }
  FeedServer(const FeedServer&) = delete;
  FeedServer& operator=(const FeedServer&) = delete;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Answers may change while the thread serves, so the map is guarded by mutex_. A later answer
  // for a path replaces the earlier one.
  void answer(const std::string& path, Reply reply) {
    const std::scoped_lock lock(mutex_);
    replies_[path] = std::move(reply);
  }

 private:
  // Serves one connection at a time. It reads until the blank line ending the headers, takes the
  // path between the first two spaces of the request line, writes the matching reply and closes.
  // For example, "GET /files/false HTTP/1.1" gives /files/false.
  void serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      // The 50 ms poll limit lets the loop notice stop_ instead of blocking in accept.
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      const std::size_t start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      Reply reply;
      {
        const std::scoped_lock lock(mutex_);
        if (const auto found = replies_.find(path); found != replies_.end()) reply = found->second;
      }
      // Status 0 keeps the connection open and never answers, so the client's time limit must
      // fire.
      if (reply.status == 0) {
        held_.push_back(client);
        continue;
      }
      std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n";
      // A 204 carries neither body nor Content-Length. Every other reply states its length, and
      // Connection: close tells the client the socket ends after it.
      if (reply.status != 204) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      const std::string whole = head + "\r\n" + (reply.status == 204 ? "" : reply.body);
      for (std::size_t sent = 0; sent < whole.size();) {
        const ssize_t wrote = ::write(client, whole.data() + sent, whole.size() - sent);
        if (wrote <= 0) break;
        sent += static_cast<std::size_t>(wrote);
      }
      ::close(client);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  // Connections kept open for status 0 replies. Only the serving thread touches them until the
  // destructor closes them after the join.
  std::vector<int> held_;
  std::thread thread_;
};

// The path the updater should request once the template is filled for linux, x86_64 and running
// version 0.1.0.
constexpr const char* kLook = "/desk/update/linux/x86_64/0.1.0";

// A "running program" (a copy of /bin/true) in a folder of its own, releases signed by Debian's
// minisign, and a feed offering them.
class LinuxUpdaterTest : public ::testing::Test {
 protected:
  // The folder name joins the process id and test name, so separate tests and runs never share
  // files, and leftovers from an earlier run are removed first. Both key pairs are generated with
  // -W, so signing needs no password. The program copy gets mode 0755 so install can be checked to
  // keep it, and original_ holds its bytes for comparison.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmaro-updater-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "app");
    fs::create_directories(dir_ / "release");
    ASSERT_TRUE(velmaro::testing::minisign_installed()) << "minisign is not installed (scripts/setup.sh)";
    run_quietly("minisign -G -W -p " + shell_quoted(dir_ / "release.pub") + " -s " +
                shell_quoted(dir_ / "release.key"));
    run_quietly("minisign -G -W -p " + shell_quoted(dir_ / "stranger.pub") + " -s " +
                shell_quoted(dir_ / "stranger.key"));
    fs::copy_file("/bin/true", program());
    fs::permissions(program(), fs::perms(0755), fs::perm_options::replace);
    original_ = read_file(program());
  }
  // Write permission on app is restored first because one test makes it read-only, which would
  // stop its removal; errors are ignored.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_ / "app", fs::perms(0755), fs::perm_options::replace, ignored);
    fs::remove_all(dir_, ignored);
  }

  fs::path program() const { return dir_ / "app" / "velmaro-desk"; }
  fs::path cache() const { return dir_ / "cache" / "com.velmaro.desk" / "updates"; }

  // Puts `file` in the feed as `version`, signed by `key` with `comment`, and answers the look with it.
  void offer(const std::string& version, const fs::path& file, const std::string& key = "release",
             const std::string& comment = "") {
    // Files are served from the release folder under their own name, and a file already there is
    // not copied onto itself. The trusted comment defaults to version:<version>, the field the
    // download's version rule reads.
    const fs::path served = dir_ / "release" / file.filename();
    if (file != served) fs::copy_file(file, served, fs::copy_options::overwrite_existing);
    run_quietly("minisign -S -s " + shell_quoted(dir_ / (key + ".key")) + " -m " + shell_quoted(served) + " -x " +
                shell_quoted(served.string() + ".minisig") + " -t '" +
                (comment.empty() ? "version:" + version : comment) + "'");
    // The record lists a single linux-x86_64-binary entry. Its url points back at this feed, and
    // its signature is the whole text of the .minisig file.
    const std::string signature = read_file(served.string() + ".minisig");
    feed_.answer("/files/" + served.filename().string(), {200, read_file(served)});
    const json record{
        {"version", version},
        {"notes", "Faster start"},
        {"pub_date", "2026-05-01T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64-binary",
           {{"url", feed_.origin() + "/files/" + served.filename().string()}, {"signature", signature}}}}}};
    feed_.answer(kLook, {200, record.dump()});
  }

  // Builds the updater with the feed's template, the text of the chosen public key file, running
  // version 0.1.0, arch x86_64, the cache folder and the program path.
  LinuxUpdater updater(const std::string& key = "release") {
    return LinuxUpdater(UpdaterSettings{feed_.origin() + "/desk/update/{{target}}/{{arch}}/{{current_version}}",
                                        read_file(dir_ / (key + ".pub")), "0.1.0", "x86_64", cache(), program()});
  }

  // Offers `file` as 0.1.1, which must be found, fetched and verified; the install's verdict.
  Status install_release(const fs::path& file) {
    // The look and download results are only expected, not asserted, so a failure there still
    // reaches install and its verdict is returned.
    offer("0.1.1", file);
    auto u = updater();
    const auto look = u.check(30s);
    EXPECT_TRUE(look && look.value());
    const Status fetched = u.download("0.1.1");
    EXPECT_TRUE(fetched) << fetched.error().sentence;
    return u.install("0.1.1");
  }

  // Filenames of the folder's entries. A missing folder gives an empty list because the error is
  // ignored.
  std::vector<std::string> files_in(const fs::path& folder) const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename());
    return names;
  }

  fs::path dir_;
  FeedServer feed_;
  std::string original_;
};

// A 204 answer is a successful look that finds no update.
TEST_F(LinuxUpdaterTest, NoContentIsNoUpdate) {
  feed_.answer(kLook, {204, ""});
  auto u = updater();
  const auto look = u.check(30s);
  ASSERT_TRUE(look) << look.error().sentence;
  EXPECT_FALSE(look.value().has_value());
}

TEST_F(LinuxUpdaterTest, FindsFetchesVerifiesAndReplacesTheProgramAtomically) {
  offer("0.1.1", "/bin/false");
  auto u = updater();
  const auto look = u.check(30s);
  ASSERT_TRUE(look) << look.error().sentence;
  ASSERT_TRUE(look.value().has_value());
  EXPECT_EQ(look.value()->version, "0.1.1");
  EXPECT_EQ(look.value()->notes, "Faster start");
  EXPECT_EQ(look.value()->date, "2026-05-01T10:00:00Z");

  const Status fetched = u.download("0.1.1");
  ASSERT_TRUE(fetched) << fetched.error().sentence;
  // Fetched and verified, yet still nothing anyone could run.
  ASSERT_EQ(files_in(cache()), std::vector<std::string>{"velmaro-0.1.1.verified"});
  EXPECT_EQ(fs::status(cache() / "velmaro-0.1.1.verified").permissions() & fs::perms(0111), fs::perms::none);
  EXPECT_EQ(read_file(program()), original_);

  // Install replaces the program in place: its bytes become /bin/false, mode 0755 is kept, nothing
  // else is left in app, and the cache is emptied.
  const Status installed = u.install("0.1.1");
  ASSERT_TRUE(installed) << installed.error().sentence;
  EXPECT_EQ(read_file(program()), read_file("/bin/false"));
  EXPECT_EQ(fs::status(program()).permissions() & fs::perms(0777), fs::perms(0755));
  EXPECT_EQ(files_in(dir_ / "app"), std::vector<std::string>{"velmaro-desk"});
  EXPECT_TRUE(files_in(cache()).empty());
}

// The served release is a gzip stream of /bin/false, and install must write the unpacked program,
// not the compressed bytes.
TEST_F(LinuxUpdaterTest, AGzipReleaseIsUnpackedOnInstall) {
  run_quietly("gzip -c /bin/false > " + shell_quoted(dir_ / "velmaro-desk.gz"));
  const Status installed = install_release(dir_ / "velmaro-desk.gz");
  ASSERT_TRUE(installed) << installed.error().sentence;
  EXPECT_EQ(read_file(program()), read_file("/bin/false"));
}

// Each row breaks one link of the check. tamper flips bit 0x20 of the middle byte of the served
// file after signing, so the signature covers the unchanged file.
struct BadRelease {
  std::string name;
  std::string key;      // the key that signs the release
  std::string comment;  // empty: "version:<offered>"
  bool tamper;
  std::string sentence_part;
};

class RefusedDownload : public LinuxUpdaterTest, public ::testing::WithParamInterface<BadRelease> {};

// The look still succeeds because the record is well formed. The download is refused with a
// sentence naming the signature and the row's reason, the cache stays empty, and install of that
// version then fails.
TEST_P(RefusedDownload, LeavesNothingBehindAndCannotBeInstalled) {
  offer("0.1.1", "/bin/false", GetParam().key, GetParam().comment);
  if (GetParam().tamper) {
    std::string bytes = read_file("/bin/false");
    bytes[bytes.size() / 2] ^= 0x20;
    feed_.answer("/files/false", {200, bytes});
  }
  auto u = updater();
  ASSERT_TRUE(u.check(30s));
  const Status fetched = u.download("0.1.1");
  ASSERT_FALSE(fetched);
  EXPECT_NE(fetched.error().sentence.find("signature"), std::string::npos) << fetched.error().sentence;
  EXPECT_NE(fetched.error().sentence.find(GetParam().sentence_part), std::string::npos) << fetched.error().sentence;
  EXPECT_TRUE(files_in(cache()).empty());
  EXPECT_FALSE(u.install("0.1.1"));
  EXPECT_EQ(read_file(program()), original_);
}

// The comment file:false carries a field but no version field, so the signature vouches for no
// version.
INSTANTIATE_TEST_SUITE_P(
    Releases, RefusedDownload,
    ::testing::Values(BadRelease{"signed_by_another_key", "stranger", "", false, "another key"},
                      BadRelease{"tampered_in_transit", "release", "", true, "does not match the downloaded file"},
                      BadRelease{"old_installer_offered_as_new", "release", "version:0.1.0", false,
                                 "is for version 0.1.0, not the 0.1.1"},
                      BadRelease{"no_version_signed", "release", "file:false", false, "vouches for no version"}),
    [](const auto& row) { return row.param.name; });

// 0.1.0 equals the running version, so the look finds no update and a download of that version is
// refused as well.
TEST_F(LinuxUpdaterTest, AReleaseNotNewerIsNoUpdate) {
  offer("0.1.0", "/bin/false");
  auto u = updater();
  const auto look = u.check(30s);
  ASSERT_TRUE(look);
  EXPECT_FALSE(look.value().has_value());
  EXPECT_FALSE(u.download("0.1.0"));
}

// With an empty public key the look succeeds, but the download is refused with exactly this
// sentence.
TEST_F(LinuxUpdaterTest, ABuildWithoutAKeyVerifiesNothing) {
  offer("0.1.1", "/bin/false");
  LinuxUpdater u(UpdaterSettings{feed_.origin() + "/desk/update/{{target}}/{{arch}}/{{current_version}}", "", "0.1.0",
                                 "x86_64", cache(), program()});
  ASSERT_TRUE(u.check(30s));
  const Status fetched = u.download("0.1.1");
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().sentence, "This build carries no release key, so no update signature can be checked.");
}

// The signed file is text, not a program, so install refuses it before replacing anything, and app
// still holds only the program.
TEST_F(LinuxUpdaterTest, ASignedFileThatIsNotAProgramForThisComputerLeavesTheRunningCopy) {
  write_file(dir_ / "notes.txt", "not a program at all\n");
  const Status installed = install_release(dir_ / "notes.txt");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().sentence,
            "The update is not a program for this computer (x86_64), so it was not installed.");
  EXPECT_EQ(read_file(program()), original_);
  EXPECT_EQ(files_in(dir_ / "app"), std::vector<std::string>{"velmaro-desk"});
}

// Only the first 2000 bytes of the gzip stream are served and signed. The signature checks out,
// but unpacking runs out of data.
TEST_F(LinuxUpdaterTest, ADamagedGzipReleaseLeavesTheRunningCopy) {
  run_quietly("gzip -c /bin/false | head -c 2000 > " + shell_quoted(dir_ / "cut.gz"));
  const Status installed = install_release(dir_ / "cut.gz");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().sentence, "The update could not be unpacked: it ends too soon.");
  EXPECT_EQ(read_file(program()), original_);
  EXPECT_EQ(files_in(dir_ / "app"), std::vector<std::string>{"velmaro-desk"});
}

// The verified file is overwritten after the download. Install refuses it with a sentence about
// the signature, so the download's check alone does not decide the install.
TEST_F(LinuxUpdaterTest, AFileChangedInTheCacheAfterTheCheckIsRefusedAtInstall) {
  offer("0.1.1", "/bin/false");
  auto u = updater();
  ASSERT_TRUE(u.check(30s));
  ASSERT_TRUE(u.download("0.1.1"));
  write_file(cache() / "velmaro-0.1.1.verified", read_file("/bin/true"));
  const Status installed = u.install("0.1.1");
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().sentence.find("signature"), std::string::npos);
  EXPECT_EQ(read_file(program()), original_);
}

// Root ignores folder permissions, so the test is skipped there. Otherwise a read-only app folder
// blocks the replacement, and the sentence says the program cannot replace itself.
TEST_F(LinuxUpdaterTest, AFolderItMayNotWriteLeavesTheRunningCopy) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  offer("0.1.1", "/bin/false");
  auto u = updater();
  ASSERT_TRUE(u.check(30s));
  ASSERT_TRUE(u.download("0.1.1"));
  fs::permissions(dir_ / "app", fs::perms(0555), fs::perm_options::replace);
  const Status installed = u.install("0.1.1");
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().sentence.find("cannot replace itself"), std::string::npos);
  EXPECT_EQ(read_file(program()), original_);
}

struct FailedLook {
  std::string name;
  FeedServer::Reply reply;
  std::string sentence_part;
};

class FailedLookTest : public LinuxUpdaterTest, public ::testing::WithParamInterface<FailedLook> {};

// The 400 ms limit keeps the never-answering row short. Each reply must fail the look with a
// sentence containing the row's part.
TEST_P(FailedLookTest, SaysWhatWentWrong) {
  feed_.answer(kLook, GetParam().reply);
  auto u = updater();
  const auto look = u.check(400ms);
  ASSERT_FALSE(look);
  EXPECT_NE(look.error().sentence.find(GetParam().sentence_part), std::string::npos) << look.error().sentence;
}

// The too_large body is 2 << 20 = 2097152 spaces, which the look refuses as too large.
INSTANTIATE_TEST_SUITE_P(Answers, FailedLookTest,
                         ::testing::Values(FailedLook{"server_error", {500, "{}"}, "answered with status 500"},
                                           FailedLook{"never_answers", {0, ""}, "timed out"},
                                           FailedLook{"not_a_record", {200, "<html></html>"}, "not a release record"},
                                           FailedLook{"too_large", {200, std::string(2 << 20, ' ')}, "too large"}),
                         [](const auto& row) { return row.param.name; });

// With no listener on loopback port 9 the connection fails outright, giving the failed-request
// sentence and not a time-out.
TEST_F(LinuxUpdaterTest, NobodyListeningIsAFailedRequest) {
  LinuxUpdater u(UpdaterSettings{"http://127.0.0.1:9/desk/update/{{target}}/{{arch}}/{{current_version}}", "", "0.1.0",
                                 "x86_64", cache(), program()});
  const auto look = u.check(5s);
  ASSERT_FALSE(look);
  EXPECT_NE(look.error().sentence.find("The update request failed"), std::string::npos) << look.error().sentence;
}

// A file: url in a top-level record is refused by the look itself, before any download.
TEST_F(LinuxUpdaterTest, AFeedPointingAtALocalFileIsRefused) {
  feed_.answer(kLook, {200, json{{"version", "0.1.1"}, {"url", "file:///etc/hostname"}, {"signature", "x"}}.dump()});
  auto u = updater();
  const auto look = u.check(5s);
  ASSERT_FALSE(look);
  EXPECT_EQ(look.error().sentence, "The release record's installer address is not a web address.");
}

}  // namespace
}  // namespace velmaro::linux_host
