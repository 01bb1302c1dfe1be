"""Tiny Xlib helpers over ctypes for the integration test: the things xdotool cannot do without a
window manager (ask a window to close the polite way, hold a key combination like another program)."""
import ctypes
import ctypes.util

_x = ctypes.CDLL(ctypes.util.find_library("X11"))
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XKeysymToKeycode.restype = ctypes.c_ubyte
_x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                        ctypes.c_int]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]

XK_SPACE = 0x20
CONTROL_MASK = 1 << 2
SHIFT_MASK = 1 << 0
LOCK_MASK = 1 << 1
MOD2_MASK = 1 << 4
CLIENT_MESSAGE = 33


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(window_id: int) -> None:
    """Sends WM_DELETE_WINDOW, as a window manager does for Alt+F4 or a close button."""
    display = _x.XOpenDisplay(None)
    try:
        event = _Event()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window_id
        event.xclient.message_type = _x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = _x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0
        _x.XSendEvent(display, window_id, 0, 0, ctypes.byref(event))
        _x.XSync(display, 0)
    finally:
        _x.XCloseDisplay(display)


class KeyHolder:
    """Holds Ctrl+Shift+Space on the root window, as another program would."""

    def __init__(self):
        self.display = _x.XOpenDisplay(None)
        root = _x.XDefaultRootWindow(self.display)
        code = _x.XKeysymToKeycode(self.display, XK_SPACE)
        for lock in (0, LOCK_MASK, MOD2_MASK, LOCK_MASK | MOD2_MASK):
            _x.XGrabKey(self.display, code, CONTROL_MASK | SHIFT_MASK | lock, root, 0, 1, 1)
        _x.XSync(self.display, 0)

    def release(self):
        if self.display:
            _x.XCloseDisplay(self.display)
            self.display = None
