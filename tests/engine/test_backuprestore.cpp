// Restoring a backup: the whole file is checked first, the import is one
// transaction, replace writes tombstones, merge keeps what is there.

#include "backup.h"
#include "backuprestore.h"
#include "storefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The default moment is fixed, so two exports of equal data are equal as text and can be compared
// directly.
QString exported(const AppStore &s,
                 const QDateTime &at = QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC)) {
    return backupText(s.projects(), s.tags(), s.tasks(), s.subtasks(), s.attachments(), at);
}

// Gives "table:id" entries in sorted order, so expectations don't depend on the order in which
// deletions were recorded.
QStringList tombstones(StoreFixture &f) {
    QStringList out;
    for (const DeletedRecord &d : f.records->getDeletedRecords().value())
        out << d.table_name + QLatin1Char(':') + d.record_id;
    out.sort();
    return out;
}

// A small document in the exported form, with one member of one record changed.
QByteArray document(const std::function<void(QJsonObject &)> &change = {}) {
    // One record in each of the five lists, linked by id: t1 belongs to p1, and s1 and a1 belong
    // to t1. The counts of added and skipped records in the tests below rest on this.
    QJsonObject doc{
        {"exportedAt", "2025-03-05T09:00:00.000Z"},
        {"app", "Vantrel"},
        {"version", "0.1.0"},
        {"projects", QJsonArray{QJsonObject{{"id", "p1"},
                                            {"name", "Casa"},
                                            {"color", "#10b981"},
                                            {"icon", "Folder"},
                                            {"parent_id", QJsonValue::Null},
                                            {"created_at", "2025-03-01 08:00:00"}}}},
        {"tags", QJsonArray{QJsonObject{{"id", "g1"}, {"name", "urgente"}, {"color", QJsonValue::Null}}}},
        {"tasks", QJsonArray{QJsonObject{{"id", "t1"},
                                         {"title", "Spesa #urgente"},
                                         {"description", QJsonValue::Null},
                                         {"due_date", "2025-03-06"},
                                         {"due_time", "18:30"},
                                         {"priority", 2},
                                         {"status", 0},
                                         {"project_id", "p1"},
                                         {"pomodoro_count", 0},
                                         {"recurrence", "weekly"},
                                         {"recurrence_interval", 1},
                                         {"recurrence_end_date", QJsonValue::Null},
                                         {"reminder_1", 0},
                                         {"reminder_2", QJsonValue::Null}}}},
        {"subtasks",
         QJsonArray{QJsonObject{{"id", "s1"}, {"task_id", "t1"}, {"title", "Latte"}, {"status", 1}}}},
        {"attachments", QJsonArray{QJsonObject{{"id", "a1"},
                                               {"task_id", "t1"},
                                               {"name", "lista.txt"},
                                               {"type", "text/plain"},
                                               {"size", 3},
                                               {"content", "data:text/plain;base64,YWJj"}}}},
    };
    // An empty std::function tests false, so document() without an argument gives the unchanged,
    // valid file.
    if (change) change(doc);
    return QJsonDocument(doc).toJson();
}

// Sets `member` of the first record of `list`.
std::function<void(QJsonObject &)> setMember(const char *list, const char *member, const QJsonValue &value) {
    // Captures by value, because the function runs later, inside document(), when the parameters
    // of setMember are gone. The list must have a first record.
    return [=](QJsonObject &doc) {
        // Qt's JSON values are copies: the changed record has to go back into the array, and the
        // array back into the document, or the change is lost.
        QJsonArray records = doc.value(QLatin1String(list)).toArray();
        QJsonObject first = records.at(0).toObject();
        first.insert(QLatin1String(member), value);
        records.replace(0, first);
        doc.insert(QLatin1String(list), records);
    };
}

}  // namespace

