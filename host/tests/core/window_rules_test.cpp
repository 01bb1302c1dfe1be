/*
 * Tests bring_forward, restore_geometry and save_geometry against a FakeWindow. The tests set
 * failing to make named calls fail, and read calls and the fake's fields to see what ran. Each
 * test gets a fresh temporary folder, and log lines are routed into log so failed steps can be
 * counted. Restore applies a window.json only when it parses, is complete and lies on a reachable
 * monitor. Save writes the current rectangle, or keeps the earlier saved one while the window is
 * maximised or minimised.
 */
#include "core/window_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/fakes.h"
#include "core/log.h"

namespace velmaro {
namespace {

using testing::FakeWindow;
using testing::TempDir;

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class WindowRules : public ::testing::Test {
 protected:
  // Captures every log line for this test. TearDown clears the sink, so the lambda capturing this
  // never outlives the fixture.
  void SetUp() override {
    set_log_sink([this](std::string_view line) { log.emplace_back(line); });
  }
  void TearDown() override { set_log_sink(nullptr); }

  TempDir dir;
  // The file sits in a subfolder that does not exist yet, so saving must create the folder first.
  std::filesystem::path file = dir.path() / "com.velmaro.desk" / "window.json";
  FakeWindow window;
  std::vector<std::string> log;
};

// Exactly one call of each, in exactly this order.
TEST_F(WindowRules, BringForwardShowsUnminimisesAndFocusesInThatOrder) {
  bring_forward(window);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "unminimise", "focus"}));
}

// Failed steps do not stop later ones: show and unminimise fail, focus still runs, and each
// failure adds one log line.
TEST_F(WindowRules, BringForwardLogsAFailedStepAndRunsTheNext) {
  window.failing = {"show", "unminimise"};
  window.minimised = true;
  window.focused = false;
  bring_forward(window);
  EXPECT_TRUE(window.focused);
  EXPECT_EQ(log.size(), 2U);
}

// A path to a missing file and no path at all both leave the window untouched, without even a
// monitors query.
TEST_F(WindowRules, RestoreWithoutAFileChangesNothing) {
  restore_geometry(window, file);
  EXPECT_TRUE(window.calls.empty());
  restore_geometry(window, std::nullopt);
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(WindowRules, RestoreOfAnUnparsableFileChangesNothing) {
  write(file, "{\"x\": 1,");
  restore_geometry(window, file);
  EXPECT_TRUE(window.calls.empty());
}

// The JSON parses but lacks alwaysOnTop, so the file counts as incomplete and nothing from it is
// applied.
TEST_F(WindowRules, RestoreOfAFileWithoutAlwaysOnTopChangesNothing) {
  write(file, R"({"x":1,"y":2,"width":500,"height":600})");
  restore_geometry(window, file);
  EXPECT_TRUE(window.calls.empty());
}

// With the fake's screens, x 1760 is still reachable while 1761 (next test) is not. This edge
// rectangle is placed exactly, and the saved maximised state is restored.
TEST_F(WindowRules, RestorePlacesAReachableRectangleAndMaximises) {
  write(file, R"({"x":1760,"y":1020,"width":400,"height":800,"alwaysOnTop":true,"maximised":true})");
  restore_geometry(window, file);
  EXPECT_EQ(window.size.width, 400U);
  EXPECT_EQ(window.position.x, 1760);
  EXPECT_EQ(window.position.y, 1020);
  EXPECT_TRUE(window.on_top);
  EXPECT_TRUE(window.maximised);
  EXPECT_FALSE(window.called("centre"));
}

// One pixel further right is unreachable: the saved size is kept, but the window is centred
// instead of moved and is not maximised again.
TEST_F(WindowRules, RestoreCentresAnUnreachableRectangleAtItsSizeAndDoesNotMaximise) {
  write(file, R"({"x":1761,"y":1020,"width":400,"height":800,"alwaysOnTop":false,"maximised":true})");
  restore_geometry(window, file);
  EXPECT_TRUE(window.called("centre"));
  EXPECT_FALSE(window.called("move_outer"));
  EXPECT_EQ(window.size.width, 400U);
  EXPECT_FALSE(window.maximised);
}

// A zero width is applied as zero, and the window is centred instead of moved.
TEST_F(WindowRules, RestoreAppliesAZeroWidthAsZero) {
  write(file, R"({"x":100,"y":100,"width":0,"height":800,"alwaysOnTop":false})");
  restore_geometry(window, file);
  EXPECT_EQ(window.size.width, 0U);
  EXPECT_TRUE(window.called("centre"));
}

// An empty monitor list and a failing monitors query both end the restore after that single call.
TEST_F(WindowRules, RestoreWithNoMonitorsAppliesNothing) {
  write(file, R"({"x":100,"y":100,"width":500,"height":800,"alwaysOnTop":true})");
  window.screens.clear();
  restore_geometry(window, file);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"monitors"}));
  window.failing = {"monitors"};
  window.calls.clear();
  restore_geometry(window, file);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"monitors"}));
}

