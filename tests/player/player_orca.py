#!/usr/bin/env python3
"""What a blind reader hears of the book from Orca, the screen reader (its speech logged).

Usage: player_orca.py NVEBOOK BOOK_FOLDER
Run on a private session bus with the accessibility bus (with_atspi.sh) and a display. Orca runs
first, as on a blind reader's desktop; the player then starts by itself and its menu is driven by
keys: Tab must make Orca say the movie's buttons by their names, Return open the part, and Orca's
say-all (keypad plus) read the sub-part's text from its heading on, in order; then Tab goes round
every control of the chapter, the strip movie's buttons by name among them, and out of the movie
back to the text.
Exits 0 when all holds.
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
    player, book = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp()
    windows = os.path.join(home, "windows")
    os.makedirs(windows)
    with open(os.path.join(windows, "NORVALE.INI"), "wb") as f:
        f.write(b"[QTR]\r\nDIR=" + os.path.abspath(book).encode() + b"/\r\n")
    failures = []
    orca = Orca()
    program = None
    try:
        env = dict(os.environ, HOME=home, WINDIR=windows, QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([player], cwd=os.path.dirname(player), env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app = wait_for(lambda: application("NveBook"))
        if not app:
            print("the player never appeared on the accessibility bus")
            return 1

        def screen(name):
            return pyatspi.findDescendant(
                app, lambda n: n.name == name and showing(n) and n.getRole() != pyatspi.ROLE_PUSH_BUTTON)

        def menu_ready():
            return pyatspi.findDescendant(
                app, lambda n: n.name == "Salir" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(n))

        # The intro ends by itself on the menu; its movie's buttons are there once it is loaded.
        if not wait_for(menu_ready, 90):
            print("the menu's buttons never showed; Orca said: %s" % orca.spoken()[-10:])
            return 1
        for name in ("Primera parte", "Segunda parte"):
            mark = orca.mark()
            key("Tab")
            if not orca.said_since(mark, name):
                failures.append("Tab on the menu: Orca did not say '%s' (it said %s)" % (name, orca.spoken()[mark:]))
                break
        opening = orca.mark()
        if not failures:
            key("Return")
            if not wait_for(lambda: screen("Capítulos"), 30):
                failures.append("Return on 'Segunda parte' did not open the part")
        if not failures:
            # The sub-part's page as the bridge has it: its heading and its paragraphs' texts.
            def page_texts():
                page = pyatspi.findDescendant(
                    app, lambda n: n.getRole() == pyatspi.ROLE_DOCUMENT_WEB and n.name and showing(n))
                if not page:
                    return None
                labels = pyatspi.findAllDescendants(
                    page, lambda n: n.getRole() == pyatspi.ROLE_LABEL and len(n.name) > 30)
                return [page.name] + [n.name[:30] for n in labels[:3]] if len(labels) >= 3 else None

            texts = wait_for(page_texts, 30)
            if not texts:
                failures.append("the sub-part's page never reached the bus")
            elif not orca.said_since(opening, texts[0] + " document", 30):
                failures.append("Orca did not say the sub-part's page when it opened: %s" % orca.spoken()[opening:])
            else:
                mark = orca.mark()
                key("KP_Add")
                if not orca.said_since(mark, texts[-1], 60):
                    failures.append("say-all did not read the sub-part: expected %s, Orca said %s"
                                    % (texts, orca.spoken()[mark:][:12]))
                else:
                    if orca.heard_in_order(mark, texts):
                        failures.append("say-all read the sub-part out of order: %s in %s" % (texts, orca.spoken()[mark:][:12]))
            if not failures:
                key("Control_L")  # stops reading
                ring = ["Capítulos push button", "Leer en voz alta push button", "Ajustes de lectura push button",
                        "Imprimir push button", "Buscar push button", "Índice push button", "Documento push button",
                        "Menú principal push button", texts[0] + " document web"]
                mark = orca.mark()
                for _ in range(len(ring) + 2):
                    # One key at a time, each once Orca has spoken of it: a key sent while it is
                    # still saying an earlier thing may be dropped from its speech.
                    before = orca.mark()
                    key("Tab")
                    wait_for(lambda: orca.mark() > before + 1, 10)
                orca.said_since(mark, texts[0] + " document web", 30)
                missing = orca.heard_in_order(mark, ring)
                if missing:
                    failures.append("Tab round the chapter: never heard '%s' in order (heard %s)"
                                    % (missing, orca.spoken()[mark:]))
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
