#include "core/host.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/host_fixture.h"

namespace velmaro {
namespace {

using HostCommands = testing::HostTest;

TEST_F(HostCommands, SixteenNamedCommandsAndOurOwnAreRegistered) {
  Host host(settings(), facilities(), presence);
  for (const char* name : {"window_set_always_on_top",
                           "window_minimise",
                           "window_hide_to_tray",
                           "app_quit",
                           "tray_set_badge",
                           "tray_set_tooltip",
                           "tray_set_connection",
                           "window_toggle_maximise",
                           "window_is_maximised",
                           "credential_save",
                           "credential_load",
                           "credential_clear",
                           "deep_link_take",
                           "hotkey_status",
                           "system_info",
                           "desk_toast",
                           "notify_permission",
                           "notify_request",
                           "notify_send",
                           "autostart_enabled",
                           "autostart_set",
                           "page_open",
                           "app_restart"}) {
    EXPECT_NE(host.commands().find(name), nullptr) << name;
  }
  EXPECT_EQ(host.commands().find("credential_load")->spec.thread, CommandThread::Worker);
  EXPECT_FALSE(host.commands().find("app_quit")->spec.answers);
}

TEST_F(HostCommands, CredentialRoundTripAndClear) {
  Host host(settings(), facilities(), presence);
  EXPECT_EQ(run(host, "credential_load").value(), json(nullptr));
  const json cred{{"account", "ana@example.com"}, {"token", "tok"}, {"expiresAt", "2031-01-01"}};
  EXPECT_EQ(run(host, "credential_save", {{"cred", cred}}).value(), json(nullptr));
  EXPECT_EQ(credentials.secret, R"({"token":"tok","expiresAt":"2031-01-01","account":"ana@example.com"})");
  EXPECT_EQ(run(host, "credential_load").value(), cred);
  EXPECT_TRUE(run(host, "credential_clear"));
  EXPECT_TRUE(run(host, "credential_clear"));
  EXPECT_EQ(run(host, "credential_load").value(), json(nullptr));
}

TEST_F(HostCommands, CredentialEditedIntoNonsenseIsRefusedWithoutItsText) {
  Host host(settings(), facilities(), presence);
  credentials.secret = "tok-SECRET-123";
  const auto answer = run(host, "credential_load");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().sentence.find("SECRET"), std::string::npos);
  for (const auto& line : log) EXPECT_EQ(line.find("SECRET"), std::string::npos);
}

TEST_F(HostCommands, CredentialStoreFailuresAreRefusals) {
  Host host(settings(), facilities(), presence);
  credentials.failure = "The keyring is locked.";
  for (const char* name : {"credential_load", "credential_clear"}) {
    const auto answer = run(host, name);
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error().sentence, "The keyring is locked.");
  }
}

TEST_F(HostCommands, TrayCommandsStoreAndRefreshAndAnswerNull) {
  Host host(settings(), facilities(), presence);
  EXPECT_EQ(run(host, "tray_set_tooltip", {{"text", "Velmaro \u2014 Harbour"}}).value(), json(nullptr));
  EXPECT_EQ(run(host, "tray_set_badge", {{"count", 3}}).value(), json(nullptr));
  EXPECT_EQ(tray.tooltips.back(), "Velmaro \u2014 Harbour \u2014 3 need you");
  EXPECT_EQ(run(host, "tray_set_connection", {{"state", "live"}}).value(), json(nullptr));
  EXPECT_EQ(presence.look().variant, TrayVariant::Needs);
  EXPECT_EQ(run(host, "tray_set_connection", {{"state", "signed-out"}}).value(), json(nullptr));
  EXPECT_EQ(tray.tooltips.back(), "Velmaro \u2014 signed out");
  EXPECT_FALSE(run(host, "tray_set_badge", {{"count", -1}}));
}

TEST_F(HostCommands, ToggleMaximiseAnswersTheNewState) {
  Host host(settings(), facilities(), presence);
  EXPECT_EQ(run(host, "window_toggle_maximise").value(), json(true));
  EXPECT_TRUE(window.maximised);
  EXPECT_EQ(run(host, "window_toggle_maximise").value(), json(false));
  EXPECT_FALSE(window.maximised);
  window.failing = {"maximise"};
  EXPECT_FALSE(run(host, "window_toggle_maximise"));
}

TEST_F(HostCommands, IsMaximisedAnswersFalseWhenTheWindowCannotBeAsked) {
  Host host(settings(), facilities(), presence);
  window.maximised = true;
  window.failing = {"is_maximised"};
  EXPECT_EQ(run(host, "window_is_maximised").value(), json(false));
}