// Restoring takes two steps: readBackupFor checks the bytes against the store for a given mode,
// and restoreBackup writes the checked contents in that same mode. Each test builds its own
// StoreFixture, so no records carry over from one test to the next.
class TestBackupRestore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A bad file is refused with what is wrong and where, and nothing changes.
    void badFilesChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax error") << QByteArray("{\n  \"app\": \"Vantrel\",\n  \"version\" \"0.1.0\"\n}")
                                      << "Not valid JSON at line 3, column 14: missing name separator";
        // Blanks and a line break alone count as empty, and are not reported as a syntax error.
        QTest::newRow("empty file") << QByteArray("  \n") << "The file is empty.";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "a JSON object was expected";
        QTest::newRow("another app") << document([](QJsonObject &d) { d.insert("app", "Other"); })
                                     << "not a Vantrel backup: \"app\" is \"Other\"";
        QTest::newRow("newer version") << document([](QJsonObject &d) { d.insert("version", "2.0.0"); })
                                       << "version \"2.0.0\" cannot be read";
        QTest::newRow("missing list") << document([](QJsonObject &d) { d.remove("tags"); })
                                      << "\"tags\" must be a list of records, found nothing";
        // The record is no object and has no id to quote, so the message names it by list and
        // index only.
        QTest::newRow("record not an object")
            << document([](QJsonObject &d) { d.insert("tags", QJsonArray{3}); })
            << "tags[0] must be a record, found 3";
        QTest::newRow("priority as text") << document(setMember("tasks", "priority", "high"))
                                          << "tasks[0] (id \"t1\"): \"priority\" must be a whole number from "
                                             "0 to 3 or null, found \"high\"";
        // 0.5 lies between 0 and 1, so it is refused for its fraction and not for its range.
        QTest::newRow("fractional status")
            << document(setMember("subtasks", "status", 0.5))
            << "subtasks[0] (id \"s1\"): \"status\" must be a whole number from 0 to 1";
        // The text has the right shape, but February has no 30th: the calendar is checked too.
        QTest::newRow("bad date") << document(setMember("tasks", "due_date", "2025-02-30"))
                                  << "\"due_date\" must be a date YYYY-MM-DD or null, found \"2025-02-30\"";
        QTest::newRow("bad time") << document(setMember("tasks", "due_time", "25:00"))
                                  << "\"due_time\" must be a time";
        QTest::newRow("unknown recurrence")
            << document(setMember("tasks", "recurrence", "yearly")) << "\"recurrence\" must be one of";
        // An empty id counts as missing, and the message falls back to the index alone.
        QTest::newRow("no id") << document(setMember("projects", "id", ""))
                               << "projects[0]: \"id\" must be a text";
        QTest::newRow("name of wrong type")
            << document(setMember("tags", "name", QJsonArray{}))
            << "tags[0] (id \"g1\"): \"name\" must be a text that is not empty, found a list";
        // "nowhere" is neither in the file nor in the store, so the reference fails in merge mode
        // as well as in replace mode.
        QTest::newRow("task of an unknown project")
            << document(setMember("tasks", "project_id", "nowhere"))
            << "tasks[0] (id \"t1\"): \"project_id\" names a project that is neither";
        QTest::newRow("subtask of an unknown task") << document(setMember("subtasks", "task_id", "t9"))
                                                    << "subtasks[0] (id \"s1\"): \"task_id\" names a task";
        // The copy of g1 lands at index 1, and the error points at this second record, not at the
        // first.
        QTest::newRow("duplicate id") << document([](QJsonObject &d) {
            QJsonArray tags = d.value("tags").toArray();
            tags.append(tags.at(0));
            d.insert("tags", tags);
        }) << "tags[1]: the id \"g1\" appears twice";
    }
    void badFilesChangeNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        StoreFixture f;
        f.addTask(QStringLiteral("Mine"));
        const QString before = exported(*f.store);
        // Both modes must refuse the same bytes. Only the reading step runs here, so one store can
        // serve both passes and must still export the same text afterwards.
        for (const ImportMode mode : {ImportMode::Merge, ImportMode::Replace}) {
            const auto read = readBackupFor(*f.store, bytes, mode);
            QVERIFY(!read.ok());
            // Matches part of the message, so a row may give just the piece that matters to it.
            QVERIFY2(read.error().contains(message), qPrintable(read.error()));
        }
        QCOMPARE(exported(*f.store), before);
    }

    // Export, reset to the sample data, import with replace, export again:
    // the same document but for the moment of export.
    void roundTrip() {
        StoreFixture f;
        // The reset is handed the database path, not the store, so the store has to load
        // everything again before its lists can be used.
        resetLocalData(f.db->path(), f.pages, f.clock.now());
        QVERIFY(f.store->loadAllData().ok());
        // Accents, an emoji and double quotes must survive JSON escaping and the UTF-8 conversion
        // in both directions.
        const Task extra = f.addTask(QStringLiteral("Caffè ☕ con \"Anna\""), QStringLiteral("2025-03-07"));
        QVERIFY(f.store->addSubtask(extra.id, QStringLiteral("Zucchero")).ok());
        QVERIFY(f.store
                    ->addAttachment(extra.id, QStringLiteral("a.png"), QStringLiteral("image/png"), 4,
                                    QStringLiteral("data:image/png;base64,AAAA"))
                    .ok());
        QVERIFY(f.store->loadAllData().ok());  // every record as read back, with created_at
        const QString first = exported(*f.store);

        // The second reset takes away the extra task with its subtask and attachment, so they can
        // only come back from the file.
        resetLocalData(f.db->path(), f.pages, f.clock.now());
        QVERIFY(f.store->loadAllData().ok());
        const auto contents = readBackupFor(*f.store, first.toUtf8(), ImportMode::Replace);
        // error() is asked for only when reading failed; a good result has no error to give.
        QVERIFY2(contents.ok(), contents.ok() ? "" : qPrintable(contents.error()));
        const auto summary = restoreBackup(*f.store, contents.value(), ImportMode::Replace);
        QVERIFY(summary.ok());
        // Both exports use the default moment, so even "exportedAt" agrees and the whole text can
        // be compared.
        QCOMPARE(exported(*f.store), first);
        QVERIFY(tombstones(f).isEmpty());  // the reset's records were all brought back
    }

    // Replace: local records the file lacks are removed, each with its
    // tombstone; a tombstone of a record the file brings back goes.
    void replaceWritesTombstones() {
        StoreFixture f;
        const Task gone = f.addTask(QStringLiteral("Local only"));
        QVERIFY(f.store->addSubtask(gone.id, QStringLiteral("Local sub")).ok());
        // The subtask's id is made by the store, so it is read back here for the expected
        // tombstone.
        const QString localSub = f.store->subtasks().first().id;
        // Plants a tombstone for t1, an id the file contains. It must be missing from the list
        // checked below, or the restored task would still be marked as deleted.
        QVERIFY(f.records->trackDeletion(QStringLiteral("tasks"), QStringLiteral("t1")).ok());

        const auto contents = readBackupFor(*f.store, document(), ImportMode::Replace);
        QVERIFY(contents.ok());
        const auto summary = restoreBackup(*f.store, contents.value(), ImportMode::Replace);
        QVERIFY(summary.ok());
        // Five added: p1, g1, t1, s1 and a1. Two removed: the local task and its subtask, which
        // counts on its own.
        QCOMPARE(summary.value().added, 5);
        QCOMPARE(summary.value().removed, 2);
        // Written in sorted order to match the helper: "subtasks:" comes before "tasks:".
        QCOMPARE(tombstones(f),
                 (QStringList{QStringLiteral("subtasks:") + localSub, QStringLiteral("tasks:") + gone.id}));
        QCOMPARE(f.store->tasks().size(), 1);
        const Task &t = f.store->tasks().first();
        QCOMPARE(t.title, QStringLiteral("Spesa #urgente"));
        // A reminder of 0 is a value and must not come back as null.
        QCOMPARE(t.reminder_1, OptInt(0));
        QCOMPARE(t.recurrence, QStringLiteral("weekly"));
        // The creation time comes from the file, not from the moment of the import.
        QCOMPARE(f.store->projects().first().created_at, OptText(QStringLiteral("2025-03-01 08:00:00")));
        QCOMPARE(f.store->recordStore().getAttachments().value().first().content,
                 OptText(QStringLiteral("data:text/plain;base64,YWJj")));
    }

    // Merge: records whose ids are present stay as they are; the others are
    // added, and may refer to local records.
    void mergeKeepsWhatIsThere() {
        StoreFixture f;
        QVERIFY(f.store->addProject(QStringLiteral("Mine"), std::nullopt, QStringLiteral("Folder")).ok());
        Project mine = f.store->projects().first();
        // Changes a copy only; the save below writes it under the new id, and the reload brings it
        // into the store's lists.
        mine.id = QStringLiteral("p1");  // the file's project id, with a local name
        QVERIFY(f.records->saveProject(mine).ok());
        QVERIFY(f.store->loadAllData().ok());
        const Task local = f.addTask(QStringLiteral("Local"));

        // Points s1 at a task that exists only in the store. Merge keeps that task, so the
        // reference holds; replace would remove it.
        const QByteArray bytes = document(setMember("subtasks", "task_id", local.id));
        QVERIFY(!readBackupFor(*f.store, bytes, ImportMode::Replace).ok());  // the file alone lacks that task
        const auto contents = readBackupFor(*f.store, bytes, ImportMode::Merge);
        QVERIFY2(contents.ok(), contents.ok() ? "" : qPrintable(contents.error()));
        const auto summary = restoreBackup(*f.store, contents.value(), ImportMode::Merge);
        QVERIFY(summary.ok());
        // p1 is already there and is skipped; g1, t1, s1 and a1 are added.
        QCOMPARE(summary.value().added, 4);
        QCOMPARE(summary.value().skipped, 1);
        // The file calls p1 "Casa"; the local name has to win.
        QCOMPARE(f.store->findProject(QStringLiteral("p1"))->name, QStringLiteral("Mine"));
        // The local task and t1 from the file.
        QCOMPARE(f.store->tasks().size(), 2);
        QCOMPARE(f.store->subtasks().first().task_id, local.id);
        // Merge removes nothing, so it leaves no tombstones.
        QVERIFY(tombstones(f).isEmpty());
    }

    // A write that fails part-way leaves everything as it was.
    void failedWriteRollsBack() {
        StoreFixture f;
        f.addTask(QStringLiteral("Mine"));
        // Loads first, so that this snapshot and the one after the failure both show records as
        // read from the database.
        QVERIFY(f.store->loadAllData().ok());
        const QString before = exported(*f.store);
        // The trigger aborts any insert into attachments. The file passes its check and has one
        // attachment, so the failure comes while writing, not while reading.
        QVERIFY(f.db->exec(QStringLiteral("CREATE TRIGGER no_attachments BEFORE INSERT ON attachments "
                                          "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"))
                    .ok());
        const auto contents = readBackupFor(*f.store, document(), ImportMode::Replace);
        QVERIFY(contents.ok());
        const auto summary = restoreBackup(*f.store, contents.value(), ImportMode::Replace);
        QVERIFY(!summary.ok());
        // The database's own message must reach the caller.
        QVERIFY(summary.error().contains(QStringLiteral("disk says no")));
        // Without this reload the comparison could pass on lists still held in memory; it has to
        // show what the database contains after the rollback.
        QVERIFY(f.store->loadAllData().ok());
        QCOMPARE(exported(*f.store), before);
        // Replace would have removed "Mine" and recorded its deletion. The tombstone must be
        // undone along with the rest, or a task that still exists would be listed as deleted.
        QVERIFY(tombstones(f).isEmpty());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The include that follows
// supplies the moc code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBackupRestore)
#include "test_backuprestore.moc"
