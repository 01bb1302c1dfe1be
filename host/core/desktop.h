#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json_input.h"
#include "core/result.h"

namespace velmaro {

// Host events broadcast to every listener in the UI layer.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const json& payload) = 0;
};

// Opens a page in the person's default browser.
class PageOpener {
 public:
  virtual ~PageOpener() = default;
  virtual Status open(std::string_view url) = 0;
};

// The process's own end and relaunch.
class Process {
 public:
  virtual ~Process() = default;
  // Ends the process with `code` once the current event has been handled.
  virtual void exit(int code) = 0;
  // Starts this program again with `arguments` once this process has gone, then exits 0.
  virtual Status restart(const std::vector<std::string>& arguments) = 0;
};

}  // namespace velmaro
