#!/usr/bin/env python3
"""The real editor through the accessibility bus a screen reader listens on (AT-SPI).

Usage: editor_atspi.py MURALIS POSTER
Run on a private session bus (the accessibility bus is started by it on demand) with a display.
Checks that the tool buttons are push buttons named by what they do, that none is left unnamed,
that the "press" action works (the about box opens as a dialog), and that once a screen reader
says it runs, the poster's own headings reach the bus from the editing area. Exits 0 when all holds.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi import application, press, showing, wait_for  # noqa: E402


def main():
    muralis, poster = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp()
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CONFIG_HOME=home + "/config",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    # A copy: the editor may write to the poster it opens.
    copy = os.path.join(home, os.path.basename(poster))
    shutil.copyfile(poster, copy)
    # As Orca 43 says it runs (IsEnabled): the editor then gives the web engine's pages to it too.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], check=True, stdout=subprocess.DEVNULL)
    program = subprocess.Popen([muralis, copy], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    try:
        app = wait_for(lambda: application("Muralis"))
        if not app:
            print("the editor never appeared on the accessibility bus (there: %r)" %
                  [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None])
            return 1

        def buttons():
            found = pyatspi.findAllDescendants(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(n))
            names = [b.name for b in found]
            return found if "Guardar el póster" in names and "Lista numerada" in names else None

        # The poster's own headings reach the screen reader from the editing area.
        def headings():
            names = [h.name for h in pyatspi.findAllDescendants(app, lambda n: n.getRole() == pyatspi.ROLE_HEADING)]
            return names if "Conclusiones" in names else None

        if not wait_for(headings):
            failures.append("the poster's headings never reached the accessibility bus")
        found = wait_for(buttons)
        if not found:
            print("the tool buttons never showed")
            return 1
        names = [b.name for b in found]
        for expected in ["Nuevo póster", "Abrir un póster", "Guardar el póster", "Imprimir el póster",
                         "Enviar a la imprenta", "Acerca de Muralis", "Lista numerada", "Aumentar sangría"]:
            if expected not in names:
                failures.append("no push button named %r (found %r)" % (expected, names))
        # Two buttons of one name cannot be told apart by ear.
        for name in sorted(set(n for n in names if n and names.count(n) > 1)):
            failures.append("%d push buttons are all named %r" % (names.count(name), name))
        for b in found:
            if not b.name:
                extents = b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                failures.append("a push button has no name (in %r, at %d,%d, %dx%d)" %
                                (b.parent.name, extents.x, extents.y, extents.width, extents.height))

        about = found[names.index("Acerca de Muralis")] if "Acerca de Muralis" in names else None
        if about is not None:
            if not press(about):
                failures.append("the button offers no press action")
            else:
                def about_box():
                    for window in app:
                        if window is not None and window.getRole() == pyatspi.ROLE_DIALOG and showing(window):
                            return window
                    return None

                if not wait_for(about_box, 30):
                    failures.append("pressing it through the bus opened no about box (windows: %r)" %
                                    [w.name for w in app if w is not None])
    finally:
        program.kill()
        program.wait()
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
