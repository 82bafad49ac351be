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

    // Starting over for a user: nothing confirmed, no notes, every record
    // here marked to be sent.
    void restartMarksEverything() {
        SqliteRecordStore store(m_db);
        SyncTracking tracking(*m_db);
        QVERIFY(store.saveTask(task(QStringLiteral("a"))).ok());
        QVERIFY(tracking.confirmSent(QStringLiteral("tasks"), tracking.marks(QStringLiteral("tasks")).value())
                    .ok());
        QVERIFY(tracking.setNote(QStringLiteral("since:tasks"), QStringLiteral("x")).ok());
        QCOMPARE(tracking.owner().value(), QString());

        QVERIFY(tracking.restart(QStringLiteral("user-1")).ok());
        QCOMPARE(tracking.owner().value(), QStringLiteral("user-1"));
        QCOMPARE(markedIds(tracking, "tasks"), QStringList{QStringLiteral("a")});
        QCOMPARE(tracking.confirmedCount(QStringLiteral("tasks")).value(), 0);
        QVERIFY(!tracking.note(QStringLiteral("since:tasks")).value());
    }
};

QTEST_GUILESS_MAIN(TestSyncTracking)
#include "test_synctracking.moc"
