// The local record of what the cloud holds: marks written by the database
// itself for every change, kept until the cloud confirmed that very change.
#include "database.h"
#include "initdatabase.h"
#include "sqliterecordstore.h"
#include "synctracking.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

namespace {

QStringList markedIds(SyncTracking &tracking, const char *table) {
    QStringList out;
    for (const SyncTracking::Mark &m : tracking.marks(QLatin1String(table)).value()) out << m.id;
    return out;
}

Task task(const QString &id) {
    Task t;
    t.id = id;
    t.title = QStringLiteral("Task ") + id;
    return t;
}

}  // namespace

class TestSyncTracking : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<Database> m_db;

private Q_SLOTS:
    void init() {
        QFile::remove(m_dir.filePath(QStringLiteral("korvel.db")));
        m_db = Database::open(m_dir.filePath(QStringLiteral("korvel.db"))).value();
        QVERIFY(createSchema(*m_db));
    }
    void cleanup() { m_db.reset(); }

    // Every writer leaves a mark: a save, an update by another program, and
    // a deletion takes the marks of the record and its dependants with it.
    void everyChangeIsMarked() {
        SqliteRecordStore store(m_db);
        SyncTracking tracking(*m_db);
        QVERIFY(store.saveTask(task(QStringLiteral("a"))).ok());
        QVERIFY(store.saveTask(task(QStringLiteral("b"))).ok());
        QVERIFY(
            store
                .saveSubtask(Subtask{QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("Step"), 0, {}})
                .ok());
        QCOMPARE(markedIds(tracking, "tasks"), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(markedIds(tracking, "subtasks"), QStringList{QStringLiteral("s")});

        QVERIFY(tracking.confirmSent(QStringLiteral("tasks"), tracking.marks(QStringLiteral("tasks")).value())
                    .ok());
        QVERIFY(markedIds(tracking, "tasks").isEmpty());
        QVERIFY(m_db->exec(QStringLiteral("UPDATE tasks SET title = 'elsewhere' WHERE id = 'a'")).ok());
        QCOMPARE(markedIds(tracking, "tasks"), QStringList{QStringLiteral("a")});

        QVERIFY(store.deleteTask(QStringLiteral("b")).ok());
        QCOMPARE(markedIds(tracking, "tasks"), QStringList{QStringLiteral("a")});
        QVERIFY(markedIds(tracking, "subtasks").isEmpty());
    }

    // A record changed after its mark was read stays marked when the upload
    // of the older copy is confirmed; both ids count as in the cloud.
    void aChangeDuringTheUploadStaysMarked() {
        SqliteRecordStore store(m_db);
        SyncTracking tracking(*m_db);
        QVERIFY(store.saveTask(task(QStringLiteral("a"))).ok());
        QVERIFY(store.saveTask(task(QStringLiteral("b"))).ok());
        const QList<SyncTracking::Mark> read = tracking.marks(QStringLiteral("tasks")).value();
        Task changed = task(QStringLiteral("b"));
        changed.title = QStringLiteral("changed meanwhile");
        QVERIFY(store.saveTask(changed).ok());
        QVERIFY(tracking.confirmSent(QStringLiteral("tasks"), read).ok());
        QCOMPARE(markedIds(tracking, "tasks"), QStringList{QStringLiteral("b")});
        QCOMPARE(tracking.confirmedCount(QStringLiteral("tasks")).value(), 2);
        QVERIFY(tracking.unconfirm(QStringLiteral("tasks"), {QStringLiteral("a")}).ok());
        QCOMPARE(tracking.confirmed(QStringLiteral("tasks")).value(), QSet<QString>{QStringLiteral("b")});
    }

    // Starting over for a user, a few records per step: nothing confirmed,
    // no notes, every record marked, and the owner named by the last step
    // only. Records written between two steps, behind the marking or ahead
    // of it, end up marked (a deleted one not), and an upload confirmed
    // with a mark read before an edit leaves the edit marked.
    void restartMarksEverythingInSteps() {
        SqliteRecordStore store(m_db);
        SyncTracking tracking(*m_db);
        for (const char *id : {"a", "b", "c", "d", "e"})
            QVERIFY(store.saveTask(task(QLatin1String(id))).ok());
        QVERIFY(
            store
                .saveSubtask(Subtask{QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("Step"), 0, {}})
                .ok());
        SyncTracking::Restart before(tracking, QStringLiteral("user-0"));
        while (!before.step(1000).value()) {
        }
        QVERIFY(tracking.confirmSent(QStringLiteral("tasks"), tracking.marks(QStringLiteral("tasks")).value())
                    .ok());
        QVERIFY(tracking.setNote(QStringLiteral("since:tasks"), QStringLiteral("x")).ok());
        QCOMPARE(tracking.owner().value(), QStringLiteral("user-0"));

        SyncTracking::Restart restart(tracking, QStringLiteral("user-1"));
        QList<SyncTracking::Mark> readBeforeTheEdit;
        bool changed = false;
        int steps = 0;
        for (;;) {
            auto done = restart.step(2);
            QVERIFY(done.ok());
            if (done.value()) break;
            QVERIFY(++steps < 20);
            QCOMPARE(tracking.owner().value(), QString());
            QCOMPARE(tracking.confirmedCount(QStringLiteral("tasks")).value(), 0);
            QVERIFY(!tracking.note(QStringLiteral("since:tasks")).value());
            const QStringList marked = markedIds(tracking, "tasks");
            if (!changed && marked.contains(QStringLiteral("b")) && !marked.contains(QStringLiteral("d"))) {
                changed = true;
                readBeforeTheEdit = tracking.marks(QStringLiteral("tasks")).value();
                Task edited = task(QStringLiteral("a"));
                edited.title = QStringLiteral("edited between two steps");
                QVERIFY(store.saveTask(edited).ok());                      // already marked
                QVERIFY(store.saveTask(task(QStringLiteral("a2"))).ok());  // behind the marking
                QVERIFY(store.saveTask(task(QStringLiteral("c2"))).ok());  // ahead of it
                QVERIFY(store.deleteTask(QStringLiteral("d")).ok());
            }
        }
        QVERIFY(changed);
        QCOMPARE(tracking.owner().value(), QStringLiteral("user-1"));
        QCOMPARE(markedIds(tracking, "tasks"),
                 QStringList({QStringLiteral("a"), QStringLiteral("a2"), QStringLiteral("b"),
                              QStringLiteral("c"), QStringLiteral("c2"), QStringLiteral("e")}));
        QCOMPARE(markedIds(tracking, "subtasks"), QStringList{QStringLiteral("s")});
        QVERIFY(tracking.confirmSent(QStringLiteral("tasks"), readBeforeTheEdit).ok());
        QVERIFY(markedIds(tracking, "tasks").contains(QStringLiteral("a")));
        QVERIFY(restart.step(2).value());  // done stays done
    }
};

QTEST_GUILESS_MAIN(TestSyncTracking)
#include "test_synctracking.moc"
