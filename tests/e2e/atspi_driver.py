#!/usr/bin/python3
"""What a screen reader does with NALF_it, through AT-SPI (pyatspi).

Usage: atspi_driver.py COMMAND [ARGS]; prints one JSON value on stdout.
  tree                      the showing windows of the program: each object
                            as [depth, role, name, description]
  set NAME TEXT             sets the text of the editable text named NAME
  text NAME                 {"text": ..., "caret": ...} of the text NAME
  press NAME                the default action of the push button NAME
  describe NAME             {"description": ...} of the object NAME
The program is NALF_it, or the one $NALF_ATSPI_PROGRAM names.
Exit code 2 when the program or the object is not found.
"""

import json
import os
import sys
import time

import pyatspi

PROGRAM = os.environ.get("NALF_ATSPI_PROGRAM", "NALF_it")


def program():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == PROGRAM:
                return app
        time.sleep(0.1)
    sys.exit(2)


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def walk(obj, depth=0):
    yield depth, obj
    for child in obj:
        if child is not None:
            yield from walk(child, depth + 1)


def windows():
    return [w for w in program() if w is not None and showing(w)]


def find(name, role=None):
    for window in windows():
        for _, obj in walk(window):
            if obj.name == name and (role is None or obj.getRoleName() == role):
                return obj
    sys.exit(2)


def main(argv):
    command = argv[1]
    if command == "tree":
        out = [[depth, obj.getRoleName(), obj.name, obj.description]
               for window in windows() for depth, obj in walk(window)]
    elif command == "set":
        find(argv[2], "text").queryEditableText().setTextContents(argv[3])
        out = True
    elif command == "text":
        text = find(argv[2], "text").queryText()
        out = {"text": text.getText(0, -1), "caret": text.caretOffset}
    elif command == "describe":
        out = {"description": find(argv[2]).description}
    elif command == "press":
        action = find(argv[2], "push button").queryAction()
        out = action.doAction(0)
    else:
        sys.exit(__doc__)
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv)