TEST_F(HostCommands, WindowCommandsPassRefusalsOn) {
  Host host(settings(), facilities(), presence);
  window.failing = {"minimise", "hide", "set_always_on_top"};
  EXPECT_FALSE(run(host, "window_minimise"));
  EXPECT_FALSE(run(host, "window_hide_to_tray"));
  EXPECT_FALSE(run(host, "window_set_always_on_top", {{"on", true}}));
}

TEST_F(HostCommands, HideToTrayDoesNotSaveTheGeometry) {
  Host host(settings(), facilities(), presence);
  EXPECT_TRUE(run(host, "window_hide_to_tray"));
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(std::filesystem::exists(*settings().geometry_file));
}

TEST_F(HostCommands, QuitSavesTheGeometryThenExitsZero) {
  Host host(settings(), facilities(), presence);
  EXPECT_TRUE(run(host, "app_quit"));
  EXPECT_TRUE(std::filesystem::exists(*settings().geometry_file));
  EXPECT_EQ(process.exit_code, 0);
}

TEST_F(HostCommands, RestartRelaunchesWithoutHandedOffLinksAndHiddenAsAutostart) {
  Host host(settings(), facilities(), presence);
  window.visible = false;
  EXPECT_TRUE(run(host, "app_restart"));
  EXPECT_EQ(process.restarted_with, (std::vector<std::string>{"--verbose", "--autostart"}));
  window.visible = true;
  EXPECT_TRUE(run(host, "app_restart"));
  EXPECT_EQ(process.restarted_with, (std::vector<std::string>{"--verbose"}));
}

TEST_F(HostCommands, SystemInfoTellsThePlatformAndScale) {
  Host host(settings(), facilities(), presence);
  window.scale = 2.0;
  EXPECT_EQ(run(host, "system_info").value(), (json{{"app_version", "0.1.0"},
                                                    {"os", "linux"},
                                                    {"arch", "x86_64"},
                                                    {"webview", "WebKitGTK"},
                                                    {"dpi_scale", 2.0}}));
  window.failing = {"scale_factor"};
  EXPECT_EQ(run(host, "system_info").value()["dpi_scale"], json(1.0));
}

TEST_F(HostCommands, DeskToastAnswersFalseAndShowsNothing) {
  Host host(settings(), facilities(), presence);
  EXPECT_EQ(run(host, "desk_toast", {{"title", "t"}, {"body", "b"}, {"target", nullptr}}).value(), json(false));
  EXPECT_TRUE(notifier.sent.empty());
}

TEST_F(HostCommands, NotificationsCarryIdSoundAndExtra) {
  Host host(settings(), facilities(), presence);
  EXPECT_EQ(run(host, "notify_permission").value(), json("granted"));
  notifier.answer = NotificationPermission::Denied;
  EXPECT_EQ(run(host, "notify_request").value(), json("denied"));
  const json extra{{"area", "messaging"}, {"conversation", "c1"}};
  EXPECT_TRUE(run(host, "notify_send",
                  {{"id", 41}, {"title", "New text"}, {"body", "Hi"}, {"sound", "Default"}, {"extra", extra}}));
  ASSERT_EQ(notifier.sent.size(), 1U);
  EXPECT_EQ(notifier.sent[0].id, json(41));
  EXPECT_EQ(notifier.sent[0].sound, "Default");
  EXPECT_EQ(notifier.sent[0].extra, extra);
}

TEST_F(HostCommands, NotificationClickBringsTheWindowForwardAndTellsThePage) {
  Host host(settings(), facilities(), presence);
  window.visible = false;
  host.on_notification_clicked(41, json{{"area", "calls"}});
  EXPECT_TRUE(window.visible);
  ASSERT_EQ(events.emitted.size(), 1U);
  EXPECT_EQ(events.emitted[0].first, "desk://notification");
  EXPECT_EQ(events.emitted[0].second, (json{{"id", 41}, {"extra", {{"area", "calls"}}}}));
}

TEST_F(HostCommands, AutostartSwitchesInTheDirectDistribution) {
  Host host(settings(), facilities(), presence);
  EXPECT_EQ(run(host, "autostart_enabled").value(), json(false));
  EXPECT_TRUE(run(host, "autostart_set", {{"on", true}}));
  EXPECT_EQ(run(host, "autostart_enabled").value(), json(true));
}

TEST_F(HostCommands, AutostartIsRefusedInTheStoreDistribution) {
  Host host(settings(Distribution::Store), facilities(/*with_autostart=*/false), presence);
  EXPECT_FALSE(run(host, "autostart_enabled"));
  EXPECT_FALSE(run(host, "autostart_set", {{"on", true}}));
}

