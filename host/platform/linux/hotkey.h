#pragma once

#include <gdk/gdk.h>

#include <functional>

#include "core/hotkey.h"

namespace velmaro::linux_host {

// A passive X11 key grab on the root window, with the Caps Lock and Num Lock variants so the
// combination works whatever those locks are. Wayland offers applications no such grab.
class X11Hotkey : public Hotkey {
 public:
  X11Hotkey() = default;
  ~X11Hotkey() override;
  X11Hotkey(const X11Hotkey&) = delete;
  X11Hotkey& operator=(const X11Hotkey&) = delete;

  Status grab(const KeyCombination& combination, std::function<void()> on_press) override;

 private:
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  void ungrab();

  std::function<void()> on_press_;
  GdkDisplay* display_ = nullptr;
  unsigned keycode_ = 0;
  unsigned modifiers_ = 0;
  bool grabbed_ = false;
};

}  // namespace velmaro::linux_host
