#!/usr/bin/env python3
"""What a blind author hears of the editor's new-poster wizard from Orca (its speech logged).

Usage: editor_orca.py MURALIS
Run on a private session bus with the accessibility bus (with_atspi.sh) and a display. Orca runs
first; the editor starts, and by keys alone: Ctrl+N must be heard as the wizard with its first
page's caption, Return as the next page, a theme's check box with its state and the change Space
makes, Return again as the title page's labelled box, Tab as the authors' box. Exits 0 when all
holds.
"""
import os
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi import application, showing, wait_for  # noqa: E402
from orca import Orca  # noqa: E402


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "200", *names], check=True)


def main():
    muralis = sys.argv[1]
    home = tempfile.mkdtemp()
    failures = []
    orca = Orca()
    program = None
    try:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CONFIG_HOME=home + "/config",
                   QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([muralis], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app = wait_for(lambda: application("Muralis"))
        if not app or not wait_for(lambda: pyatspi.findDescendant(
                app, lambda n: n.name == "Nuevo póster" and showing(n)), 60):
            print("the editor never showed on the accessibility bus")
            return 1
        # The window heard as it takes the keyboard.
        mark = orca.mark()
        key("Control_L")
        if not orca.said_since(mark, "frame"):
            print("Orca never heard the editor's window: %s" % orca.spoken()[mark:])
            return 1
        steps = [(("ctrl+n",), "Asistente para la creación de Pósters dialog Seleccione el formato del póster"),
                 (("Return",), "Seleccione el tema de diseño"),
                 (("Tab",), "check box"),
                 (("space",), "checked"),
                 (("Return",), "Título del póster: text"),
                 (("Tab",), "Autor o autores: text")]
        for keys, words in steps:
            mark = orca.mark()
            key(*keys)
            if not orca.said_since(mark, words):
                failures.append("%s: Orca did not say '%s' (it said %s)" % ("+".join(keys), words, orca.spoken()[mark:]))
                break
    finally:
        if program:
            program.kill()
            program.wait()
        orca.stop()
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