TEST_F(HostCommands, PageOpenerOpensOnlyPortalPages) {
  Host host(settings(), facilities(), presence);
  EXPECT_TRUE(run(host, "page_open", {{"url", "http://127.0.0.1:3000/reset"}}));
  EXPECT_FALSE(run(host, "page_open", {{"url", "https://example.com/"}}));
  EXPECT_EQ(pages.opened, (std::vector<std::string>{"http://127.0.0.1:3000/reset"}));
}

TEST_F(HostCommands, HotkeyStatusAfterASuccessfulGrab) {
  Host host(settings(), facilities(), presence);
  testing::FakeHotkey hotkey;
  host.register_hotkey(&hotkey);
  EXPECT_EQ(hotkey.grabbed, (KeyCombination{true, true, false, false, "space"}));
  EXPECT_EQ(run(host, "hotkey_status").value(),
            (json{{"key", "Ctrl+Shift+Space"}, {"registered", true}, {"problem", nullptr}}));
}

TEST_F(HostCommands, HotkeyStatusWhenAnotherProgramHoldsTheKeys) {
  Host host(settings(), facilities(), presence);
  testing::FakeHotkey hotkey;
  hotkey.refusal = "the X server refused the grab: BadAccess";
  host.register_hotkey(&hotkey);
  EXPECT_EQ(
      run(host, "hotkey_status").value(),
      (json{{"key", "Ctrl+Shift+Space"},
            {"registered", false},
            {"problem", "Another program is using Ctrl+Shift+Space (the X server refused the grab: BadAccess)."}}));
}

TEST_F(HostCommands, HotkeyStatusWithoutAnyFacility) {
  Host host(settings(), facilities(), presence);
  host.register_hotkey(nullptr);
  EXPECT_EQ(run(host, "hotkey_status").value()["registered"], json(false));
}

using HostWindowEvents = testing::HostTest;

TEST_F(HostWindowEvents, HotkeyHidesTheActivePanelAndSavesItsPlace) {
  Host host(settings(), facilities(), presence);
  testing::FakeHotkey hotkey;
  host.register_hotkey(&hotkey);
  hotkey.press();
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(std::filesystem::exists(*settings().geometry_file));
  hotkey.press();
  EXPECT_TRUE(window.visible);
}

TEST_F(HostWindowEvents, HotkeyBringsAPanelBehindAnotherWindowForward) {
  Host host(settings(), facilities(), presence);
  window.focused = false;
  host.on_hotkey_pressed();
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_TRUE(window.called("show"));
  window.failing = {"is_visible"};
  window.calls.clear();
  host.on_hotkey_pressed();
  EXPECT_TRUE(window.called("focus"));
}

TEST_F(HostWindowEvents, CloseRequestSavesAndHides) {
  Host host(settings(), facilities(), presence);
  host.on_close_request();
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(std::filesystem::exists(*settings().geometry_file));
}

TEST_F(HostWindowEvents, ResizeReportsWhetherMaximised) {
  Host host(settings(), facilities(), presence);
  window.maximised = true;
  host.on_resized();
  window.failing = {"is_maximised"};
  host.on_resized();
  ASSERT_EQ(events.emitted.size(), 2U);
  EXPECT_EQ(events.emitted[0].second, json(true));
  EXPECT_EQ(events.emitted[1].second, json(false));
}

TEST_F(HostWindowEvents, LinksAreHandedOffInOrderAndTheLastStaysPending) {
  Host host(settings(), facilities(), presence);
  window.visible = false;
  host.hand_off_links({"--autostart", "mailto:a@b.c", "callto:+1", "TEL:+2"});
  EXPECT_TRUE(window.visible);
  ASSERT_EQ(events.emitted.size(), 2U);
  EXPECT_EQ(events.emitted[0], (std::pair<std::string, json>{"desk://link", "callto:+1"}));
  EXPECT_EQ(events.emitted[1], (std::pair<std::string, json>{"desk://link", "tel:+2"}));
  EXPECT_EQ(run(host, "deep_link_take").value(), json("tel:+2"));
  EXPECT_EQ(run(host, "deep_link_take").value(), json(nullptr));
}

TEST_F(HostWindowEvents, ASecondLaunchWithoutLinksBringsTheWindowForward) {
  Host host(settings(), facilities(), presence);
  window.visible = false;
  host.on_second_launch({"https://example.com"});
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(events.emitted.empty());
}

}  // namespace
}  // namespace velmaro
