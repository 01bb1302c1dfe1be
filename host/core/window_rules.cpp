/*
 * Restores and saves the main window's place, size, maximised and always-on-top state through a
 * record file, and brings the window forward. restore_geometry reads the file once, checks the
 * saved rectangle against the current monitors, then either moves the window there or centres it.
 * save_geometry asks the window for its state and writes a fresh record. When the window is
 * maximised or minimised, it rewrites the earlier record with only the two flags changed. Each
 * window call has its failure logged, so one failed step never stops the ones after it.
 */
#include "core/window_rules.h"

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "core/log.h"

namespace velmaro {
namespace {

// Logs a failed step under its name and lets the caller go on; a success writes nothing.
void step(const char* name, const Status& status) {
  if (!status) log_failure(name, status.error().sentence);
}

// Returns none when the file cannot be opened, which includes a file that does not exist yet, or
// when reading fails midway; otherwise the result is what parse_window_geometry makes of the text.
std::optional<WindowGeometry> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return parse_window_geometry(text.str());
}

// The whole file is replaced through a temporary sibling, so a crash mid-write leaves the previous
// record rather than half of one.
void write_file(const std::filesystem::path& path, const WindowGeometry& geometry) {
  // Every filesystem call here takes the error_code form, so a failure is logged instead of
  // thrown.
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    log_failure("saving the window's place", "the folder could not be created (" + error.message() + ")");
    return;
  }
  // The temporary file is the target's name plus ".tmp" in the same folder, so window.json is
  // written first as window.json.tmp.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << serialise_window_geometry(geometry);
    // Closing before the check makes a failed final flush show in the stream's state too.
    out.close();
    if (!out) {
      log_failure("saving the window's place", "the file could not be written");
      std::filesystem::remove(temporary, error);
      return;
    }
  }
  // rename replaces an existing target, so the old record stays whole until the new one is
  // complete.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    log_failure("saving the window's place", "the file could not be replaced (" + error.message() + ")");
    std::filesystem::remove(temporary, error);
  }
}

// A failed question is logged and counts as not kept on top.
bool keep_on_top(MainWindow& window) {
  const auto on_top = window.is_always_on_top();
  if (!on_top) log_failure("asking whether the window is kept on top", on_top.error().sentence);
  return on_top.value_or(false);
}

// The window's rectangle cannot be trusted now: keep the one in the file.
void save_over_earlier_file(MainWindow& window, const std::filesystem::path& path, bool maximised) {
  // With no readable earlier file there is no rectangle worth keeping, so nothing is written.
  auto earlier = read_file(path);
  if (!earlier) return;
  // Only the two flags change; x, y, width, height and monitor stay as the last ordinary save left
  // them.
  earlier->maximised = maximised;
  earlier->always_on_top = keep_on_top(window);
  write_file(path, *earlier);
}

}  // namespace

void bring_forward(MainWindow& window) {
  step("showing the window", window.show());
  step("un-minimising the window", window.unminimise());
  step("focusing the window", window.focus());
}

void restore_geometry(MainWindow& window, const GeometryFile& file) {
  // Without a resolvable per-user folder there is nothing to read, and the window keeps its
  // default place.
  if (!file) return;
  const auto saved = read_file(*file);
  if (!saved) return;
  const auto monitors = window.monitors();
  if (!monitors) {
    log_failure("listing the monitors", monitors.error().sentence);
    return;
  }
  // An empty monitor list gives nothing to test the rectangle against, so the window keeps its
  // default place.
  if (monitors.value().empty()) return;

  // The size is applied either way; only the position depends on the test, so a record that
  // is_reachable rejects is still resized but then centred.
  const bool reachable = is_reachable(*saved, monitors.value());
  step("sizing the window", window.set_client_size({saved->width, saved->height}));
  if (reachable) {
    step("placing the window", window.move_outer({saved->x, saved->y}));
  } else {
    step("centring the window", window.centre());
  }
  step("keeping the window on top", window.set_always_on_top(saved->always_on_top));
  // Maximising comes last, after the plain size and place are set, and only for a reachable
  // rectangle.
  if (reachable && saved->maximised) step("maximising the window", window.maximise());
}

void save_geometry(MainWindow& window, const GeometryFile& file) {
  if (!file) return;

  // A failed question is logged and counts as not maximised, and the minimised check still runs.
  const auto maximised = window.is_maximised();
  if (!maximised) log_failure("asking whether the window is maximised", maximised.error().sentence);
  if (maximised.value_or(false)) {
    save_over_earlier_file(window, *file, true);
    return;
  }
  // A minimised window reports a placeholder position and size, never the one the person left.
  const auto minimised = window.is_minimised();
  if (!minimised) log_failure("asking whether the window is minimised", minimised.error().sentence);
  if (minimised.value_or(false)) {
    save_over_earlier_file(window, *file, false);
    return;
  }

  // Position and size are both required; if either question fails nothing is written and any
  // earlier file stays.
  const auto position = window.outer_position();
  if (!position) {
    log_failure("asking for the window's position", position.error().sentence);
    return;
  }
  const auto size = window.client_size();
  if (!size) {
    log_failure("asking for the window's size", size.error().sentence);
    return;
  }
  // The monitor name is optional: a failure is logged and the record then carries none.
  auto monitor = window.current_monitor_name();
  if (!monitor) log_failure("asking for the window's monitor", monitor.error().sentence);

  WindowGeometry geometry;
  geometry.x = position.value().x;
  geometry.y = position.value().y;
  geometry.width = size.value().width;
  geometry.height = size.value().height;
  geometry.monitor = monitor ? std::move(monitor).value() : std::nullopt;
  geometry.always_on_top = keep_on_top(window);
  // Reaching this line means the window was neither maximised nor minimised, or those questions
  // failed.
  geometry.maximised = false;
  write_file(*file, geometry);
}

}  // namespace velmaro
