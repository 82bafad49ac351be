// The synchronisation pass between real data folders (SQLite) and the
// stand-in of the hosted back end over PostgreSQL, with its faults.
#include "appstore.h"
#include "backuprestore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudfixture.h"
#include "database.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "secretstore.h"
#include "syncdevice.h"
#include "syncengine.h"
#include "synctracking.h"
#include "undo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <type_traits>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

QStringList cloudIds(const QString &table, const QString &userId) {
    QStringList out;
    for (const QJsonValue &row :
         control("GET", QStringLiteral("/_standin/control/rows?table=%1&user_id=%2").arg(table, userId))
             .toArray())
        out << row.toObject().value(QStringLiteral("id")).toString();
    out.sort();
    return out;
}

// Requests the stand-in saw, as "METHOD path".
QStringList requests() {
    QStringList out;
    for (const QJsonValue &r : control("GET", QStringLiteral("/_standin/control/requests")).toArray()) {
        const QJsonObject o = r.toObject();
        out << o.value(QStringLiteral("method")).toString() + QLatin1Char(' ') +
                   o.value(QStringLiteral("path")).toString();
    }
    return out;
}

template <typename T>
QList<T> byId(QList<T> list) {
    for (T &r : list) {
        if constexpr (std::is_same_v<T, Task>) {
            if (!hasValue(r.description)) r.description.reset();
            if (r.recurrence.isEmpty()) r.recurrence = QStringLiteral("none");
        }
    }
    std::sort(list.begin(), list.end(), [](const T &a, const T &b) { return a.id < b.id; });
    return list;
}

// The first list in which the device's store differs from what its database
// holds (each record whole, its created_at included), or nothing.
QString storeDiffersFromDatabase(Device &d) {
    AppStore reread(d.records, d.pages, d.clock);
    if (!reread.loadAllData().ok()) return QStringLiteral("the database could not be read");
    if (byId(d.store.projects()) != byId(reread.projects())) return QStringLiteral("projects");
    if (byId(d.store.tags()) != byId(reread.tags())) return QStringLiteral("tags");
    if (byId(d.store.tasks()) != byId(reread.tasks())) return QStringLiteral("tasks");
    if (byId(d.store.subtasks()) != byId(reread.subtasks())) return QStringLiteral("subtasks");
    if (byId(d.store.attachments()) != byId(reread.attachments())) return QStringLiteral("attachments");
    return {};
}

void fault(const QJsonObject &rule) {
    control("POST", QStringLiteral("/_standin/control/faults"), rule);
}

NewTask newTask(const QString &title) {
    NewTask t;
    t.title = title;
    return t;
}

// `count` tasks "bulk0000", "bulk0001", ... written straight to the
// database, as another writer would (no pass is started).
Status addBulkTasks(Device &d, int count) {
    return d.records.writeTogether([&]() -> Status {
        for (int i = 0; i < count; ++i) {
            Task t;
            t.id = QStringLiteral("bulk%1").arg(i, 4, 10, QLatin1Char('0'));
            t.title = t.id;
            if (Status st = d.records.saveTask(t); !st) return st;
        }
        return success();
    });
}

// A task's title changed as the user changes it, which also asks for a pass.
bool retitle(Device &d, const QString &taskId, const QString &title) {
    const Task *found = d.store.findTask(taskId);
    if (!found) return false;
    Task t = *found;
    t.title = title;
    return d.store.updateTask(t).ok();
}

bool waitHeld(int count) {
    return QTest::qWaitFor(
        [&] {
            return control("GET", QStringLiteral("/_standin/control/held"))
                       .toObject()
                       .value(QStringLiteral("held"))
                       .toInt() >= count;
        },
        10000);
}

}  // namespace

class TestSyncEngine : public QObject {
    Q_OBJECT

    CloudSession m_ann;

private Q_SLOTS:
    void init() {
        control("POST", QStringLiteral("/_standin/control/reset"));
        m_ann = standinUser(QStringLiteral("ann@example.com"));
        QVERIFY(!m_ann.accessToken.isEmpty());
    }

