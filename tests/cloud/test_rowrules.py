"""The cloud tables' row rules (backend/schema.sql) on a real PostgreSQL,
through the REST interface of the stand-in. Run inside cloud-env.sh."""

import json
import os
import subprocess
import unittest
import urllib.parse
import uuid

from standin_client import control, new_user, read, request, upsert

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "..", "backend", "schema.sql")


def sample_rows(user_id, title_suffix=""):
    """Every table's sample records, with the fixed ids every user has."""
    return {
        "projects": [{"id": "work", "name": "Lavoro" + title_suffix, "color": "#3b82f6", "icon": "Briefcase",
                      "parent_id": None, "created_at": "2026-01-02 10:00:00", "user_id": user_id}],
        "tags": [{"id": "urgent", "name": "urgente", "color": "#ef4444", "created_at": "2026-01-02 10:00:00",
                  "user_id": user_id}],
        "tasks": [{"id": "w1", "title": "Prepara la presentazione" + title_suffix, "description": None,
                   "due_date": "2026-01-02", "due_time": "10:00", "priority": 3, "status": 0,
                   "project_id": "work", "pomodoro_count": 0, "recurrence": "none", "recurrence_interval": 1,
                   "recurrence_end_date": None, "reminder_1": 0, "reminder_2": None,
                   "created_at": "2026-01-02 10:00:00", "user_id": user_id}],
        "subtasks": [{"id": "sub1", "task_id": "w1", "title": "Raccogli i dati", "status": 0,
                      "created_at": "2026-01-02 10:00:00", "user_id": user_id}],
        "attachments": [{"id": "att1", "task_id": "w1", "name": "note.txt", "type": "text/plain", "size": 5,
                         "content": "data:text/plain;base64,aGVsbG8=", "created_at": "2026-01-02 10:00:00",
                         "user_id": user_id}],
    }


