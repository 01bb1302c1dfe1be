/*
 * Connects the program to the Linux desktop: opening links in the default handler, ending or
 * relaunching the process, finding its own executable, and installing a desktop entry with icons.
 * A relaunch spawns a new copy with VELMARO_RESTART_AFTER set to the current pid and then ends the
 * main loop. The new copy calls wait_for_predecessor, which reads and unsets that variable and
 * polls /proc until the old process has ended or ten seconds pass. install_desktop_entry is a
 * one-shot step that writes files under the user data folder and claims link schemes only where no
 * other application holds them.
 */
#include "platform/linux/desktop.h"

#include <gio/gdesktopappinfo.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "core/desktop_entry.h"
#include "core/log.h"
#include "platform/linux/handles.h"
#include "platform/linux/icon.h"

namespace velmaro::linux_host {
namespace {

constexpr const char* kRestartVariable = "VELMARO_RESTART_AFTER";
// This caps the wait: 10000 ms in 50 ms steps is at most 200 polls.
constexpr int kPredecessorWaitMs = 10000;

bool process_alive(pid_t pid) {
  // A zombie still answers kill(0); its state letter in /proc says it has really ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  // A missing stat file means no process has that pid.
  if (!stat) return false;
  std::string line;
  std::getline(stat, line);
  // Searches from the end because the command name in parentheses may itself contain ')'; the
  // state letter sits two characters after the last one, e.g. "1234 (a)b) S ..." gives 'S'.
  const std::size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z' && line[paren + 2] != 'X';
}

bool write_file(const std::string& path, const void* data, std::size_t size) {
  CharPtr folder(g_path_get_dirname(path.c_str()));
  // Missing parent folders are created first; g_file_set_contents then writes through a temporary
  // file and a rename.
  if (g_mkdir_with_parents(folder.get(), 0755) != 0) return false;
  GErrorSlot error;
  return g_file_set_contents(path.c_str(), static_cast<const char*>(data), static_cast<gssize>(size), error.out()) !=
         FALSE;
}

}  // namespace

Status DesktopPages::open(std::string_view url) {
  const std::string address(url);
  GdkDisplay* display = gdk_display_get_default();
  // A launch context is passed only when a display exists; otherwise GIO launches with none.
  GObjectPtr<GdkAppLaunchContext> context =
      display != nullptr ? adopt(gdk_display_get_app_launch_context(display)) : GObjectPtr<GdkAppLaunchContext>();
  GErrorSlot error;
  if (g_app_info_launch_default_for_uri(address.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr,
                                        error.out()) == FALSE) {
    return fail("No browser could open the page (" + error.message() + ").");
  }
  return {};
}

LinuxProcess::LinuxProcess(std::string executable, std::function<void(int)> end_loop)
    : executable_(std::move(executable)), end_loop_(std::move(end_loop)) {}

void LinuxProcess::exit(int code) { end_loop_(code); }

Status LinuxProcess::restart(const std::vector<std::string>& arguments) {
  // argv[0] is the stored executable path, followed by the caller's arguments in order.
  std::vector<std::string> texts{executable_};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers point into texts, so texts must stay unchanged until the spawn below has
  // returned.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  StrvPtr environment(g_get_environ());
  // release hands the array to g_environ_setenv, which may reallocate it; environment then owns
  // the array it returns.
  environment.reset(g_environ_setenv(environment.release(), kRestartVariable, std::to_string(getpid()).c_str(), TRUE));
  GErrorSlot error;
  if (g_spawn_async(nullptr, argv.data(), environment.get(), G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out()) ==
      FALSE) {
    return fail("Velmaro could not be started again (" + error.message() + ").");
  }
  // The loop ends only after a successful spawn; on failure this process keeps running and reports
  // the error.
  end_loop_(0);
  return {};
}

std::string executable_path() {
  CharPtr target(g_file_read_link("/proc/self/exe", nullptr));
  // Falls back to the bare program name when /proc/self/exe cannot be read.
  if (!target) return "velmaro-desk";
  std::string path = target.get();
  // An update that replaced the file leaves the old inode marked this way; the path is still the
  // program's.
  constexpr std::string_view kDeleted = " (deleted)";
  // The path must be longer than the suffix, so a path that is only " (deleted)" stays as it is.
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

void wait_for_predecessor() {
  const char* value = g_getenv(kRestartVariable);
  if (value == nullptr) return;
  const auto pid = static_cast<pid_t>(std::strtol(value, nullptr, 10));
  // Unset at once, so any process this one starts later does not inherit the old pid.
  g_unsetenv(kRestartVariable);
  // strtol gives 0 for text that is not a number; 0, 1 and this process's own pid are never waited
  // for.
  if (pid <= 1 || pid == getpid()) return;
  for (int waited = 0; waited < kPredecessorWaitMs && process_alive(pid); waited += 50) g_usleep(50 * 1000);
}

int install_desktop_entry(const std::string& executable) {
  const auto entry = link_handler_entry(executable);
  // An entry that cannot be built ends the install with status 1, before anything is written.
  if (!entry) {
    std::fprintf(stderr, "velmaro-desk: %s\n", entry.error().sentence.c_str());
    return 1;
  }
  // Asked before our own entry exists, so only another program's standing counts as a choice.
  std::vector<std::pair<std::string, bool>> schemes;
  for (const char* scheme : {"tel", "callto"}) {
    auto current = adopt(g_app_info_get_default_for_uri_scheme(scheme));
    const std::string id = current ? text_of(g_app_info_get_id(current.get())) : std::string();
    // A default whose id is this program's own entry, left by an earlier install, counts as
    // unclaimed, so reinstalling keeps those schemes.
    const bool someone_else = !id.empty() && id != "com.velmaro.desk.desktop";
    if (someone_else)
      std::printf("velmaro-desk: %s: links keep opening with %s (the person's choice)\n", scheme, id.c_str());
    schemes.emplace_back(scheme, someone_else);
  }

  const std::string data = g_get_user_data_dir();
  const std::string applications = data + "/applications";
  const std::string entry_path = applications + "/com.velmaro.desk.desktop";
  if (!write_file(entry_path, entry.value().data(), entry.value().size())) {
    std::fprintf(stderr, "velmaro-desk: could not write %s\n", entry_path.c_str());
    return 1;
  }
  const char* sizes[] = {"32x32", "128x128"};
  // Writes at most two icons, pairing each embedded file with the size folder at the same index,
  // so the files' smallest-first order must match sizes.
  for (std::size_t i = 0; i < kAppIconFileCount && i < 2; ++i) {
    const std::string icon = data + "/icons/hicolor/" + sizes[i] + "/apps/com.velmaro.desk.png";
    // A failed icon write is only reported; the install goes on.
    if (!write_file(icon, kAppIconFiles[i].data, kAppIconFiles[i].size)) {
      std::fprintf(stderr, "velmaro-desk: could not write %s\n", icon.c_str());
    }
  }
  // Refreshes the MIME cache where the tool exists; GIO reads the entries directly otherwise.
  const char* update[] = {"update-desktop-database", applications.c_str(), nullptr};
  // Both the tool's exit status and its absence are ignored.
  g_spawn_sync(nullptr, const_cast<char**>(update), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr);

  // The file just written is loaded back, so a broken entry is caught before any scheme points at
  // it.
  auto app = adopt(g_desktop_app_info_new_from_filename(entry_path.c_str()));
  if (!app) {
    std::fprintf(stderr, "velmaro-desk: the desktop entry %s does not load\n", entry_path.c_str());
    return 1;
  }
  for (const auto& [scheme, someone_else] : schemes) {
    if (someone_else) continue;
    const std::string type = "x-scheme-handler/" + scheme;
    GErrorSlot error;
    // A scheme that cannot be claimed is reported, and the loop moves on to the next one.
    if (g_app_info_set_as_default_for_type(G_APP_INFO(app.get()), type.c_str(), error.out()) == FALSE) {
      std::fprintf(stderr, "velmaro-desk: could not make Velmaro open %s: links (%s)\n", scheme.c_str(),
                   error.message().c_str());
      continue;
    }
    std::printf("velmaro-desk: %s: links now open Velmaro\n", scheme.c_str());
  }
  // Returns 0 even when setting a scheme default failed, since those failures only print.
  return 0;
}

}  // namespace velmaro::linux_host
