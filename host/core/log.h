#pragma once

#include <functional>
#include <string_view>

namespace velmaro {

// Where ignored failures go: a window step that fails is written down and the next step runs.
// Messages name the step and the facility's sentence; they never carry credentials or links.
void log_failure(std::string_view step, std::string_view sentence);
void log_note(std::string_view message);

// Tests capture the log instead of reading stderr.
using LogSink = std::function<void(std::string_view line)>;
void set_log_sink(LogSink sink);

}  // namespace velmaro
