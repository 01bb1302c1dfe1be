#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/result.h"

namespace velmaro {

struct WindowPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct WindowSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The one main window, as the portable rules see it. Positions and sizes are physical pixels.
// Every question and change can fail; callers log the failure and go on with the next step.
// Implementations are called on the thread that owns the window.
class MainWindow {
 public:
  virtual ~MainWindow() = default;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status minimise() = 0;
  virtual Status unminimise() = 0;
  virtual Status focus() = 0;
  virtual Status maximise() = 0;
  virtual Status unmaximise() = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_client_size(WindowSize size) = 0;
  virtual Status move_outer(WindowPosition position) = 0;
  virtual Status centre() = 0;
  // Lets the person move the frameless window by dragging the UI's own caption, from the pointer's
  // current place.
  virtual Status begin_move_drag() = 0;

  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_focused() = 0;
  virtual Result<bool> is_minimised() = 0;
  virtual Result<bool> is_maximised() = 0;
  virtual Result<bool> is_always_on_top() = 0;
  virtual Result<WindowPosition> outer_position() = 0;
  virtual Result<WindowSize> client_size() = 0;
  // The system's name of the monitor the window is on; none when it is on none.
  virtual Result<std::optional<std::string>> current_monitor_name() = 0;
  virtual Result<std::vector<ScreenRect>> monitors() = 0;
  // Physical pixels per logical pixel.
  virtual Result<double> scale_factor() = 0;
};

}  // namespace velmaro
