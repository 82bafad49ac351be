"""The main window as a screen reader sees it, over AT-SPI.

Starts the real program on the headless desktop with accessibility on, walks
its accessibility tree and checks, by role and name in the interface language
(English here): the add field, a task row that reads its title, due date,
priority and state, and the confirmation dialog's buttons, which it presses.
Prints "N passed, N failed" and exits non-zero on a failure.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

APP, CLI = sys.argv[1], sys.argv[2]
results = {"passed": 0, "failed": 0}


def check(ok, what):
    results["passed" if ok else "failed"] += 1
    print(("PASS   : " if ok else "FAIL!  : ") + what, flush=True)
    return ok


def nodes(root, depth=0):
    """Every node below root that is showing."""
    if depth > 60:
        return
    try:
        count = root.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = root.get_child_at_index(i)
        except Exception:
            continue
        if child is None:
            continue
        try:
            showing = child.get_state_set().contains(Atspi.StateType.SHOWING)
        except Exception:
            showing = False
        if showing:
            yield child
        yield from nodes(child, depth + 1)


def describe(node):
    try:
        return f"{node.get_role_name()} '{node.get_name()}'"
    except Exception:
        return "?"


def find_app(deadline):
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and (app.get_name() or "").startswith("vantrel"):
                return app
        time.sleep(0.3)
    return None


def wait_for(app, match, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        for node in nodes(app):
            if match(node):
                return node
        time.sleep(0.3)
    return None


def press(node):
    action = node.get_action_iface() if hasattr(node, "get_action_iface") else None
    if action is None:
        action = node
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) in ("press", "click", "Press"):
            return action.do_action(i)
    return action.do_action(0)


def main():
    home = tempfile.mkdtemp(prefix="vantrel-a11y-")
    env = dict(os.environ, VANTREL_HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               QT_QPA_PLATFORM="xcb")
    env.pop("QT_QUICK_BACKEND", None)
    with open(os.path.join(home, "pagestorage.json"), "w", encoding="utf-8") as f:
        json.dump({"korvel_language": "en"}, f)
    added = subprocess.run([CLI, "add", "Pay the rent today 10:00"], env=env, capture_output=True, text=True,
                           check=True)
    task = json.loads(added.stdout)
    update = subprocess.run(["sqlite3", os.path.join(home, "korvel.db"),
                             f"UPDATE tasks SET priority = 3 WHERE id = '{task['id']}'"], check=False)
    check(update.returncode == 0, "the task is given a high priority")

    app_process = subprocess.Popen([APP], env=env)
    try:
        app = find_app(time.time() + 60)
        if not check(app is not None, "the program is in the accessibility tree"):
            return
        add_field = wait_for(app, lambda n: n.get_role() in (Atspi.Role.ENTRY, Atspi.Role.TEXT)
                             and (n.get_name() or "").startswith("Add a task"))
        check(add_field is not None, "the add field is an entry named by its placeholder")

        row = wait_for(app, lambda n: (n.get_name() or "").startswith("Pay the rent"))
        if check(row is not None, "the task row is in the tree"):
            name = row.get_name()
            check("Today" in name and "High" in name and "open" in name.lower(),
                  f"the row reads its due date, priority and state: {describe(row)}")

        # The confirmation dialog: select the task, press the detail panel's delete button.
        if row is not None:
            press(row)
        delete = wait_for(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Delete Task")
        if check(delete is not None, "the detail panel's delete button is a push button named \"Delete Task\""):
            press(delete)
            confirm = wait_for(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Confirm")
            cancel = wait_for(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Cancel")
            check(confirm is not None and cancel is not None, "the confirmation dialog's buttons by name")
            dialog = wait_for(app, lambda n: n.get_role() in (Atspi.Role.DIALOG, Atspi.Role.ALERT)
                              and n.get_name() == "Confirm Deletion")
            check(dialog is not None, "the confirmation dialog is announced with its title")
            if cancel is not None:
                press(cancel)
                time.sleep(1)
                gone = wait_for(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Confirm",
                                seconds=2)
                check(gone is None, "Cancel closes the dialog")
    finally:
        app_process.terminate()
        try:
            app_process.wait(10)
        except subprocess.TimeoutExpired:
            app_process.kill()


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # a broken walk is a failure, not a crash without a count
        check(False, f"the walk ended with {error!r}")
    print(f"{results['passed']} passed, {results['failed']} failed", flush=True)
    sys.exit(1 if results["failed"] or not results["passed"] else 0)
