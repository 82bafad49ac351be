// Undo puts back exactly what an action changed: ids, fields, subtasks,
// attachments, places in the lists and the rows' order in the database,
// and drops the tombstones the deletion wrote.

#include "backup.h"
#include "storefixture.h"

#include <QSignalSpy>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The lists in memory, with the attachments' content from the record store
// (the store keeps only their names and sizes).
QString exported(const AppStore &s) {
    // The export time is a constant, so two texts differ only when the data do and can be compared
    // as whole strings.
    return backupText(s.projects(), s.tags(), s.tasks(), s.subtasks(),
                      s.recordStore().getAttachments().value(),
                      QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC));
}

}  // namespace

// Each slot builds its own StoreFixture, so no data passes from one case to the next. A QSignalSpy
// on undoableChange catches the snapshot that an action offers, and the test hands it to
// restoreSnapshot itself.
class TestUndo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The action text selects a branch in undoRestoresExactly, and the kind travels as an int. A
    // row whose text matches no branch fails there, because no snapshot is offered.
    void undoRestoresExactly_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("kind");
        QTest::newRow("complete") << "complete" << int(UndoSnapshot::Kind::TaskCompleted);
        QTest::newRow("complete recurring") << "complete recurring" << int(UndoSnapshot::Kind::TaskCompleted);
        QTest::newRow("delete task") << "delete task" << int(UndoSnapshot::Kind::TaskDeleted);
        QTest::newRow("delete subtask") << "delete subtask" << int(UndoSnapshot::Kind::SubtaskDeleted);
        QTest::newRow("delete project") << "delete project" << int(UndoSnapshot::Kind::ProjectDeleted);
        QTest::newRow("delete tag") << "delete tag" << int(UndoSnapshot::Kind::TagDeleted);
        QTest::newRow("move to a date") << "move date" << int(UndoSnapshot::Kind::TaskMoved);
        QTest::newRow("move to a project") << "move project" << int(UndoSnapshot::Kind::TaskMoved);
    }
    void undoRestoresExactly() {
        QFETCH(QString, action);
        QFETCH(int, kind);
        StoreFixture f;
        AppStore &s = *f.store;
        const Project home =
            s.addProject(QStringLiteral("Casa"), QStringLiteral("#10b981"), QStringLiteral("Folder")).value();
        // Created with the id of Casa, which the "delete project" case deletes. One task goes into
        // each of the two projects, so that case starts with tasks at both levels.
        const Project garden =
            s.addProject(QStringLiteral("Giardino"), std::nullopt, QStringLiteral("Folder"), home.id).value();
        const Project other =
            s.addProject(QStringLiteral("Altro"), std::nullopt, QStringLiteral("Folder")).value();
        QVERIFY(s.addTag(QStringLiteral("urgente"), QStringLiteral("#ef4444")).ok());
        QVERIFY(s.addTag(QStringLiteral("dopo"), std::nullopt).ok());
        NewTask args;
        args.title = QStringLiteral("Potare le rose #urgente");
        args.project_id = garden.id;
        args.due_date = QStringLiteral("2025-03-05");
        args.priority = 2;
        args.recurrence = QStringLiteral("weekly");
        const Task roses = s.addTask(args).value();
        // Stands between the two tasks the cases act on, with "Dopo" after them, so a task
        // restored to the wrong place has neighbours that show it in the exported text.
        f.addTask(QStringLiteral("Prima"), QStringLiteral("2025-03-06"));
        // Clears the date, priority and recurrence of the previous task; without this the plain
        // "complete" case would run on a weekly task too.
        args = {};
        args.title = QStringLiteral("Lavatrice");
        args.project_id = home.id;
        args.reminder_1 = 0;
        const Task wash = s.addTask(args).value();
        f.addTask(QStringLiteral("Dopo"));
        // The subtasks are added in the order roses, wash, roses. Putting the two of roses back
        // side by side would therefore not give the original order.
        QVERIFY(s.addSubtask(roses.id, QStringLiteral("Forbici")).ok());
        QVERIFY(s.addSubtask(wash.id, QStringLiteral("Detersivo")).ok());
        QVERIFY(s.addSubtask(roses.id, QStringLiteral("Guanti")).ok());
        QVERIFY(s.addAttachment(roses.id, QStringLiteral("rose.png"), QStringLiteral("image/png"), 4,
                                QStringLiteral("data:image/png;base64,AAAA"))
                    .ok());
        // Rows saved in one second would come back in no defined order; a
        // minute apart, the database's order is the one to restore.
        for (const char *table : {"projects", "tags", "tasks", "subtasks", "attachments"})
            QVERIFY(
                f.db->exec(
                        QStringLiteral(
                            "UPDATE %1 SET created_at = datetime('2025-03-01', '+' || rowid || ' minutes')")
                            .arg(QLatin1String(table)))
                    .ok());
        // The UPDATE went past the store, whose copies still hold the old times. Row 3, for
        // example, now has 00:03:00 in the database. Without this reload, the text taken next
        // could not match the one taken after the final reload.
        QVERIFY(s.loadAllData().ok());  // as after a start: every row with its created_at
        const QString before = exported(s);

        // Attached only after the setup, so the count below covers the action alone.
        QSignalSpy offered(&s, &AppStore::undoableChange);
        Status done = success();
        if (action == QLatin1String("complete")) {
            done = s.toggleTaskStatus(wash.id);
        } else if (action == QLatin1String("complete recurring")) {
            done = s.toggleTaskStatus(roses.id);
        } else if (action == QLatin1String("delete task")) {
            done = s.deleteTask(roses.id);
        } else if (action == QLatin1String("delete subtask")) {
            done = s.deleteSubtask(s.subtasks().first().id);
        } else if (action == QLatin1String("delete project")) {
            done = s.deleteProject(home.id);
        } else if (action == QLatin1String("delete tag")) {
            done = s.deleteTag(s.tags().first().id);
        } else if (action == QLatin1String("move date")) {
            // The edit is made on a copy, so the store still holds the old date when updateTask
            // receives the new one.
            Task t = *s.findTask(roses.id);
            t.due_date = QStringLiteral("2025-03-20");
            done = s.updateTask(t);
        } else if (action == QLatin1String("move project")) {
            Task t = *s.findTask(wash.id);
            t.project_id = other.id;
            done = s.updateTask(t);
        }
        QVERIFY(done.ok());
        // Exactly one offer is required, which also guarantees that the list is not empty when
        // first() is called on it.
        QCOMPARE(offered.size(), 1);
        const auto snapshot = offered.first().first().value<UndoSnapshot>();
        QCOMPARE(int(snapshot.kind), kind);
        // Proves that the action had a visible effect; otherwise an undo that does nothing would
        // pass the comparisons below.
        QVERIFY(exported(s) != before);

        QVERIFY(s.restoreSnapshot(snapshot).ok());
        QCOMPARE(exported(s), before);  // in memory, places included
        // The setup deletes nothing, so a record found here could only be left over from the
        // action or its undo.
        QVERIFY(f.records->getDeletedRecords().value().isEmpty());
        // Must follow the comparison in memory: reloading replaces the lists and would hide a
        // wrong place in them.
        QVERIFY(s.loadAllData().ok());
        QCOMPARE(exported(s), before);  // in the database, order included
    }

    // Edits that are not moves, and reopening, offer no undo.
    void otherChangesOfferNothing() {
        StoreFixture f;
        Task t = f.addTask(QStringLiteral("Titolo"), QStringLiteral("2025-03-05"));
        QSignalSpy offered(f.store.get(), &AppStore::undoableChange);
        // Title and priority change while the date and project stay the same, so this update is
        // not a move.
        t.title = QStringLiteral("Altro titolo");
        t.priority = 3;
        QVERIFY(f.store->updateTask(t).ok());
        QCOMPARE(offered.size(), 0);
        QVERIFY(f.store->toggleTaskStatus(t.id).ok());
        QCOMPARE(offered.size(), 1);
        QVERIFY(f.store->toggleTaskStatus(t.id).ok());  // reopening
        // The spy adds up over the whole test, so a count still at 1 means that reopening emitted
        // nothing.
        QCOMPARE(offered.size(), 1);
    }

    // A subtask whose task was deleted after the subtask's own deletion
    // stays gone; the undo still succeeds.
    void undoAfterTheOwnerWentKeepsNoOrphan() {
        StoreFixture f;
        const Task t = f.addTask(QStringLiteral("Task"));
        QVERIFY(f.store->addSubtask(t.id, QStringLiteral("Sub")).ok());
        QSignalSpy offered(f.store.get(), &AppStore::undoableChange);
        QVERIFY(f.store->deleteSubtask(f.store->subtasks().first().id).ok());
        // Copied out before the task goes, and taken from the first emission, so it is the
        // subtask's snapshot that is restored and not the task's.
        const auto snapshot = offered.first().first().value<UndoSnapshot>();
        QVERIFY(f.store->deleteTask(t.id).ok());
        QVERIFY(f.store->restoreSnapshot(snapshot).ok());
        QVERIFY(f.store->subtasks().isEmpty());
        // Checked in the record store as well, since a row without its task could remain there
        // while the list in memory is empty.
        QVERIFY(f.records->getSubtasks().value().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "test_undo.moc"
