#pragma once

#include <filesystem>
#include <optional>

#include "core/window.h"

namespace velmaro {

// Where `window.json` lives; none when the per-user folder cannot be resolved.
using GeometryFile = std::optional<std::filesystem::path>;

// Show, un-minimise, focus: each step's failure is logged and the next still runs.
void bring_forward(MainWindow& window);

// Once at start-up, before the window is first shown.
void restore_geometry(MainWindow& window, const GeometryFile& file);

// On a close request, a hotkey hide, Quit and the end of the process. Writes nothing when the
// window's own rectangle is not to be trusted (maximised or minimised) and there is no earlier
// file to keep the rectangle from.
void save_geometry(MainWindow& window, const GeometryFile& file);

}  // namespace velmaro
