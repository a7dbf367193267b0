#!/usr/bin/python3
"""Clicks at a point of a wlroots compositor's output through a virtual pointer.

usage: wayland_click.py X Y WIDTH HEIGHT   (the output's size, for absolute motion)

wtype brings a virtual keyboard; nothing packaged in Debian 12 brings a pointer, so this speaks
the wlr-virtual-pointer-unstable-v1 protocol through libwayland-client directly.
"""
import ctypes
import sys
import time

wl = ctypes.CDLL("libwayland-client.so.0")


class Message(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("signature", ctypes.c_char_p),
                ("types", ctypes.POINTER(ctypes.c_void_p))]


class Interface(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("version", ctypes.c_int),
                ("method_count", ctypes.c_int), ("methods", ctypes.POINTER(Message)),
                ("event_count", ctypes.c_int), ("events", ctypes.POINTER(Message))]


def interface(name, version, methods):
    table = (Message * len(methods))(*[Message(n.encode(), s.encode(), t) for n, s, t in methods])
    return Interface(name.encode(), version, len(methods), table, 0, None)


def types(*entries):
    return (ctypes.c_void_p * len(entries))(*entries)


no_types = types(None, None, None, None, None)
pointer_interface = interface("zwlr_virtual_pointer_v1", 1, [
    ("motion", "uff", no_types), ("motion_absolute", "uuuuu", no_types),
    ("button", "uuu", no_types), ("axis", "uuf", no_types), ("frame", "", no_types),
    ("axis_source", "u", no_types), ("axis_stop", "uu", no_types),
    ("axis_discrete", "uufi", no_types), ("destroy", "", no_types)])
seat_interface = ctypes.c_void_p.in_dll(wl, "wl_seat_interface")
manager_interface = interface("zwlr_virtual_pointer_manager_v1", 1, [
    ("create_virtual_pointer", "?on",
     types(ctypes.addressof(seat_interface), ctypes.addressof(pointer_interface))),
    ("destroy", "", no_types)])
registry_interface = ctypes.c_void_p.in_dll(wl, "wl_registry_interface")

wl.wl_display_connect.restype = ctypes.c_void_p
wl.wl_proxy_marshal_array_flags.restype = ctypes.c_void_p
wl.wl_proxy_marshal_array_flags.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p,
                                            ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p]
wl.wl_proxy_get_version.argtypes = [ctypes.c_void_p]
wl.wl_proxy_add_listener.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
wl.wl_display_roundtrip.argtypes = [ctypes.c_void_p]
wl.wl_display_flush.argtypes = [ctypes.c_void_p]
wl.wl_display_disconnect.argtypes = [ctypes.c_void_p]


def call(proxy, opcode, iface, *arguments):
    """Sends a request; arguments are wl_argument values (ints, or pointers as ints)."""
    array = (ctypes.c_uint64 * max(1, len(arguments)))(*arguments)
    return wl.wl_proxy_marshal_array_flags(proxy, opcode, iface, 1, 0, array)


def main():
    x, y, width, height = (int(a) for a in sys.argv[1:5])
    display = wl.wl_display_connect(None)
    if not display:
        sys.exit("cannot connect to the Wayland display")
    registry = call(display, 1, ctypes.addressof(registry_interface), 0)
    found = {}
    global_event = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32,
                                    ctypes.c_char_p, ctypes.c_uint32)
    remove_event = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32)

    def on_global(_data, _registry, name, iface, _version):
        found.setdefault(iface.decode(), name)

    callbacks = (global_event(on_global), remove_event(lambda *_: None))
    listener = (ctypes.c_void_p * 2)(*(ctypes.cast(c, ctypes.c_void_p) for c in callbacks))
    wl.wl_proxy_add_listener(registry, listener, None)
    wl.wl_display_roundtrip(display)
    if "zwlr_virtual_pointer_manager_v1" not in found:
        sys.exit("the compositor offers no virtual pointer")
    name = b"zwlr_virtual_pointer_manager_v1"
    manager = call(registry, 0, ctypes.addressof(manager_interface),
                   found[name.decode()], ctypes.cast(ctypes.c_char_p(name), ctypes.c_void_p).value, 1, 0)
    pointer = call(manager, 0, ctypes.addressof(pointer_interface), 0, 0)
    wl.wl_display_roundtrip(display)
    # The new pointer is announced to the program before it moves; give it time to bind.
    time.sleep(0.3)
    stamp = lambda: int(time.monotonic() * 1000) & 0xffffffff
    call(pointer, 1, None, stamp(), x, y, width, height)
    call(pointer, 4, None)
    wl.wl_display_roundtrip(display)
    time.sleep(0.1)
    for state in (1, 0):  # BTN_LEFT pressed, released
        call(pointer, 2, None, stamp(), 0x110, state)
        call(pointer, 4, None)
        wl.wl_display_roundtrip(display)
        time.sleep(0.05)
    call(pointer, 8, None)
    wl.wl_display_roundtrip(display)
    wl.wl_display_disconnect(display)


if __name__ == "__main__":
    main()