// Three failing setters give three log lines, and maximising still happens after them.
TEST_F(WindowRules, RestoreStepsAfterAFailedOneStillRun) {
  write(file, R"({"x":100,"y":100,"width":500,"height":800,"alwaysOnTop":true,"maximised":true})");
  window.failing = {"set_client_size", "move_outer", "set_always_on_top"};
  restore_geometry(window, file);
  EXPECT_TRUE(window.maximised);
  EXPECT_EQ(log.size(), 3U);
}

// A negative x is kept as is, and the current monitor's name is saved with the rectangle.
TEST_F(WindowRules, SaveWritesTheWindowsRectangle) {
  window.position = {-5, 40};
  window.size = {500, 700};
  window.on_top = true;
  save_geometry(window, file);
  EXPECT_EQ(parse_window_geometry(read(file)), (WindowGeometry{-5, 40, 500, 700, "HDMI-1", true, false}));
}

// The full-screen rectangle is not saved while maximised: the earlier rectangle and monitor stay,
// while the on-top and maximised flags take current values.
TEST_F(WindowRules, SaveWhileMaximisedKeepsTheEarlierRectangle) {
  write(file, R"({"x":10,"y":20,"width":300,"height":400,"monitor":"DP-2","alwaysOnTop":false,"maximised":false})");
  window.maximised = true;
  window.on_top = true;
  window.position = {0, 0};
  window.size = {1920, 1080};
  save_geometry(window, file);
  EXPECT_EQ(parse_window_geometry(read(file)), (WindowGeometry{10, 20, 300, 400, "DP-2", true, true}));
}

// Keeping the earlier rectangle needs one to exist, so with no file nothing is written.
TEST_F(WindowRules, SaveWhileMaximisedWithoutAnEarlierFileWritesNothing) {
  window.maximised = true;
  save_geometry(window, file);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// An earlier file that does not parse is left byte for byte instead of being replaced.
TEST_F(WindowRules, SaveWhileMaximisedOverAnUnparsableFileLeavesItAlone) {
  write(file, "not json");
  window.maximised = true;
  save_geometry(window, file);
  EXPECT_EQ(read(file), "not json");
}

// The parked position and tiny size of a minimised window are ignored in favour of the earlier
// rectangle. That file had no monitor, so none is saved.
TEST_F(WindowRules, SaveWhileMinimisedKeepsTheEarlierRectangle) {
  write(file, R"({"x":10,"y":20,"width":300,"height":400,"alwaysOnTop":false})");
  window.minimised = true;
  window.position = {-32000, -32000};
  window.size = {160, 28};
  save_geometry(window, file);
  EXPECT_EQ(parse_window_geometry(read(file)), (WindowGeometry{10, 20, 300, 400, std::nullopt, false, false}));
}

TEST_F(WindowRules, SaveWhileMinimisedWithoutAnEarlierFileWritesNothing) {
  window.minimised = true;
  save_geometry(window, file);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// When every flag query fails, the window counts as neither maximised nor minimised nor on top, so
// its current rectangle is saved with no monitor.
TEST_F(WindowRules, SaveWhenTheMaximisedQuestionFailsTreatsTheWindowAsNotMaximised) {
  window.failing = {"is_maximised", "is_minimised", "current_monitor_name", "is_always_on_top"};
  window.on_top = true;
  save_geometry(window, file);
  EXPECT_EQ(parse_window_geometry(read(file)), (WindowGeometry{100, 200, 380, 820, std::nullopt, false, false}));
}

// Position and size are both required; each failing alone leaves no file behind.
TEST_F(WindowRules, SaveWritesNothingWhenPositionOrSizeCannotBeHad) {
  for (const char* failing : {"outer_position", "client_size"}) {
    window.failing = {failing};
    save_geometry(window, file);
    EXPECT_FALSE(std::filesystem::exists(file)) << failing;
  }
}

TEST_F(WindowRules, SaveWithoutAFolderWritesNothing) {
  save_geometry(window, std::nullopt);
  EXPECT_TRUE(window.calls.empty());
}

// A plain file stands where the folder must be created. Save logs once and returns instead of
// throwing.
TEST_F(WindowRules, SaveWhereTheFolderCannotBeMadeKeepsGoingAndLogs) {
  write(dir.path() / "blocked", "a file where the folder should be");
  save_geometry(window, dir.path() / "blocked" / "window.json");
  EXPECT_EQ(log.size(), 1U);
}

// Writing shorter text over a longer file must leave no trailing bytes, and afterwards the folder
// must hold only window.json, so no temporary file is left from the replacement.
TEST_F(WindowRules, SaveReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  write(file, std::string(4096, ' ') + R"({"x":1,"y":2,"width":3,"height":4,"alwaysOnTop":false})");
  save_geometry(window, file);
  EXPECT_EQ(read(file), serialise_window_geometry({100, 200, 380, 820, "HDMI-1", false, false}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

}  // namespace
}  // namespace velmaro
