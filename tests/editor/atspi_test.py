#!/usr/bin/python3
# Reads the body's text area over AT-SPI as a screen reader does: the editable text object, its
# text, cursor and focus, and an edit made through it. Runs inside a D-Bus session under X:
#   atspi_test.py PROBE
import os
import subprocess
import sys
import time

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
STATE_FOCUSED = 12  # AtspiStateType


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def find_text(bus, name, path, depth=0):
    node = bus.get_object(name, path)
    if node.GetRoleName(dbus_interface=ACCESSIBLE) == "text":
        return node
    if depth > 30:
        return None
    for child_name, child_path in node.GetChildren(dbus_interface=ACCESSIBLE):
        found = find_text(bus, child_name, child_path, depth + 1)
        if found is not None:
            return found
    return None


def wait_for(condition, seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        context.iteration(False)
        time.sleep(0.01)
    return condition()


def main():
    DBusGMainLoop(set_as_default=True)
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    a11y = dbus.bus.BusConnection(address)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    probe = subprocess.Popen([sys.argv[1]], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        if probe.stdout.readline().strip() != b"shown":
            fail("the probe did not show its window")
        root = a11y.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        text = None
        deadline = time.monotonic() + 30
        while text is None and time.monotonic() < deadline:
            for name, path in root.GetChildren(dbus_interface=ACCESSIBLE):
                try:
                    text = find_text(a11y, name, path)
                except dbus.DBusException:
                    text = None
                if text is not None:
                    break
            if text is None:
                time.sleep(0.2)
        if text is None:
            fail("no editable text object in the application's tree")
        properties = dbus.Interface(text, "org.freedesktop.DBus.Properties")
        got = text.GetText(0, -1, dbus_interface=TEXT)
        if got != "first line\nsecond line":
            fail("text %r" % got)
        if text.GetText(6, 10, dbus_interface=TEXT) != "line":
            fail("a range of the text")
        if properties.Get(TEXT, "CaretOffset") != 6:
            fail("caret %r" % properties.Get(TEXT, "CaretOffset"))
        if properties.Get(ACCESSIBLE, "Name") != "Enter request body here":
            fail("name %r" % properties.Get(ACCESSIBLE, "Name"))
        states = text.GetState(dbus_interface=ACCESSIBLE)
        if not (states[0] >> STATE_FOCUSED) & 1:
            fail("the text is not focused: %r" % list(states))
        # Changes are announced to those listening for them.
        told = []
        a11y.add_signal_receiver(lambda kind, start, length, value, *rest: told.append((str(kind), int(start), int(length), str(value))),
                                 signal_name="TextChanged", dbus_interface="org.a11y.atspi.Event.Object")
        registry = a11y.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
        registry.RegisterEvent("object:text-changed", dbus.Array([], signature="s"), "", dbus_interface="org.a11y.atspi.Registry")
        time.sleep(0.5)
        text.InsertText(0, "new ", 4, dbus_interface="org.a11y.atspi.EditableText")
        if text.GetText(0, 8, dbus_interface=TEXT) != "new firs":
            fail("an edit through AT-SPI: %r" % text.GetText(0, -1, dbus_interface=TEXT))
        text.DeleteText(0, 4, dbus_interface="org.a11y.atspi.EditableText")
        if not wait_for(lambda: len(told) >= 2, 10):
            fail("changes announced: %r" % told)
        if told[:2] != [("insert", 0, 4, "new "), ("delete", 0, 4, "new ")]:
            fail("changes announced: %r" % told)
        print("PASS: the body's text, caret, name and focus over AT-SPI")
    finally:
        probe.stdin.close()
        try:
            probe.wait(10)
        except subprocess.TimeoutExpired:
            probe.kill()


main()
