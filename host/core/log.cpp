/*
 * Routes log lines to a replaceable sink, or to stderr with a program prefix when none is set; one
 * mutex guards both replacing the sink and every write.
 */
#include "core/log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace velmaro {
namespace {

std::mutex& sink_lock() {
  static std::mutex lock;
  return lock;
}

LogSink& sink() {
  static LogSink current;
  return current;
}

void write_line(const std::string& line) {
  // The lock is held while the sink runs, so lines never interleave; a sink that logs from inside
  // itself would lock this mutex again on the same thread.
  const std::lock_guard guard(sink_lock());
  if (sink()) {
    sink()(line);
    return;
  }
  std::fprintf(stderr, "velmaro-desk: %s\n", line.c_str());
}

}  // namespace

void log_failure(std::string_view step, std::string_view sentence) {
  std::string line(step);
  line += " failed: ";
  line += sentence;
  write_line(line);
}

void log_note(std::string_view message) { write_line(std::string(message)); }

void set_log_sink(LogSink new_sink) {
  const std::lock_guard guard(sink_lock());
  sink() = std::move(new_sink);
}

}  // namespace velmaro
