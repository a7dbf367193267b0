#!/usr/bin/python3
"""A keyboard and a pointer for a wlroots compositor's seat, there for the whole session.

usage: wayland_input.py WIDTH HEIGHT   (the output's size, for absolute motion)

Prints "ready" once the compositor has both. Then reads commands, one a line, and answers each
with "done" once the compositor has taken it:
    click X Y      moves the pointer there and clicks the left button

A seat with no keyboard or pointer gains one with every wtype run or click and loses it after:
the program then binds a new one each time, and what is sent before it has lost. These stay,
so the program has both from its start. wtype brings its own keyboard for the keys; nothing
packaged in Debian 12 brings a pointer, so this speaks the virtual keyboard and
wlr-virtual-pointer-unstable-v1 protocols through libwayland-client directly.
"""
import ctypes
import os
import sys
import time

wl = ctypes.CDLL("libwayland-client.so.0")
xkb = ctypes.CDLL("libxkbcommon.so.0")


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
seat_interface = ctypes.c_void_p.in_dll(wl, "wl_seat_interface")
registry_interface = ctypes.c_void_p.in_dll(wl, "wl_registry_interface")
pointer_interface = interface("zwlr_virtual_pointer_v1", 1, [
    ("motion", "uff", no_types), ("motion_absolute", "uuuuu", no_types),
    ("button", "uuu", no_types), ("axis", "uuf", no_types), ("frame", "", no_types),
    ("axis_source", "u", no_types), ("axis_stop", "uu", no_types),
    ("axis_discrete", "uufi", no_types), ("destroy", "", no_types)])
pointer_manager_interface = interface("zwlr_virtual_pointer_manager_v1", 1, [
    ("create_virtual_pointer", "?on",
     types(ctypes.addressof(seat_interface), ctypes.addressof(pointer_interface))),
    ("destroy", "", no_types)])
keyboard_interface = interface("zwp_virtual_keyboard_v1", 1, [
    ("keymap", "uhu", no_types), ("key", "uuu", no_types), ("modifiers", "uuuu", no_types),
    ("destroy", "", no_types)])
keyboard_manager_interface = interface("zwp_virtual_keyboard_manager_v1", 1, [
    ("create_virtual_keyboard", "on",
     types(ctypes.addressof(seat_interface), ctypes.addressof(keyboard_interface)))])

wl.wl_display_connect.restype = ctypes.c_void_p
wl.wl_proxy_marshal_array_flags.restype = ctypes.c_void_p
wl.wl_proxy_marshal_array_flags.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p,
                                            ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p]
wl.wl_proxy_add_listener.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
wl.wl_display_roundtrip.argtypes = [ctypes.c_void_p]
wl.wl_display_disconnect.argtypes = [ctypes.c_void_p]
xkb.xkb_context_new.restype = ctypes.c_void_p
xkb.xkb_keymap_new_from_names.restype = ctypes.c_void_p
xkb.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
xkb.xkb_keymap_get_as_string.restype = ctypes.c_void_p
xkb.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]


def call(proxy, opcode, iface, *arguments):
    """Sends a request; arguments are wl_argument values (ints, or pointers as ints)."""
    array = (ctypes.c_uint64 * max(1, len(arguments)))(*arguments)
    return wl.wl_proxy_marshal_array_flags(proxy, opcode, iface, 1, 0, array)


def bind(registry, found, iface, name):
    text = ctypes.c_char_p(name)
    return call(registry, 0, iface, found[name.decode()],
                ctypes.cast(text, ctypes.c_void_p).value, 1, 0)


def keymap_fd():
    """The plain US keymap, in a file the compositor maps."""
    keymap = xkb.xkb_keymap_new_from_names(xkb.xkb_context_new(0), None, 0)
    text = ctypes.string_at(xkb.xkb_keymap_get_as_string(keymap, 1)) + b"\0"
    fd = os.memfd_create("keymap")
    os.write(fd, text)
    return fd, len(text)


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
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
    for needed in ("wl_seat", "zwp_virtual_keyboard_manager_v1", "zwlr_virtual_pointer_manager_v1"):
        if needed not in found:
            sys.exit("the compositor offers no " + needed)
    seat = bind(registry, found, ctypes.addressof(seat_interface), b"wl_seat")
    keyboards = bind(registry, found, ctypes.addressof(keyboard_manager_interface),
                     b"zwp_virtual_keyboard_manager_v1")
    keyboard = call(keyboards, 0, ctypes.addressof(keyboard_interface), seat, 0)
    fd, size = keymap_fd()
    call(keyboard, 0, None, 1, fd, size)  # XKB_V1
    pointers = bind(registry, found, ctypes.addressof(pointer_manager_interface),
                    b"zwlr_virtual_pointer_manager_v1")
    pointer = call(pointers, 0, ctypes.addressof(pointer_interface), 0, 0)
    wl.wl_display_roundtrip(display)
    print("ready", flush=True)

    stamp = lambda: int(time.monotonic() * 1000) & 0xffffffff
    for line in sys.stdin:
        words = line.split()
        if words[:1] == ["click"]:
            call(pointer, 1, None, stamp(), int(words[1]), int(words[2]), width, height)
            call(pointer, 4, None)
            for state in (1, 0):  # BTN_LEFT pressed, released
                call(pointer, 2, None, stamp(), 0x110, state)
                call(pointer, 4, None)
        if wl.wl_display_roundtrip(display) < 0:
            sys.exit("the compositor went away")
        print("done", flush=True)
    call(pointer, 8, None)
    call(keyboard, 3, None)
    wl.wl_display_roundtrip(display)
    wl.wl_display_disconnect(display)


if __name__ == "__main__":
    main()
