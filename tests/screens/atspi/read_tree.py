#!/usr/bin/python3
"""Reads the program's accessible tree through AT-SPI, as a screen reader does, and walks to the
test screen by the buttons' own actions: CONTINUAR, then ACEPTAR. Prints what it found wrong, one
line each, and exits 1 when anything is; 0 when every name is there."""
import sys
import time

import pyatspi


def application(name, patience=30.0):
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for k in range(desktop.childCount):
            app = desktop.getChildAtIndex(k)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def nodes(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for k in range(node.childCount):
        yield from nodes(node.getChildAtIndex(k), depth + 1)


def shown_with(app, button, patience=15.0):
    """The shown window of the application that holds a push button of that name."""
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        for k in range(app.childCount):
            child = app.getChildAtIndex(k)
            if child is not None and child.getState().contains(pyatspi.STATE_SHOWING) and \
                    named(child, pyatspi.ROLE_PUSH_BUTTON, button) is not None:
                return child
        time.sleep(0.2)
    return None


def named(root, role, name):
    for node in nodes(root):
        if node.getRole() == role and node.name == name:
            return node
    return None


def press(button):
    action = button.queryAction()
    for k in range(action.nActions):
        if action.getName(k) in ("Press", "press", "click"):
            return action.doAction(k)
    return action.doAction(0)


def main():
    wrong = []
    app = application("quorvane")
    if app is None:
        print("no application «quorvane» on the accessibility bus")
        return 1
    start = shown_with(app, "CONTINUAR")
    if start is None:
        print("no shown window with a button «CONTINUAR» (the start screen)")
        return 1
    if not start.name.startswith("Quorvane"):
        wrong.append("the start screen is named «%s»" % start.name)
    press(named(start, pyatspi.ROLE_PUSH_BUTTON, "CONTINUAR"))
    selection = shown_with(app, "ACEPTAR")
    if selection is None:
        print("CONTINUAR pressed through AT-SPI gave no window with «ACEPTAR»")
        return 1
    if not any(n.name == "Número de preguntas" for n in nodes(selection)):
        wrong.append("the selection screen has no control named «Número de preguntas»")
    press(named(selection, pyatspi.ROLE_PUSH_BUTTON, "ACEPTAR"))
    test = shown_with(app, "Inicio")
    if test is None:
        print("ACEPTAR pressed through AT-SPI gave no window with «Inicio»")
        return 1
    if not test.name.startswith("Quorvane — "):
        wrong.append("the test screen is named «%s»" % test.name)
    for name in ("Crear el documento del examen", "Salir", "Subir", "Bajar", "Inicio",
                 "Guardar la fila del título 1", "Guardar la fila de las respuestas"):
        if named(test, pyatspi.ROLE_PUSH_BUTTON, name) is None:
            wrong.append("the test screen has no button «%s»" % name)
    press(named(test, pyatspi.ROLE_PUSH_BUTTON, "Inicio"))
    deadline = time.monotonic() + 15
    row = None
    while row is None and time.monotonic() < deadline:
        row = next((n for n in nodes(test) if n.name == "Pregunta 1"), None)
        time.sleep(0.2)
    if row is None:
        wrong.append("after Inicio the test screen has no row named «Pregunta 1»")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
