"""The main window as a screen reader sees it, over AT-SPI.

Starts the real program on the headless desktop with accessibility on, walks
its accessibility tree and checks, by role and name in the interface language
(English here): the add field, a task row that reads its title, due date,
priority and state, the list's title, the completed tasks' fold, the "Start at
login" switch, the confirmation dialog with its title and buttons, which
it presses, and the calendar's title, a day cell and a task chip.
Prints "N passed, N failed" and exits non-zero on a failure.
"""
import datetime
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Debian 12's binding marks the action calls deprecated without a replacement it exposes.
warnings.filterwarnings("ignore", category=DeprecationWarning)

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
            if app is not None and (app.get_name() or "").lower().startswith("vantrel"):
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


def wait_gone(app, match, seconds=20):
    """True once no showing node matches any more."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if not any(match(node) for node in nodes(app)):
            return True
        time.sleep(0.3)
    return False


def press(node):
    """Runs the node's press action (its first action when none is named so)."""
    action = node.get_action_iface()
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) in ("press", "click", "Press"):
            return action.do_action(i)
    return action.do_action(0)


def main():
    home = tempfile.mkdtemp(prefix="vantrel-a11y-")
    env = dict(os.environ, VANTREL_HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
    env.pop("QT_QUICK_BACKEND", None)
    with open(os.path.join(home, "pagestorage.json"), "w", encoding="utf-8") as f:
        json.dump({"korvel_language": "en"}, f)
    added = subprocess.run([CLI, "add", "Pay the rent today 10:00"], env=env, capture_output=True, text=True,
                           check=True)
    task = json.loads(added.stdout)
    with sqlite3.connect(os.path.join(home, "korvel.db")) as db:
        changed = db.execute("UPDATE tasks SET priority = 3 WHERE id = ?", (task["id"],)).rowcount
    check(changed == 1, "the task is given a high priority")
    finished = subprocess.run([CLI, "add", "Water the plants today"], env=env, capture_output=True, text=True,
                              check=True)
    subprocess.run([CLI, "done", json.loads(finished.stdout)["id"]], env=env, capture_output=True, check=True)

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
            # Past midnight between the add and the look, the task is overdue instead.
            due = "Today" in name or "Overdue" in name
            check(due and "Priority: High" in name and name.endswith(", open"),
                  f"the row reads its due date, priority and state: {describe(row)}")
            box = wait_for(app, lambda n: n.get_role() == Atspi.Role.CHECK_BOX and n.get_name() == "Pay the rent")
            check(box is not None and not box.get_state_set().contains(Atspi.StateType.CHECKED),
                  "the row's check button is an unchecked check box named by the title")

        heading = wait_for(app, lambda n: n.get_role() == Atspi.Role.HEADING and n.get_name() == "Today")
        check(heading is not None, "the list's title is a heading named by the list")

        choice = wait_for(app, lambda n: n.get_role() == Atspi.Role.COMBO_BOX
                          and (n.get_name() or "").startswith("Priority: "))
        check(choice is not None, "the add form's priority choice is a combo box named by what it chooses")

        fold = wait_for(app, lambda n: n.get_role() in (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON)
                        and re.fullmatch(r"Completed \(\d+\)", n.get_name() or "") is not None)
        if check(fold is not None, "the completed tasks' fold is a button named with its count"):
            check(fold.get_state_set().contains(Atspi.StateType.FOCUSABLE), "the fold takes the keyboard focus")
            press(fold)
            done_row = wait_for(app, lambda n: (n.get_name() or "").startswith("Water the plants"))
            check(done_row is not None, "pressing the fold shows the completed task")

        login = wait_for(app, lambda n: n.get_role() in (Atspi.Role.CHECK_BOX, Atspi.Role.TOGGLE_BUTTON,
                                                          Atspi.Role.SWITCH if hasattr(Atspi.Role, "SWITCH") else None)
                         and n.get_name() == "Start at login")
        if check(login is not None, f"\"Start at login\" is a switch: {describe(login) if login else None}"):
            check(not login.get_state_set().contains(Atspi.StateType.CHECKED), "\"Start at login\" is off by default")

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
                check(wait_gone(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Confirm"),
                      "Cancel closes the dialog")

        # The calendar: its title, the task's day and the task's chip.
        calendar = wait_for(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON
                            and (n.get_name() or "").startswith("Calendar"))
        if check(calendar is not None, "the sidebar's calendar entry is a push button"):
            press(calendar)
            title = wait_for(app, lambda n: n.get_role() == Atspi.Role.HEADING
                             and re.fullmatch(r"[A-Z][a-z]+ \d{4}", n.get_name() or "") is not None)
            check(title is not None, f"the calendar's title is a heading: {describe(title) if title else None}")
            days = {datetime.date.fromisoformat(task["due_date"][:10]), datetime.date.today()}
            labels = {f"{d:%B} {d.day}, {d.year}" for d in days}
            cell = wait_for(app, lambda n: n.get_role() == Atspi.Role.TABLE_CELL and n.get_name() in labels)
            check(cell is not None, f"the task's day is a cell named by its date ({' or '.join(sorted(labels))})")
            chip = wait_for(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Pay the rent")
            check(chip is not None, "the task's chip is a push button named by its title")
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