class RowRules(unittest.TestCase):
    def setUp(self):
        control("POST", "reset")
        self.a = new_user("ann@example.com")
        self.b = new_user("bob@example.com")
        self.a_id, self.b_id = self.a["user"]["id"], self.b["user"]["id"]
        self.ta, self.tb = self.a["access_token"], self.b["access_token"]
        for session, uid, suffix in ((self.ta, self.a_id, " (A)"), (self.tb, self.b_id, " (B)")):
            for table, rows in sample_rows(uid, suffix).items():
                answer = upsert(table, rows, session)
                self.assertEqual(answer.status, 201, answer.body)

    def stored(self, table):
        return control("GET", "rows?table=" + table)

    def test_schema_applies_again(self):
        for _ in range(2):
            subprocess.run(["psql", "-X", "-q", "-h", os.environ["VANTREL_STANDIN_PGHOST"], "-U", "postgres",
                            "-d", "postgres", "-v", "ON_ERROR_STOP=1", "-f", SCHEMA],
                           check=True, capture_output=True, env=dict(os.environ, PGOPTIONS="-c client_min_messages=warning"))
        self.assertEqual(len(self.stored("tasks")), 2)

    def test_same_ids_coexist_and_each_user_sees_only_theirs(self):
        for table in ("projects", "tags", "tasks", "subtasks", "attachments"):
            with self.subTest(table=table):
                self.assertEqual(sorted(r["user_id"] for r in self.stored(table)), sorted([self.a_id, self.b_id]))
                for token, uid in ((self.ta, self.a_id), (self.tb, self.b_id)):
                    rows = read(table, token).json()
                    self.assertEqual([r["user_id"] for r in rows], [uid])

    def test_changes_reach_only_the_callers_rows(self):
        edited = dict(sample_rows(self.a_id)["tasks"][0], title="A's edit", status=1)
        self.assertEqual(upsert("tasks", [edited], self.ta).status, 200)
        # A patch or delete aimed at B's row by its full key matches nothing.
        patched = request("PATCH", "/rest/v1/tasks?id=eq.w1&user_id=eq." + self.b_id, {"title": "hijack"},
                          token=self.ta)
        self.assertEqual(patched.status, 204)
        deleted = request("DELETE", "/rest/v1/tasks?id=eq.w1&user_id=eq." + self.b_id, token=self.ta)
        self.assertEqual(deleted.status, 204)
        titles = {r["user_id"]: (r["title"], r["status"]) for r in self.stored("tasks")}
        self.assertEqual(titles[self.a_id], ("A's edit", 1))
        self.assertEqual(titles[self.b_id], ("Prepara la presentazione (B)", 0))

        self.assertEqual(request("DELETE", "/rest/v1/tasks?id=eq.w1&user_id=eq." + self.a_id, token=self.ta).status,
                         204)
        self.assertEqual([r["user_id"] for r in self.stored("tasks")], [self.b_id])

    def test_upsert_carrying_another_users_id_is_refused_whole(self):
        mine = dict(sample_rows(self.a_id)["projects"][0], id=str(uuid.uuid4()), name="new of A")
        theirs = dict(sample_rows(self.b_id)["projects"][0], name="overwritten by A")
        for batch in ([theirs], [mine, theirs]):
            with self.subTest(rows=len(batch)):
                answer = upsert("projects", batch, self.ta)
                self.assertEqual(answer.status, 403)
                self.assertEqual(answer.json()["code"], "42501")
        names = sorted(r["name"] for r in self.stored("projects"))
        self.assertEqual(names, ["Lavoro (A)", "Lavoro (B)"])

    def test_publishable_key_alone_reads_and_writes_nothing(self):
        for table in ("projects", "tasks", "attachments"):
            with self.subTest(table=table):
                answer = read(table)
                self.assertEqual(answer.status, 401)
                self.assertEqual(answer.json()["code"], "42501")
        self.assertEqual(upsert("tags", sample_rows(self.a_id)["tags"], None).status, 401)
        self.assertEqual(request("DELETE", "/rest/v1/tags?id=eq.urgent").status, 401)
        self.assertEqual(len(self.stored("tags")), 2)
        no_key = read("tasks", self.ta, apikey=False)
        self.assertEqual((no_key.status, no_key.json()["message"]), (401, "No API key found in request"))
        wrong_key = read("tasks", headers={"apikey": "sb_publishable_" + "x" * 31})
        self.assertEqual((wrong_key.status, wrong_key.json()["message"]), (401, "Invalid API key"))

    def test_bad_and_expired_tokens(self):
        head, payload, signature = self.ta.split(".")
        forged = json.loads(__import__("base64").urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))
        forged["sub"] = self.b_id
        forged_payload = __import__("base64").urlsafe_b64encode(json.dumps(forged).encode()).rstrip(b"=").decode()
        answer = read("tasks", head + "." + forged_payload + "." + signature)
        self.assertEqual((answer.status, answer.json()["code"]), (401, "PGRST301"))
        control("POST", "expire-access-tokens")
        answer = read("tasks", self.ta)
        self.assertEqual((answer.status, answer.json()["code"], answer.json()["message"]),
                         (401, "PGRST303", "JWT expired"))


