"""What the AT-SPI tests share: waiting on the accessibility tree and finding things in it."""
import time

import pyatspi


def wait_for(condition, seconds=60):
    """Polls until the condition gives something true, or the time is up."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = condition()
        except Exception:  # the tree changes under us while the program builds and drops windows
            value = None
        if value:
            return value
        time.sleep(0.05)
    return None


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def press(node):
    """Does the node's "press" action; False when it offers none."""
    action = node.queryAction()
    names = [i for i in range(action.nActions) if action.getName(i) in ("press", "Press")]
    if not names:
        return False
    action.doAction(names[0])
    return True
