#!/usr/bin/env python3
"""The real player through the accessibility bus a screen reader listens on (AT-SPI).

Usage: player_atspi.py NVEBOOK BOOK_FOLDER
Run on a private session bus (the accessibility bus is started by it on demand) with a display.
Checks that the intro's "Saltar" is a push button of that name with the "press" action, that
pressing it through the bus brings the screen named "Menú principal", whose movie's buttons are push
buttons named by what they do, in the movie's tab order; and that keys on the display (xdotool) open
the first part (Tab, Return: the keyboard goes through those buttons) and come back (Esc). The bus says a screen reader runs, as Orca does. Exits 0 when all holds.
"""
import os
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi import application, press, showing, wait_for  # noqa: E402


def main():
    player, book = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp()
    windows = os.path.join(home, "windows")
    os.makedirs(windows)
    with open(os.path.join(windows, "NORVALE.INI"), "wb") as f:
        f.write(b"[QTR]\r\nDIR=" + os.path.abspath(book).encode() + b"/\r\n")
    env = dict(os.environ, HOME=home, WINDIR=windows, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb")
    # A screen reader runs (Orca sets this): the pages' content reaches the bus too.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], check=True, stdout=subprocess.DEVNULL)
    program = subprocess.Popen([player], cwd=os.path.dirname(player), env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    try:
        app = wait_for(lambda: application("NveBook"))
        if not app:
            print("the player never appeared on the accessibility bus")
            return 1

        def named(name, role=None):
            found = pyatspi.findDescendant(
                app, lambda n: n.name == name and showing(n) and (role is None or n.getRole() == role))
            return found

        skip = wait_for(lambda: named("Saltar", pyatspi.ROLE_PUSH_BUTTON))
        if not skip:
            failures.append("no push button named 'Saltar' on the intro")
        else:
            if not press(skip):
                failures.append("'Saltar' offers no press action")
            else:
                if not wait_for(lambda: named("Menú principal"), 30):
                    failures.append("pressing 'Saltar' through the bus brought no 'Menú principal'")
                else:
                    # By keys on the display, as a reader without a mouse: the menu movie has the
                    # keyboard, Tab reaches its first entry ("Primera parte"), Return opens it, Esc
                    # comes back.
                    def key(*names):
                        subprocess.run(["xdotool", "key", "--delay", "150", *names], check=True)

                    def screen(name):
                        return pyatspi.findDescendant(
                            app, lambda n: n.name == name and showing(n) and n.getRole() != pyatspi.ROLE_PUSH_BUTTON)

                    def opened():
                        return screen("Capítulos") or screen("Diapositivas") or screen("Galería")

                    # The menu movie's buttons, read from the movie: named, pressable, in its order.
                    entries = ["Primera parte", "Segunda parte", "Diapositivas COM", "Diapositivas CDC",
                               "Galería", "Introducción", "Instalar Muralis", "Salir"]

                    def movie_buttons():
                        found = pyatspi.findAllDescendants(
                            app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name in entries and showing(n))
                        return [n.name for n in found] if len(found) == len(entries) else None

                    heard = wait_for(movie_buttons, 30)
                    if heard != entries:
                        failures.append("the menu movie's buttons on the bus: %s" % heard)
                    # The movie answers keys once its player has started, which the bus does not
                    # show: Tab and Return again until an entry opens (each Tab moves one entry on).
                    for attempt in range(6):
                        key("Tab", "Return")
                        if wait_for(opened, 5):
                            break
                    if not opened():
                        failures.append("Tab and Return on the menu opened no entry")
                    else:
                        key("Escape")
                        if not wait_for(lambda: named("Menú principal"), 20):
                            failures.append("Esc did not go back to the menu")
    finally:
        program.kill()
        program.wait()
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
