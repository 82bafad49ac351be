"""The calendar account in the real window, against a real Radicale.

Runs inside tests/host/desktop-env.sh and tests/caldav/caldav-env.sh: finds
the controls over AT-SPI by role and name (English), clicks and types with
xdotool. Connects through the "Calendar accounts" form, a wrong password
first; checks that the server's list shows among the projects with its
server mark; types a task in the quick-add window (Alt+Space) and waits for
it on the server; adds a task on the server as another device would
(python3-caldav), presses Sync and finds it in the list of all tasks. The
password never reaches the program's output.
Prints "N passed, N failed" and exits non-zero on a failure.
"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "host"))
import accessibility as a11y  # noqa: E402
from accessibility import Atspi, check, describe, find_app, press, wait_for  # noqa: E402

APP = sys.argv[1]
DEVICE = [sys.executable, os.path.join(os.path.dirname(__file__), "device.py")]
URL = os.environ["VANTREL_CALDAV_URL"]
USER = os.environ["VANTREL_CALDAV_USER"]
PASSWORD = os.environ["VANTREL_CALDAV_PASSWORD"]


def device(*args):
    return subprocess.run(DEVICE + list(args), capture_output=True, text=True)


def named(role, name):
    return lambda n: n.get_role() in role and n.get_name() == name


BUTTON = (Atspi.Role.PUSH_BUTTON,)
ENTRY = (Atspi.Role.ENTRY, Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT)


def click(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True)


def form_field(app, name):
    """A field of the form by its name. Qt 6.4 gives a password field no name
    over AT-SPI: that one is the form's only password text, after its label."""
    if name == "Password":
        if wait_for(app, lambda n: n.get_role() == Atspi.Role.LABEL and n.get_name() == name) is None:
            return None
        return wait_for(app, lambda n: n.get_role() == Atspi.Role.PASSWORD_TEXT)
    return wait_for(app, named(ENTRY, name))


def type_into(app, name, text):
    field = form_field(app, name)
    if not check(field is not None, f"the form has a field for \"{name}\""):
        return False
    click(field)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)
    return True


def account_rows(db_path):
    with sqlite3.connect(db_path) as db:
        try:
            return db.execute("SELECT url, user FROM caldav_account").fetchall()
        except sqlite3.OperationalError:
            return []


def task_id(db_path, title):
    with sqlite3.connect(db_path) as db:
        row = db.execute("SELECT id FROM tasks WHERE title = ?", (title,)).fetchone()
    return row[0] if row else None


def main():
    # Two lists on the server: the first by address is the Inbox, the other a project.
    check(device("make-list", "a-personal", "Personal").returncode == 0, "the server has the list \"Personal\"")
    check(device("make-list", "b-errands", "Errands").returncode == 0, "the server has the list \"Errands\"")

    home = tempfile.mkdtemp(prefix="vantrel-caldav-window-")
    db_path = os.path.join(home, "korvel.db")
    env = dict(os.environ, VANTREL_HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               QT_QPA_PLATFORM="xcb", QT_LOGGING_RULES="vantrel.*=true")
    env.pop("QT_QUICK_BACKEND", None)
    with open(os.path.join(home, "pagestorage.json"), "w", encoding="utf-8") as f:
        json.dump({"korvel_language": "en"}, f)
    log_path = os.path.join(home, "app.log")
    log = open(log_path, "w", encoding="utf-8")
    app_process = subprocess.Popen([APP], env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        app = find_app(time.time() + 60)
        if not check(app is not None, "the program is in the accessibility tree"):
            return
        entry = wait_for(app, named(BUTTON, "Calendar accounts"))
        if not check(entry is not None, "the sidebar's footer has a \"Calendar accounts\" button"):
            return
        press(entry)
        dialog = wait_for(app, lambda n: n.get_role() == Atspi.Role.DIALOG and n.get_name() == "Calendar accounts")
        check(dialog is not None, "the form is a dialog named \"Calendar accounts\"")

        # A wrong password first: said in words, nothing stored.
        type_into(app, "Server address", URL)
        type_into(app, "User name", USER)
        type_into(app, "Password", "not-" + PASSWORD)
        connect = wait_for(app, named(BUTTON, "Connect"))
        if not check(connect is not None, "the form has a \"Connect\" button"):
            return
        press(connect)
        refused = wait_for(app, lambda n: n.get_name() == "The server turned down this user name or password.", 30)
        check(refused is not None, "a wrong password is told in words")
        check(account_rows(db_path) == [], "a refused connection stores no account")
        field = form_field(app, "Password")
        check(field is not None and field.get_text_iface().get_character_count() == 0,
              "the password field is emptied once sent")

        # Then the right one.
        type_into(app, "Password", PASSWORD)
        press(wait_for(app, named(BUTTON, "Connect")))
        connected = wait_for(app, lambda n: (n.get_name() or "").startswith("Connected as " + USER), 30)
        check(connected is not None, "the form shows the account once connected")
        check(account_rows(db_path) == [(URL, USER)], "the account is stored with its address and user")
        done = wait_for(app, named(BUTTON, "Close"))
        if done is not None:
            press(done)
        errands = wait_for(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON
                           and (n.get_name() or "").startswith("Errands (")
                           and (n.get_name() or "").endswith(", list on the server"), 30)
        check(errands is not None, "the server's list is a project with the server mark")
        status = wait_for(app, lambda n: (n.get_name() or "").startswith("Last sync: "), 30)
        check(status is not None, "the status line tells the last sync")

        # A task typed in the quick-add window reaches the server.
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+space"], check=True)
        time.sleep(1.5)
        subprocess.run(["xdotool", "type", "--delay", "20", "Buy stamps"], check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
        deadline = time.time() + 30
        uid = None
        while time.time() < deadline and uid is None:
            uid = task_id(db_path, "Buy stamps")
            time.sleep(0.3)
        on_server = False
        while uid and time.time() < deadline and not on_server:
            got = device("get", uid)
            on_server = got.returncode == 0 and "SUMMARY:Buy stamps" in got.stdout
            time.sleep(0.5)
        check(on_server, "a task typed in the quick-add window reaches the server")

        # A task added on the server by another device shows after the next pass.
        check(device("add", "Personal", "from-phone", "Call the plumber").returncode == 0,
              "another device adds a task on the server")
        everything = wait_for(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON
                              and (n.get_name() or "").startswith("All Tasks"))
        if everything is not None:
            press(everything)
        sync = wait_for(app, named(BUTTON, "Sync"))
        if check(sync is not None, "the status line has a \"Sync\" button"):
            press(sync)
        row = wait_for(app, lambda n: (n.get_name() or "").startswith("Call the plumber"), 30)
        check(row is not None, f"the server's task shows in the list after the pass: {describe(row) if row else None}")
    finally:
        app_process.terminate()
        try:
            app_process.wait(10)
        except subprocess.TimeoutExpired:
            app_process.kill()
        log.close()
        with open(log_path, encoding="utf-8", errors="replace") as f:
            output = f.read()
        check(PASSWORD not in output, "the password is in none of the program's output")
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # a broken walk is a failure, not a crash without a count
        check(False, f"the walk ended with {error!r}")
    print(f"{a11y.results['passed']} passed, {a11y.results['failed']} failed", flush=True)
    sys.exit(1 if a11y.results["failed"] or not a11y.results["passed"] else 0)
