#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/host_fixture.h"
#include "core/updater.h"

namespace velmaro::testing {
namespace {

struct FakeUpdater : Updater {
  Result<std::optional<FoundRelease>> look = std::optional<FoundRelease>{};
  Status fetched;
  Status installed;
  std::vector<std::string> calls;
  std::chrono::milliseconds limit{0};

  Result<std::optional<FoundRelease>> check(std::chrono::milliseconds given) override {
    limit = given;
    calls.emplace_back("check");
    return look;
  }
  Status download(std::string_view version) override {
    calls.push_back("download " + std::string(version));
    return fetched;
  }
  Status install(std::string_view version) override {
    calls.push_back("install " + std::string(version));
    return installed;
  }
};

class UpdateCommands : public HostTest {
 protected:
  HostFacilities with_updater() {
    HostFacilities f = facilities();
    f.updater = &updater;
    return f;
  }
  FakeUpdater updater;
};

TEST_F(UpdateCommands, ALookAnswersNullOrTheReleaseWithItsOptionalTexts) {
  Host host(settings(), with_updater(), presence);
  EXPECT_EQ(run(host, "update_check", {{"timeout_ms", 30000}}).value(), json(nullptr));
  EXPECT_EQ(updater.limit, std::chrono::milliseconds(30000));

  updater.look = std::optional<FoundRelease>{FoundRelease{"0.1.1", "Faster start", std::nullopt}};
  EXPECT_EQ(run(host, "update_check", {{"timeout_ms", 5000}}).value(),
            (json{{"version", "0.1.1"}, {"notes", "Faster start"}, {"date", nullptr}}));

  updater.look = fail("The update request failed: Couldn't connect to server.");
  const auto refused = run(host, "update_check", {{"timeout_ms", 5000}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().sentence, "The update request failed: Couldn't connect to server.");
}

TEST_F(UpdateCommands, LooksAndDownloadsRunOffTheWindowThreadAndInstallOnIt) {
  Host host(settings(), with_updater(), presence);
  EXPECT_EQ(host.commands().find("update_check")->spec.thread, CommandThread::Worker);
  EXPECT_EQ(host.commands().find("update_download")->spec.thread, CommandThread::Worker);
  EXPECT_EQ(host.commands().find("update_install")->spec.thread, CommandThread::Window);
  EXPECT_FALSE(host.commands().find("update_install")->spec.answers);
}

TEST_F(UpdateCommands, ArgumentsAreCheckedBeforeTheUpdaterIsAsked) {
  Host host(settings(), with_updater(), presence);
  EXPECT_FALSE(run(host, "update_check"));
  EXPECT_FALSE(run(host, "update_check", {{"timeout_ms", -1}}));
  EXPECT_FALSE(run(host, "update_check", {{"timeout_ms", "soon"}}));
  EXPECT_FALSE(run(host, "update_download"));
  EXPECT_FALSE(run(host, "update_install", {{"version", 2}}));
  EXPECT_TRUE(updater.calls.empty());
}

TEST_F(UpdateCommands, ABadSignatureRefusesTheDownloadWithItsSentence) {
  Host host(settings(), with_updater(), presence);
  updater.fetched = fail("The update's signature does not match the downloaded file.");
  const auto refused = run(host, "update_download", {{"version", "0.1.1"}});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().sentence.find("signature"), std::string::npos);
  EXPECT_EQ(updater.calls, (std::vector<std::string>{"download 0.1.1"}));
}

TEST_F(UpdateCommands, InstallRestartsHiddenWhenTheWindowWasHidden) {
  Host host(settings(), with_updater(), presence);
  window.visible = false;
  EXPECT_TRUE(run(host, "update_install", {{"version", "0.1.1"}}));
  EXPECT_EQ(updater.calls, (std::vector<std::string>{"install 0.1.1"}));
  EXPECT_EQ(process.restarted_with, (std::vector<std::string>{"--verbose", "--autostart"}));
  EXPECT_TRUE(std::filesystem::exists(*settings().geometry_file));
}

TEST_F(UpdateCommands, InstallRestartsOnScreenWhenTheWindowWasShown) {
  Host host(settings(), with_updater(), presence);
  window.visible = true;
  EXPECT_TRUE(run(host, "update_install", {{"version", "0.1.1"}}));
  EXPECT_EQ(process.restarted_with, (std::vector<std::string>{"--verbose"}));
}

TEST_F(UpdateCommands, AFailedInstallKeepsTheProcessRunning) {
  Host host(settings(), with_updater(), presence);
  updater.installed = fail("Velmaro cannot replace itself in /opt/velmaro: Permission denied.");
  const auto refused = run(host, "update_install", {{"version", "0.1.1"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().sentence, "Velmaro cannot replace itself in /opt/velmaro: Permission denied.");
  EXPECT_FALSE(process.restarted_with.has_value());
  EXPECT_FALSE(process.exit_code.has_value());
}

TEST_F(UpdateCommands, TheStoreEditionHasNoUpdaterAndSaysSo) {
  Host host(settings(Distribution::Store), facilities(), presence);
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, json>>{{"update_check", {{"timeout_ms", 1000}}},
                                                 {"update_download", {{"version", "0.1.1"}}},
                                                 {"update_install", {{"version", "0.1.1"}}}}) {
    const auto refused = run(host, name, args);
    ASSERT_FALSE(refused) << name;
    EXPECT_NE(refused.error().sentence.find("app store"), std::string::npos) << name;
  }
  EXPECT_FALSE(process.restarted_with.has_value());
}

}  // namespace
}  // namespace velmaro::testing
