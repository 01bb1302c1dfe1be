/*
 * Turns the per-user XDG autostart entry on and off by writing or deleting its desktop file, and
 * reports whether it is on by reading that file back. enabled treats a missing file as off and
 * leaves the judgement of the contents to autostart_entry_enabled. set(true) builds the entry from
 * the stored executable path and creates the folder before writing.
 */
#include "platform/linux/autostart.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "core/desktop_entry.h"
#include "platform/linux/handles.h"

namespace velmaro::linux_host {

XdgAutostart::XdgAutostart(std::string executable) : executable_(std::move(executable)) {}

std::string XdgAutostart::path() const {
  // The folder comes from g_get_user_config_dir on each call, not once at construction.
  CharPtr file(g_build_filename(g_get_user_config_dir(), "autostart", "com.velmaro.desk.desktop", nullptr));
  return file.get();
}

Result<bool> XdgAutostart::enabled() {
  gchar* contents = nullptr;
  gsize length = 0;
  GErrorSlot error;
  if (g_file_get_contents(path().c_str(), &contents, &length, error.out()) == FALSE) {
    // A missing file is the ordinary off state, not a failure.
    if (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) return false;
    return fail("The autostart entry could not be read (" + error.message() + ").");
  }
  CharPtr owned(contents);
  return autostart_entry_enabled(std::string_view(contents, length));
}

Status XdgAutostart::set(bool on) {
  const std::string file = path();
  if (!on) {
    // Removing an entry that is already gone counts as success, so turning autostart off twice is
    // harmless.
    if (g_remove(file.c_str()) != 0 && errno != ENOENT) {
      return fail(std::string("The autostart entry could not be removed (") + std::strerror(errno) + ").");
    }
    return {};
  }
  const auto entry = autostart_entry(executable_);
  if (!entry) return entry.error();
  CharPtr folder(g_path_get_dirname(file.c_str()));
  // The 0700 mode applies only to folders this call creates; existing ones keep theirs.
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
    return fail(std::string("The autostart folder could not be made (") + std::strerror(errno) + ").");
  }
  GErrorSlot error;
  if (g_file_set_contents(file.c_str(), entry.value().c_str(), static_cast<gssize>(entry.value().size()),
                          error.out()) == FALSE) {
    return fail("The autostart entry could not be written (" + error.message() + ").");
  }
  return {};
}

}  // namespace velmaro::linux_host