    // A second device, freshly seeded, signs in as a user whose cloud holds
    // edited sample records and lacks a deleted one: the edits and the
    // deletion stay on both sides; the user's own records arrive whole.
    void secondDeviceKeepsTheUsersEditsAndDeletions() {
        Device first;
        QVERIFY(first.signIn(m_ann));
        Task w1 = *first.store.findTask(QStringLiteral("w1"));
        w1.title = QStringLiteral("edited on the first device");
        w1.status = 1;
        QVERIFY(first.store.updateTask(w1).ok());
        QVERIFY(first.store.deleteTask(QStringLiteral("w2")).ok());
        QVERIFY(first.store.deleteTask(QStringLiteral("s2")).ok());  // with its subtasks
        QVERIFY(first.store.deleteProject(QStringLiteral("personal")).ok());
        auto added = first.store.addTask(newTask(QStringLiteral("mine")));
        QVERIFY(added.ok());
        QVERIFY(first.store.addSubtask(added.value().id, QStringLiteral("step")).ok());
        QVERIFY(first.store
                    .addAttachment(added.value().id, QStringLiteral("a.bin"),
                                   QStringLiteral("application/octet-stream"), 3,
                                   QStringLiteral("data:application/octet-stream;base64,AAEC"))
                    .ok());
        QVERIFY(first.sync());
        QVERIFY(!cloudIds(QStringLiteral("tasks"), m_ann.userId()).contains(QStringLiteral("w2")));

        Device second;
        QVERIFY(second.signIn(m_ann));
        QVERIFY(second.sync());
        QCOMPARE(second.title(QStringLiteral("w1")), QStringLiteral("edited on the first device"));
        QVERIFY(!second.ids("tasks").contains(QStringLiteral("w2")));
        for (const char *table : {"projects", "tags", "tasks", "subtasks", "attachments"}) {
            QCOMPARE(second.ids(table), first.ids(table));
            QCOMPARE(cloudIds(QLatin1String(table), m_ann.userId()), first.ids(table));
        }
        const auto content = second.db->select(QStringLiteral("SELECT content FROM attachments")).value();
        QCOMPARE(content.first().value(QStringLiteral("content")).toString(),
                 QStringLiteral("data:application/octet-stream;base64,AAEC"));
        // The store shows what the database holds, each record as read back.
        QCOMPARE(storeDiffersFromDatabase(second), QString());
        QVERIFY(!second.store.lastSyncedAt().isEmpty());

        // The samples the cloud lacks went here with what the database's
        // deletes take along (a project its tasks' project, a task its
        // subtasks); the store followed.
        QCOMPARE(second.store.findTask(QStringLiteral("p1"))->project_id, OptText());
        QVERIFY(!second.ids("subtasks").contains(QStringLiteral("sub1")));
    }

    // Two users whose devices were seeded with the same sample ids: each
    // one's edits and deletions stay in their own rows, on both sides.
    void usersWithTheSameSampleIdsStayApart() {
        Device ann;
        QVERIFY(ann.signIn(m_ann));
        Task w1 = *ann.store.findTask(QStringLiteral("w1"));
        const QString seededTitle = w1.title;
        w1.title = QStringLiteral("Ann's edit");
        QVERIFY(ann.store.updateTask(w1).ok());
        QVERIFY(ann.store.deleteTask(QStringLiteral("w2")).ok());
        QVERIFY(ann.sync());

        const CloudSession bobSession = standinUser(QStringLiteral("bob@example.com"));
        Device bob;
        QVERIFY(bob.signIn(bobSession));
        QVERIFY(bob.sync());  // his cloud is empty: his samples go up as they are
        QCOMPARE(bob.title(QStringLiteral("w1")), seededTitle);
        QVERIFY(bob.ids("tasks").contains(QStringLiteral("w2")));
        Task bobsW1 = *bob.store.findTask(QStringLiteral("w1"));
        bobsW1.title = QStringLiteral("Bob's edit");
        QVERIFY(bob.store.updateTask(bobsW1).ok());
        QVERIFY(bob.store.deleteTask(QStringLiteral("s1")).ok());
        QVERIFY(bob.sync());
        QVERIFY(ann.sync());

        auto cloudTitle = [](const QString &userId, const QString &id) {
            const QJsonArray rows =
                control("GET", QStringLiteral("/_standin/control/rows?table=tasks&user_id=") + userId)
                    .toArray();
            for (const QJsonValue &row : rows) {
                if (row[QStringLiteral("id")] == id) return row[QStringLiteral("title")].toString();
            }
            return QString();
        };
        QCOMPARE(ann.title(QStringLiteral("w1")), QStringLiteral("Ann's edit"));
        QCOMPARE(cloudTitle(m_ann.userId(), QStringLiteral("w1")), QStringLiteral("Ann's edit"));
        QCOMPARE(bob.title(QStringLiteral("w1")), QStringLiteral("Bob's edit"));
        QCOMPARE(cloudTitle(bobSession.userId(), QStringLiteral("w1")), QStringLiteral("Bob's edit"));
        QVERIFY(!ann.ids("tasks").contains(QStringLiteral("w2")));
        QVERIFY(ann.ids("tasks").contains(QStringLiteral("s1")));
        QVERIFY(bob.ids("tasks").contains(QStringLiteral("w2")));
        QVERIFY(!bob.ids("tasks").contains(QStringLiteral("s1")));
        for (const char *table : {"projects", "tags", "tasks", "subtasks"}) {
            QCOMPARE(cloudIds(QLatin1String(table), m_ann.userId()), ann.ids(table));
            QCOMPARE(cloudIds(QLatin1String(table), bobSession.userId()), bob.ids(table));
        }
    }

