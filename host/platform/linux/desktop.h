#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "core/desktop.h"

namespace velmaro::linux_host {

// Opens pages in the person's default browser.
class DesktopPages : public PageOpener {
 public:
  Status open(std::string_view url) override;
};

// Ends the main loop with an exit code, or relaunches the program first.
class LinuxProcess : public Process {
 public:
  LinuxProcess(std::string executable, std::function<void(int)> end_loop);
  void exit(int code) override;
  Status restart(const std::vector<std::string>& arguments) override;

 private:
  std::string executable_;
  std::function<void(int)> end_loop_;
};

// This program's own file, as a later launch (autostart, a relaunch) should start it.
std::string executable_path();

// A relaunched process waits here until the one that started it has gone, so it does not find
// that one still holding the single-instance name and hand itself over to it.
void wait_for_predecessor();

// The install step: declares the program as able to open tel: and callto: links (a desktop entry
// and the icon under ~/.local/share), and makes it their handler only where the person has none.
int install_desktop_entry(const std::string& executable);

}  // namespace velmaro::linux_host
