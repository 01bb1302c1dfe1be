#include "platform/linux/hotkey.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
// Xlib names its return type Status, as the host names its own result type.
#undef Status

#include <array>
#include <string>

namespace velmaro::linux_host {
namespace {

// The lock modifiers a grab must also cover: Caps Lock, Num Lock (Mod2 on every common layout),
// and both.
constexpr std::array<unsigned, 4> kLockVariants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kRelevantModifiers = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

std::string describe_x_error(Display* display, int code) {
  char text[256] = {};
  XGetErrorText(display, code, text, sizeof text);
  if (code == BadAccess) return "the X server refused the key grab because another program holds it (BadAccess)";
  return std::string("the X server refused the key grab (") + text + ")";
}

KeySym keysym_for(const std::string& key) {
  KeySym sym = XStringToKeysym(key.c_str());
  if (sym == NoSymbol && !key.empty()) {
    // X names function keys in capitals ("F1") and most others in lower case.
    std::string capitalised = key;
    capitalised[0] = static_cast<char>(capitalised[0] - ('a' <= capitalised[0] && capitalised[0] <= 'z' ? 32 : 0));
    sym = XStringToKeysym(capitalised.c_str());
  }
  return sym;
}

}  // namespace

X11Hotkey::~X11Hotkey() { ungrab(); }

Status X11Hotkey::grab(const KeyCombination& combination, std::function<void()> on_press) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return fail("this desktop does not let applications hold system-wide keys");
  }
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const KeySym sym = keysym_for(combination.key);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
  if (code == 0) return fail("the keyboard has no " + combination.key + " key");
  unsigned modifiers = 0;
  if (combination.ctrl) modifiers |= ControlMask;
  if (combination.shift) modifiers |= ShiftMask;
  if (combination.alt) modifiers |= Mod1Mask;
  if (combination.super) modifiers |= Mod4Mask;

  const Window root = DefaultRootWindow(x);
  gdk_x11_display_error_trap_push(display);
  for (const unsigned lock : kLockVariants) {
    XGrabKey(x, code, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
  }
  XSync(x, False);
  const int error = gdk_x11_display_error_trap_pop(display);
  display_ = display;
  keycode_ = code;
  modifiers_ = modifiers;
  if (error != 0) {
    grabbed_ = true;  // release whichever variants did succeed
    ungrab();
    return fail(describe_x_error(x, error));
  }
  // Held keys repeat as presses only, not press-release pairs, so each report is a real press.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(x, True, &supported);
  grabbed_ = true;
  on_press_ = std::move(on_press);
  gdk_window_add_filter(nullptr, filter, this);
  return {};
}

void X11Hotkey::ungrab() {
  if (!grabbed_ || display_ == nullptr) return;
  gdk_window_remove_filter(nullptr, filter, this);
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  gdk_x11_display_error_trap_push(display_);
  for (const unsigned lock : kLockVariants)
    XUngrabKey(x, static_cast<int>(keycode_), modifiers_ | lock, DefaultRootWindow(x));
  XSync(x, False);
  gdk_x11_display_error_trap_pop_ignored(display_);
  grabbed_ = false;
}

GdkFilterReturn X11Hotkey::filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* hotkey = static_cast<X11Hotkey*>(self);
  const auto* event = static_cast<XEvent*>(xevent);
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  if (event->xkey.keycode != hotkey->keycode_ || (event->xkey.state & kRelevantModifiers) != hotkey->modifiers_) {
    return GDK_FILTER_CONTINUE;
  }
  if (event->type == KeyPress && hotkey->on_press_) hotkey->on_press_();
  return GDK_FILTER_REMOVE;
}

}  // namespace velmaro::linux_host