    // A pass of changes that writes a task and then finds its project
    // deleted in the cloud: the store takes both in that order and ends as
    // the database does, the task without its project.
    void storeTakesThePassInItsOrder() {
        Device a;
        QVERIFY(a.signIn(m_ann) && a.sync());
        Device b;
        QVERIFY(b.signIn(m_ann) && b.sync());

        // The first device: the task edited and sent; then its project
        // deleted while the task's own upload (now without it) is refused.
        QVERIFY(retitle(a, QStringLiteral("p1"), QStringLiteral("edited on the first device")));
        QVERIFY(a.sync());
        fault({{QStringLiteral("method"), QStringLiteral("POST")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/tasks")},
               {QStringLiteral("action"), QStringLiteral("status")},
               {QStringLiteral("status"), 500}});
        QVERIFY(a.store.deleteProject(QStringLiteral("personal")).ok());
        a.sync();
        control("DELETE", QStringLiteral("/_standin/control/faults"));
        QVERIFY(!cloudIds(QStringLiteral("projects"), m_ann.userId()).contains(QStringLiteral("personal")));
        // The cloud's copy of the task still names the project.
        QString cloudProject;
        for (const QJsonValue &row :
             control("GET", QStringLiteral("/_standin/control/rows?table=tasks&user_id=") + m_ann.userId())
                 .toArray()) {
            if (row[QStringLiteral("id")] == QStringLiteral("p1"))
                cloudProject = row[QStringLiteral("project_id")].toString();
        }
        QCOMPARE(cloudProject, QStringLiteral("personal"));

        QVERIFY(b.sync());
        QCOMPARE(b.title(QStringLiteral("p1")), QStringLiteral("edited on the first device"));
        QVERIFY(!b.ids("projects").contains(QStringLiteral("personal")));
        QCOMPARE(storeDiffersFromDatabase(b), QString());
        QCOMPARE(b.store.findTask(QStringLiteral("p1"))->project_id, OptText());
    }

    // No tombstone: no delete; an empty table: no upsert.
    void sendsOnlyWhatThereIs() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        control("DELETE", QStringLiteral("/_standin/control/requests"));
        QVERIFY(d.sync());
        const QStringList seen = requests();
        QVERIFY(!seen.join(u'\n').contains(QLatin1String("DELETE")));
        QVERIFY(!seen.contains(QStringLiteral("POST /rest/v1/attachments")));
        QVERIFY(seen.contains(QStringLiteral("POST /rest/v1/tasks")));
    }

    // A failing read of one table: nothing written here, no time of a last pass.
    void fetchErrorWritesNothing() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        Device other;
        QVERIFY(other.signIn(m_ann));
        QVERIFY(other.store.addTask(newTask(QStringLiteral("from elsewhere"))).ok());
        QVERIFY(other.sync());

        fault({{QStringLiteral("method"), QStringLiteral("GET")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/tags")},
               {QStringLiteral("action"), QStringLiteral("status")},
               {QStringLiteral("status"), 500}});
        const QStringList before = d.ids("tasks");
        QVERIFY(!d.sync());
        QCOMPARE(d.ids("tasks"), before);
        QVERIFY(d.store.lastSyncedAt().isEmpty());
        QVERIFY(!d.pages.getItem(QStringLiteral("korvel_last_synced")).has_value());
        QCOMPARE(d.engine.lastProblem(), QStringLiteral("server error"));
    }

    // A delete that could not reach the cloud keeps its tombstone and is not
    // undone by the fetch; the next pass sends it.
    void failedDeleteIsKeptAndRetried() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        fault({{QStringLiteral("method"), QStringLiteral("DELETE")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/")},
               {QStringLiteral("action"), QStringLiteral("drop")}});
        QVERIFY(d.store.deleteTask(QStringLiteral("p1")).ok());  // starts a pass shortly
        QVERIFY(QTest::qWaitFor([&] { return !d.account.syncPending() && !d.store.isSyncing(); }, 20000));
        QVERIFY(!d.ids("tasks").contains(QStringLiteral("p1")));
        QCOMPARE(d.records.getDeletedRecords().value().size(), 1);
        control("DELETE", QStringLiteral("/_standin/control/faults"));
        QVERIFY(d.sync());
        QVERIFY(d.records.getDeletedRecords().value().isEmpty());
        QVERIFY(!cloudIds(QStringLiteral("tasks"), m_ann.userId()).contains(QStringLiteral("p1")));
        QVERIFY(!d.ids("tasks").contains(QStringLiteral("p1")));
    }

    // One table's upsert refused: none of its local records is removed.
    void failedUpsertRemovesNothingHere() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        auto added = d.store.addTask(newTask(QStringLiteral("never reached the cloud")));
        QVERIFY(added.ok());
        fault({{QStringLiteral("method"), QStringLiteral("POST")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/tasks")},
               {QStringLiteral("action"), QStringLiteral("status")},
               {QStringLiteral("status"), 500}});
        d.sync();
        QVERIFY(d.ids("tasks").contains(added.value().id));
        control("DELETE", QStringLiteral("/_standin/control/faults"));
        QVERIFY(d.sync());
        QVERIFY(cloudIds(QStringLiteral("tasks"), m_ann.userId()).contains(added.value().id));
    }