class TableProtocol(unittest.TestCase):
    """What the program's paged reads and batch writes rely on."""

    @classmethod
    def setUpClass(cls):
        control("POST", "reset")
        session = new_user("carol@example.com")
        cls.token, cls.uid = session["access_token"], session["user"]["id"]
        rows = [{"id": "t%04d" % i, "title": "task %d" % i, "user_id": cls.uid} for i in range(2500)]
        answer = upsert("tasks", rows, cls.token, columns=["id", "title", "user_id"])
        assert answer.status == 201, answer.body

    def test_reads_are_cut_at_1000_rows_without_a_word(self):
        answer = read("tasks", self.token)
        self.assertEqual(answer.status, 200)
        self.assertEqual(len(answer.json()), 1000)
        self.assertEqual(answer.header("Content-Range"), "0-999/*")

    def test_pages_in_id_order_cover_every_row_once(self):
        seen, offset = [], 0
        while True:
            page = read("tasks", self.token, "select=id&order=id.asc&limit=1000&offset=%d" % offset).json()
            seen += [r["id"] for r in page]
            offset += len(page)
            if len(page) < 1000:
                break
        self.assertEqual(seen, ["t%04d" % i for i in range(2500)])

    def test_exact_count_and_range_header(self):
        answer = read("tasks", self.token, "select=id&order=id.asc",
                      headers={"Prefer": "count=exact", "Range-Unit": "items", "Range": "1000-1999"})
        self.assertEqual(answer.status, 206)
        self.assertEqual(answer.header("Content-Range"), "1000-1999/2500")
        self.assertEqual(answer.json()[0]["id"], "t1000")
        head = request("HEAD", "/rest/v1/tasks?select=*", token=self.token, headers={"Prefer": "count=exact"})
        self.assertEqual(head.header("Content-Range"), "0-999/2500")
        self.assertEqual(head.body, b"")

    def test_batch_errors(self):
        cases = [
            ("keys differ without columns", "/rest/v1/tags", [{"id": "a", "name": "x", "user_id": self.uid},
                                                              {"id": "b", "user_id": self.uid}], 400, "PGRST102"),
            ("same key twice", "/rest/v1/tags?on_conflict=user_id,id",
             [{"id": "a", "name": "x", "user_id": self.uid}, {"id": "a", "name": "y", "user_id": self.uid}],
             400, "21000"),
            ("unknown column", '/rest/v1/tags?columns="id","colour"', [{"id": "a"}], 400, "PGRST204"),
            ("missing required value", '/rest/v1/tags?columns="id","user_id","name"',
             [{"id": "a", "user_id": self.uid}], 400, "23502"),
            ("unknown table", "/rest/v1/notes", [{"id": "a"}], 404, "PGRST205"),
        ]
        for name, path, rows, status, code in cases:
            with self.subTest(name):
                answer = request("POST", path, rows, token=self.token,
                                 headers={"Prefer": "resolution=merge-duplicates"})
                self.assertEqual((answer.status, answer.json()["code"]), (status, code), answer.body)
        self.assertEqual(read("tags", self.token).json(), [])
        unfiltered = request("DELETE", "/rest/v1/tasks", token=self.token)
        self.assertEqual((unfiltered.status, unfiltered.json()["code"]), (400, "21000"))

    def test_upsert_overwrites_the_columns_sent_and_nulls_the_missing(self):
        row = {"id": "t0001", "title": "renamed", "description": "notes", "priority": 2, "user_id": self.uid}
        self.assertEqual(upsert("tasks", [row], self.token).status, 200)
        self.assertEqual(upsert("tasks", [{"id": "t0001", "title": "again", "user_id": self.uid}], self.token,
                                columns=["id", "title", "description", "user_id"]).status, 200)
        stored = read("tasks", self.token, "select=title,description,priority&id=eq.t0001").json()
        self.assertEqual(stored, [{"title": "again", "description": None, "priority": 2}])


class ChangeStamps(unittest.TestCase):
    """The modification time the database keeps per row, which the program's
    passes read changes by."""

    def setUp(self):
        control("POST", "reset")
        session = new_user("dan@example.com")
        self.token, self.uid = session["access_token"], session["user"]["id"]
        rows = [{"id": "t%04d" % i, "title": "task %d" % i, "user_id": self.uid} for i in range(1, 4)]
        assert upsert("tasks", rows, self.token).status == 201

    def test_the_database_stamps_every_change_and_readers_ask_for_changes_since(self):
        before = read("tasks", self.token, "select=updated_at&order=updated_at.desc&limit=1").json()[0]["updated_at"]
        # A stamp a client sends is not taken: the database sets its own.
        forged = {"id": "t0002", "title": "edited", "user_id": self.uid, "updated_at": "2000-01-01T00:00:00+00:00"}
        self.assertEqual(upsert("tasks", [forged], self.token).status, 200)
        added = {"id": "t9999", "title": "added", "user_id": self.uid}
        self.assertEqual(upsert("tasks", [added], self.token).status, 201)
        query = "select=id&order=updated_at.asc&updated_at=gt." + urllib.parse.quote(before)
        self.assertEqual([r["id"] for r in read("tasks", self.token, query).json()], ["t0002", "t9999"])
        # An update without the column stamps the row too.
        changed = read("tasks", self.token, "select=updated_at&id=eq.t9999").json()[0]["updated_at"]
        patch = request("PATCH", "/rest/v1/tasks?id=eq.t0003", {"title": "patched"}, token=self.token)
        self.assertEqual(patch.status, 204)
        query = "select=id&updated_at=gte." + urllib.parse.quote(changed) + "&order=id.asc"
        self.assertEqual([r["id"] for r in read("tasks", self.token, query).json()], ["t0003", "t9999"])
        # The cheap count of a table: HEAD, select=id, exact count.
        head = request("HEAD", "/rest/v1/tasks?select=id", token=self.token, headers={"Prefer": "count=exact"})
        self.assertEqual(head.header("Content-Range"), "0-3/4")
        empty = request("HEAD", "/rest/v1/tags?select=id", token=self.token, headers={"Prefer": "count=exact"})
        self.assertEqual(empty.header("Content-Range"), "*/0")


if __name__ == "__main__":
    unittest.main(verbosity=2)