    // More rows than one answer carries.
    void largeTablesArriveWhole() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(addBulkTasks(d, 2500).ok());
        QVERIFY(d.sync());
        QVERIFY(d.sync());
        QCOMPARE(d.ids("tasks").size(), 2509);
        Device other;
        QVERIFY(other.signIn(m_ann));
        QVERIFY(other.sync());
        QCOMPARE(other.ids("tasks"), d.ids("tasks"));
    }

    // An edit made while the fetch is held: it is not overwritten by the
    // older cloud copy, here or in the store, and goes up with the pass that
    // follows.
    void editDuringThePassWins() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        fault({{QStringLiteral("method"), QStringLiteral("GET")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/tasks")},
               {QStringLiteral("action"), QStringLiteral("hold")},
               {QStringLiteral("times"), 1}});
        QSignalSpy finished(&d.engine, &SyncEngine::passFinished);
        d.account.triggerSync();
        QVERIFY(waitHeld(1));
        Task s1 = *d.store.findTask(QStringLiteral("s1"));
        s1.title = QStringLiteral("changed during the pass");
        QVERIFY(d.store.updateTask(s1).ok());  // its own trigger is dropped
        control("POST", QStringLiteral("/_standin/control/release"));
        QVERIFY(QTest::qWaitFor(
            [&] { return finished.size() >= 2 && !d.account.syncPending() && !d.store.isSyncing(); }, 20000));
        QCOMPARE(d.title(QStringLiteral("s1")), QStringLiteral("changed during the pass"));
        QCOMPARE(d.store.findTask(QStringLiteral("s1"))->title, QStringLiteral("changed during the pass"));
        const QJsonArray cloud =
            control("GET", QStringLiteral("/_standin/control/rows?table=tasks&user_id=") + m_ann.userId())
                .toArray();
        bool found = false;
        for (const QJsonValue &row : cloud) {
            if (row[QStringLiteral("id")] == QStringLiteral("s1"))
                found = row[QStringLiteral("title")] == QStringLiteral("changed during the pass");
        }
        QVERIFY(found);
    }

    // A deletion undone while the pass that sent it runs: the records come
    // back here without tombstones, and the pass that follows sends them, so
    // the cloud holds them again.
    void undoneDeletionReturnsToTheCloud() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        const QString tasks = QStringLiteral("tasks");
        const QStringList cloudTasks = cloudIds(tasks, m_ann.userId());
        const QStringList cloudSubtasks = cloudIds(QStringLiteral("subtasks"), m_ann.userId());
        QVERIFY(cloudTasks.contains(QStringLiteral("p1")));
        std::optional<UndoSnapshot> before;
        connect(&d.store, &AppStore::undoableChange, this, [&](const UndoSnapshot &s) { before = s; });
        fault({{QStringLiteral("method"), QStringLiteral("GET")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/tasks")},
               {QStringLiteral("action"), QStringLiteral("hold")},
               {QStringLiteral("times"), 1}});
        QSignalSpy finished(&d.engine, &SyncEngine::passFinished);

        QVERIFY(d.store.deleteTask(QStringLiteral("p1")).ok());  // starts a pass
        QVERIFY(waitHeld(1));                                    // its delete went out
        QVERIFY(!cloudIds(tasks, m_ann.userId()).contains(QStringLiteral("p1")));
        QVERIFY(before.has_value());
        QVERIFY(d.store.restoreSnapshot(*before).ok());
        QVERIFY(d.records.getDeletedRecords().value().isEmpty());
        control("POST", QStringLiteral("/_standin/control/release"));

        QVERIFY(QTest::qWaitFor(
            [&] { return finished.size() >= 2 && !d.account.syncPending() && !d.store.isSyncing(); }, 20000));
        QVERIFY(d.ids("tasks").contains(QStringLiteral("p1")));
        QCOMPARE(cloudIds(tasks, m_ann.userId()), cloudTasks);
        QCOMPARE(cloudIds(QStringLiteral("subtasks"), m_ann.userId()), cloudSubtasks);
    }

    // A replace import: the next pass makes the cloud equal to the file.
    void replaceImportReachesTheCloud() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        QVERIFY(!cloudIds(QStringLiteral("projects"), m_ann.userId()).isEmpty());
        const QByteArray file =
            R"({"exportedAt": "2025-03-05T09:00:00.000Z", "app": "Vantrel", "version": "0.1.0",
            "projects": [], "tags": [], "subtasks": [], "attachments": [],
            "tasks": [{"id": "imported", "title": "From the backup", "description": null, "due_date": null,
                       "due_time": null, "priority": 0, "status": 0, "project_id": null, "pomodoro_count": 0,
                       "recurrence": "none", "recurrence_interval": 1, "recurrence_end_date": null,
                       "reminder_1": null, "reminder_2": null}]})";
        const auto contents = readBackupFor(d.store, file, ImportMode::Replace);
        QVERIFY2(contents.ok(), qPrintable(contents.ok() ? QString() : contents.error()));
        QVERIFY(restoreBackup(d.store, contents.value(), ImportMode::Replace).ok());  // starts a pass
        QVERIFY(!d.records.getDeletedRecords().value().isEmpty());
        QVERIFY(d.sync());
        QVERIFY(d.records.getDeletedRecords().value().isEmpty());
        QCOMPARE(cloudIds(QStringLiteral("tasks"), m_ann.userId()), QStringList{QStringLiteral("imported")});
        for (const char *table : {"projects", "tags", "subtasks", "attachments"})
            QVERIFY2(cloudIds(QLatin1String(table), m_ann.userId()).isEmpty(), table);
    }

    // A sign-out while the fetch is held: the pass is abandoned and leaves
    // neither the user's records nor a time of a last pass.
    void signOutDuringThePass() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        Device other;
        QVERIFY(other.signIn(m_ann));
        QVERIFY(other.store.addTask(newTask(QStringLiteral("private"))).ok());
        QVERIFY(other.sync());

        fault({{QStringLiteral("method"), QStringLiteral("GET")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/")},
               {QStringLiteral("action"), QStringLiteral("hold")}});
        QSignalSpy finished(&d.engine, &SyncEngine::passFinished);
        d.account.triggerSync();
        QVERIFY(waitHeld(1));
        bool signedOut = false;
        d.account.signOut([&] { signedOut = true; });
        QVERIFY(QTest::qWaitFor([&] { return signedOut; }, 20000));
        control("DELETE", QStringLiteral("/_standin/control/faults"));
        control("POST", QStringLiteral("/_standin/control/release"));
        QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 20000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        for (const Task &t : d.store.tasks()) QVERIFY(t.title != QStringLiteral("private"));
        QCOMPARE(d.ids("tasks").size(), 9);
        QVERIFY(d.store.lastSyncedAt().isEmpty());
        QVERIFY(!d.pages.getItem(QStringLiteral("korvel_last_synced")).has_value());
    }

    // The first pass after a sign-in marks every record here a few at a
    // time. Changes made between two of its steps (an edit at each, a task
    // added, one deleted) all reach the cloud, and nothing is left to send.
    void changesDuringTheSignInMarkingGoUp() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        int steps = 0;
        d.engine.setMarkStep(2, [&] {
            const QList<Task> tasks = d.store.tasks();
            Task t = tasks.at(steps % tasks.size());
            t.title = QStringLiteral("edited between steps %1").arg(steps);
            QVERIFY(d.store.updateTask(t).ok());
            if (steps == 1) QVERIFY(d.store.addTask(newTask(QStringLiteral("added between steps"))).ok());
            if (steps == 2) QVERIFY(d.store.deleteTask(QStringLiteral("w2")).ok());
            ++steps;
        });
        QVERIFY(d.sync());
        QVERIFY(steps > 5);
        QVERIFY(!d.ids("tasks").contains(QStringLiteral("w2")));
        SyncTracking tracking(*d.db);
        QCOMPARE(tracking.owner().value(), m_ann.userId());
        for (const char *table : {"projects", "tags", "tasks", "subtasks", "attachments"}) {
            QCOMPARE(cloudIds(QLatin1String(table), m_ann.userId()), d.ids(table));
            QVERIFY2(tracking.marks(QLatin1String(table)).value().isEmpty(), table);
        }
        const QJsonArray rows =
            control("GET", QStringLiteral("/_standin/control/rows?table=tasks&user_id=") + m_ann.userId())
                .toArray();
        for (const QJsonValue &row : rows)
            QCOMPARE(row[QStringLiteral("title")].toString(), d.title(row[QStringLiteral("id")].toString()));
    }

    // A sign-out between two steps of that marking: the pass stops before
    // anything went up, and the tracking names no owner, so the next sign-in
    // starts over and its pass sends everything.
    void signOutDuringTheSignInMarking() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        int steps = 0;
        d.engine.setMarkStep(2, [&] {
            if (++steps != 3) return;
            bool signedOut = false;
            d.account.signOut([&] { signedOut = true; });
            QVERIFY(QTest::qWaitFor([&] { return signedOut; }, 20000));
        });
        QVERIFY(!d.sync());
        QCOMPARE(steps, 3);
        QCOMPARE(d.engine.lastProblem(), QStringLiteral("signed out"));
        SyncTracking tracking(*d.db);
        QCOMPARE(tracking.owner().value(), QString());
        QVERIFY(cloudIds(QStringLiteral("tasks"), m_ann.userId()).isEmpty());
        QVERIFY(!d.pages.getItem(QStringLiteral("korvel_last_synced")).has_value());

        d.engine.setMarkStep(SyncEngine::MarkStep);
        QVERIFY(d.signIn(standinUser(QStringLiteral("ann@example.com"))));
        QVERIFY(d.sync());
        QCOMPARE(tracking.owner().value(), m_ann.userId());
        for (const char *table : {"projects", "tags", "tasks", "subtasks", "attachments"})
            QCOMPARE(cloudIds(QLatin1String(table), m_ann.userId()), d.ids(table));
    }

    // The network lost part way through a pass: the pass fails, every
    // confirmed local record is still here, nothing of the cloud's is taken
    // for a deletion, and the next pass completes what this one began.
    void networkLostDuringThePass_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("extraTasks");
        QTest::addColumn<bool>("full");
        const QString drop = QStringLiteral("drop");
        // The tombstones go first, then the upserts table by table, then the fetches.
        QTest::newRow("after the deletes")
            << QJsonObject{{"path", "/rest/v1/"}, {"skip", 1}, {"action", drop}} << 0 << false;
        QTest::newRow("after one upsert")
            << QJsonObject{{"path", "/rest/v1/"}, {"skip", 2}, {"action", drop}} << 0 << false;
        QTest::newRow("in the middle of the fetch")
            << QJsonObject{{"path", "/rest/v1/"}, {"method", "GET"}, {"skip", 2}, {"action", drop}} << 0
            << false;
        QTest::newRow("full pass, after one upsert")
            << QJsonObject{{"path", "/rest/v1/"}, {"skip", 2}, {"action", drop}} << 0 << true;
        QTest::newRow("full pass, between two pages of one table") << QJsonObject{{"path", "/rest/v1/tasks"},
                                                                                  {"method", "GET"},
                                                                                  {"query", "id=gt."},
                                                                                  {"action", drop}}
                                                                   << 1200 << true;
    }
    void networkLostDuringThePass() {
        QFETCH(QJsonObject, rule);
        QFETCH(int, extraTasks);
        QFETCH(bool, full);
        Device d;
        QVERIFY(d.signIn(m_ann));
        if (extraTasks > 0) {
            QVERIFY(addBulkTasks(d, extraTasks).ok());
        }
        QVERIFY(d.sync());
        Device other;
        QVERIFY(other.signIn(m_ann));
        QVERIFY(other.sync());
        QVERIFY(other.store.addTask(newTask(QStringLiteral("from elsewhere"))).ok());
        QVERIFY(other.sync());

        // Staged here without starting a pass: one addition, one deletion.
        Task mine;
        mine.id = QStringLiteral("added-here");
        mine.title = mine.id;
        QVERIFY(d.records.saveTask(mine).ok());
        QVERIFY(d.records.deleteTask(QStringLiteral("p1")).ok());
        const QStringList before = d.ids("tasks");
        const QString syncedBefore = d.store.lastSyncedAt();

        fault(rule);
        if (full) d.engine.requestFullPass();
        QVERIFY(!d.sync());
        QCOMPARE(d.ids("tasks"), before);
        QCOMPARE(d.store.lastSyncedAt(), syncedBefore);
        QCOMPARE(d.engine.lastProblem(), QStringLiteral("offline"));

        control("DELETE", QStringLiteral("/_standin/control/faults"));
        QVERIFY(d.sync());
        QVERIFY(d.records.getDeletedRecords().value().isEmpty());
        const QStringList after = d.ids("tasks");
        QVERIFY(after.contains(mine.id));
        QVERIFY(!after.contains(QStringLiteral("p1")));
        QCOMPARE(after.size(), before.size() + 1);  // "from elsewhere"
        QCOMPARE(cloudIds(QStringLiteral("tasks"), m_ann.userId()), after);
    }

    // The access token ends early, between two requests of a pass: the
    // session is renewed once and the pass completes.
    void tokenExpiringDuringThePass() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        fault({{QStringLiteral("method"), QStringLiteral("POST")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/tasks")},
               {QStringLiteral("action"), QStringLiteral("hold")},
               {QStringLiteral("times"), 1}});
        control("DELETE", QStringLiteral("/_standin/control/requests"));
        QSignalSpy finished(&d.engine, &SyncEngine::passFinished);
        QVERIFY(d.store.addTask(newTask(QStringLiteral("after the renewal"))).ok());  // its pass uploads it
        QVERIFY(waitHeld(1));
        control("POST", QStringLiteral("/_standin/control/expire-access-tokens"));
        control("POST", QStringLiteral("/_standin/control/release"));
        QVERIFY(QTest::qWaitFor(
            [&] { return !finished.isEmpty() && !d.account.syncPending() && !d.store.isSyncing(); }, 20000));
        QVERIFY(finished.last().at(0).toBool());
        QVERIFY(d.account.signedIn());
        QVERIFY(requests().contains(QStringLiteral("POST /auth/v1/token")));
        QCOMPARE(cloudIds(QStringLiteral("tasks"), m_ann.userId()), d.ids("tasks"));
    }

    // A pass that takes longer than a second tells how far it got.
    void longPassReportsProgress() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        fault({{QStringLiteral("method"), QStringLiteral("GET")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/tasks")},
               {QStringLiteral("action"), QStringLiteral("hold")},
               {QStringLiteral("skip"), 1},  // the ids read before sending
               {QStringLiteral("times"), 1}});
        d.engine.requestFullPass();  // every record is sent
        d.account.triggerSync();
        QVERIFY(waitHeld(1));
        QVERIFY(QTest::qWaitFor([&] { return d.account.syncLong(); }, 20000));
        QCOMPARE(d.account.syncSent(), d.ids("projects").size() + d.ids("tags").size() +
                                           d.ids("tasks").size() + d.ids("subtasks").size());
        control("POST", QStringLiteral("/_standin/control/release"));
        QVERIFY(QTest::qWaitFor([&] { return !d.store.isSyncing(); }, 20000));
        QVERIFY(!d.account.syncLong());
        QCOMPARE(d.account.syncProblem(), QString());
    }

    // With the data synchronised, one edited task is the only record sent,
    // and the other device writes only that row.
    void aPassOfChangesMovesOnlyTheChange() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        Device other;
        QVERIFY(other.signIn(m_ann));
        QVERIFY(other.sync());

        Task t = d.records.findTask(QStringLiteral("p1")).value().value();
        t.title = QStringLiteral("edited once");
        QVERIFY(d.records.saveTask(t).ok());
        control("DELETE", QStringLiteral("/_standin/control/requests"));
        QVERIFY(d.sync());
        QCOMPARE(d.engine.lastSummary().sent, 1);
        QCOMPARE(requests().filter(QStringLiteral("POST /rest/v1/")),
                 QStringList{QStringLiteral("POST /rest/v1/tasks")});

        QVERIFY(other.sync());
        QCOMPARE(other.engine.lastSummary().sent, 0);
        QCOMPARE(other.engine.lastSummary().received, 1);
        QCOMPARE(other.title(QStringLiteral("p1")), QStringLiteral("edited once"));
    }

    // A task deleted on one device goes on the other by a pass of changes and
    // by a full pass alike (the full pass does not send it back); a task the
    // cloud never took is kept and sent again.
    void deletionsTravelButNeverAnUnsentRecord_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("changes only") << false;
        QTest::newRow("full pass") << true;
    }
    void deletionsTravelButNeverAnUnsentRecord() {
        QFETCH(bool, full);
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        Device other;
        QVERIFY(other.signIn(m_ann));
        QVERIFY(other.sync());
        QVERIFY(other.records.deleteTask(QStringLiteral("p1")).ok());
        QVERIFY(other.sync());

        Task mine;
        mine.id = QStringLiteral("only-here");
        mine.title = mine.id;
        QVERIFY(d.records.saveTask(mine).ok());
        fault({{QStringLiteral("method"), QStringLiteral("POST")},
               {QStringLiteral("path"), QStringLiteral("/rest/v1/tasks")},
               {QStringLiteral("action"), QStringLiteral("status")},
               {QStringLiteral("status"), 500},
               {QStringLiteral("times"), 1}});
        QVERIFY(d.sync(full));
        QVERIFY(!d.ids("tasks").contains(QStringLiteral("p1")));
        QVERIFY(d.ids("tasks").contains(mine.id));
        QVERIFY(!cloudIds(QStringLiteral("tasks"), m_ann.userId()).contains(mine.id));

        QVERIFY(d.sync());
        QCOMPARE(cloudIds(QStringLiteral("tasks"), m_ann.userId()), d.ids("tasks"));
        QVERIFY(other.sync());
        QCOMPARE(other.ids("tasks"), d.ids("tasks"));
    }

    // A pass of changes takes whole only the rows this device has not
    // written or read as the cloud now holds them: none right after a large
    // upload (the upload's answer gave every row's stamp), none after a
    // pass with nothing changed, only the row edited elsewhere after that.
    void passesReadBackNoRowTheyKnow() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(addBulkTasks(d, 1200).ok());
        // Whole rows read, as "GET table" for each read by filter or by id.
        const auto wholeReads = [] {
            QStringList out;
            for (const QJsonValue &r :
                 control("GET", QStringLiteral("/_standin/control/requests")).toArray()) {
                const QJsonObject o = r.toObject();
                if (o[QStringLiteral("method")] == QStringLiteral("GET") &&
                    o[QStringLiteral("query")].toString().startsWith(QLatin1String("select=*")))
                    out << o[QStringLiteral("path")].toString();
            }
            return out;
        };
        QVERIFY(d.sync());  // the first pass: full
        Task edited = d.records.findTask(QStringLiteral("bulk0007")).value().value();
        edited.title = QStringLiteral("edited here");
        QVERIFY(d.records.saveTask(edited).ok());
        for (int pass = 0; pass < 3; ++pass) {  // an upload of one change, then nothing changed
            control("DELETE", QStringLiteral("/_standin/control/requests"));
            QVERIFY(d.sync());
            QCOMPARE(wholeReads(), QStringList());
        }

        Device other;
        QVERIFY(other.signIn(m_ann) && other.sync());
        QVERIFY(retitle(other, QStringLiteral("p1"), QStringLiteral("edited elsewhere")));
        QVERIFY(other.sync());
        control("DELETE", QStringLiteral("/_standin/control/requests"));
        QVERIFY(d.sync());
        QCOMPARE(wholeReads(), QStringList{QStringLiteral("/rest/v1/tasks")});
        QCOMPARE(d.engine.lastSummary().received, 1);
        QCOMPARE(d.title(QStringLiteral("p1")), QStringLiteral("edited elsewhere"));
        control("DELETE", QStringLiteral("/_standin/control/requests"));
        QVERIFY(d.sync());
        QCOMPARE(wholeReads(), QStringList());
        QCOMPARE(cloudIds(QStringLiteral("tasks"), m_ann.userId()), d.ids("tasks"));
    }

    // A record deleted here while a pass of changes applies its table,
    // after the apply read the tombstones and before it writes the cloud's
    // newer copy of it: it stays deleted, here and then in the cloud, also
    // through a full pass on either device.
    void deletionDuringTheApplyStaysDeleted() {
        Device d;
        QVERIFY(d.signIn(m_ann) && d.sync());
        Device other;
        QVERIFY(other.signIn(m_ann) && other.sync());
        QVERIFY(retitle(other, QStringLiteral("p1"), QStringLiteral("edited elsewhere")));
        QVERIFY(other.sync());

        bool deleted = false;
        d.engine.setApplyHook([&](const QString &table) {
            if (table != QLatin1String("tasks") || deleted) return;
            deleted = true;
            QVERIFY(d.store.deleteTask(QStringLiteral("p1")).ok());
        });
        QVERIFY(d.sync());
        QVERIFY(deleted);
        d.engine.setApplyHook({});
        QVERIFY(!d.ids("tasks").contains(QStringLiteral("p1")));
        QCOMPARE(storeDiffersFromDatabase(d), QString());
        QVERIFY(d.sync());
        QVERIFY(!cloudIds(QStringLiteral("tasks"), m_ann.userId()).contains(QStringLiteral("p1")));
        QVERIFY(d.sync(true));
        QVERIFY(!d.ids("tasks").contains(QStringLiteral("p1")));
        QVERIFY(other.sync(true));
        QVERIFY(!other.ids("tasks").contains(QStringLiteral("p1")));
    }

    // Changes made one after the other go up in one pass.
    void changesInQuickSuccessionGoUpInOnePass() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        QSignalSpy finished(&d.engine, &SyncEngine::passFinished);
        Task t = *d.store.findTask(QStringLiteral("p1"));
        for (const char *title : {"t", "ty", "typed"}) {
            t.title = QLatin1String(title);
            QVERIFY(d.store.updateTask(t).ok());
        }
        QVERIFY(d.account.syncPending());
        QVERIFY(QTest::qWaitFor(
            [&] { return !finished.isEmpty() && !d.account.syncPending() && !d.store.isSyncing(); }, 20000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(finished.first().at(0).toBool());
        QCOMPARE(d.engine.lastSummary().sent, 1);
    }

    // A full pass runs by itself once the last one is a day old.
    void aFullPassOnceADay() {
        Device d;
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.sync());
        SyncTracking tracking(*d.db);
        const auto noted = [&] {
            return tracking.note(QStringLiteral("full_at")).value().value_or(QString());
        };
        const QString first = noted();
        QVERIFY(!first.isEmpty());
        QVERIFY(d.sync());
        QCOMPARE(noted(), first);  // changes only

        const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addSecs(-SyncEngine::FullPassEverySecs - 60);
        QVERIFY(tracking.setNote(QStringLiteral("full_at"), dayAgo.toString(Qt::ISODate)).ok());
        control("DELETE", QStringLiteral("/_standin/control/requests"));
        QVERIFY(d.sync());
        QVERIFY(QDateTime::fromString(noted(), Qt::ISODate) > dayAgo.addSecs(60));
        QVERIFY(requests().contains(QStringLiteral("POST /rest/v1/projects")));  // every record sent
    }

    // The command line's pass: its exit codes, and a pass of the program
    // on the same data folder at the same time losing nothing.
    void commandLinePassBesideTheProgram() {
        Device d;
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_HOME"), d.dir.path());
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(VANTREL_CLI_PATH), {QStringLiteral("sync")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 3);

        // The program signs in and keeps the session where the command line finds it.
        KeychainSecretStore keychain(d.dir.path());
        bool written = false;
        keychain.write(
            CloudAccount::SessionKey,
            QString::fromUtf8(QJsonDocument(m_ann.toJson()).toJson(QJsonDocument::Compact)),
            [&](const SecretStore::Answer &a) { written = a.outcome == SecretStore::Outcome::Done; });
        QVERIFY(QTest::qWaitFor([&] { return written; }, 10000));
        QVERIFY(d.signIn(m_ann));
        QVERIFY(d.store.addTask(newTask(QStringLiteral("from the program"))).ok());

        cli.start(QStringLiteral(VANTREL_CLI_PATH), {QStringLiteral("sync")});
        QVERIFY(d.sync());
        // It may have ended while the program's pass ran the event loop.
        QVERIFY(cli.state() == QProcess::NotRunning || cli.waitForFinished(30000));
        const QString output = QString::fromUtf8(cli.readAllStandardOutput());
        const QString errors = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY2(output.startsWith(QLatin1String("synced: sent ")), qPrintable(output + errors));
        QVERIFY(!errors.contains(QLatin1String("locked")));
        QVERIFY(d.sync());
        QCOMPARE(cloudIds(QStringLiteral("tasks"), m_ann.userId()), d.ids("tasks"));
        QCOMPARE(d.ids("tasks").size(), 10);
    }
};

QTEST_GUILESS_MAIN(TestSyncEngine)
#include "test_syncengine.moc"
