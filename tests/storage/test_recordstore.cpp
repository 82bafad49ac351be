// RecordStore on the real SQLite file and on page storage.

#include "pagerecordstore.h"
#include "sqliterecordstore.h"
#include "storagetest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <initializer_list>
#include <memory>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Builds a record whose title is derived from its id and whose other members keep their defaults
// unless passed in. With no project given, project_id is nullopt, so the foreign key check has
// nothing to look up and the task can be saved on its own.
Task task(const QString &id, qint64 priority = 0, const OptText &project = std::nullopt) {
    Task t;
    t.id = id;
    t.title = QStringLiteral("Task ") + id;
    t.priority = priority;
    t.project_id = project;
    return t;
}

// The values are matched to members by position, so reordering the members of Project would shift
// them without a name to give it away. A parent makes it a sub-project; leaving it out makes a
// top-level one.
Project project(const QString &id, const OptText &parent = std::nullopt) {
    return Project{
        id, QStringLiteral("Project ") + id, QStringLiteral("#3b82f6"), QStringLiteral("Folder"), parent, {}};
}

// The task id is taken as given and not checked here. Tests use this to point a subtask at a task
// that doesn't exist.
Subtask subtask(const QString &id, const QString &taskId) {
    return Subtask{id, taskId, QStringLiteral("Step ") + id, 0, {}};
}

// The content is filled in, which attachmentsWithoutContent needs to show that it gets dropped.
// The size can be passed as 0 or nullopt to test how missing sizes are handled.
Attachment attachment(const QString &id, const QString &taskId, OptInt size = 3) {
    return Attachment{id,
                      taskId,
                      QStringLiteral("a.txt"),
                      QStringLiteral("text/plain"),
                      size,
                      QStringLiteral("data:text/plain;base64,YWJj"),
                      {}};
}

// Works on any list whose elements have an id, and keeps the list's order. Comparing its result
// therefore checks the order of the records as well as which ones are there.
QStringList ids(const auto &records) {
    QStringList out;
    for (const auto &r : records) out << r.id;
    return out;
}

// Writes each deletion record as "table:id", for example "tasks:t", in the order the store returns
// them. Taking the base class lets the same check run on either store. The list goes into a local
// first, so that the loop doesn't depend on the lifetime of the temporary Result. The read itself
// has to succeed, since value() is called without a check.
QStringList tombstones(RecordStore &store) {
    QStringList out;
    const QList<DeletedRecord> records = store.getDeletedRecords().value();
    for (const DeletedRecord &d : records) out << d.table_name + QLatin1Char(':') + d.record_id;
    return out;
}

// Turns a failed Result into a test failure that shows the store's own error text. QFAIL ends in a
// bare return, so the function must stay void, and that return leaves this helper, not the test
// that called it.
template <typename T>
void verifyOk(const Result<T> &r) {
    if (!r) QFAIL(qPrintable(r.error()));
}

}  // namespace

// Checks both implementations of RecordStore against fresh storage. Qt Test runs the private slots
// in the order they are declared, and a slot ending in _data supplies the rows for the slot of the
// same name, so the two names must change together. Each test makes its own Folder and takes the
// database file or page storage from it, so no records pass from one test or data row to the next.
// Expected results are often read through raw SQL or raw JSON, so that a mistake made alike in a
// store's writing and reading would still show.
class TestRecordStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writeConversions_data();
    void writeConversions();
    void attachmentSizeZeroIsNull();
    void attachmentsWithoutContent();
    void saveOverwritesRowAndKeepsDependants();
    void taskOrder();
    void fullReadsInSqliteOrder_data();
    void fullReadsInSqliteOrder();
    void sharedTextsReadBack();
    void deleteProjectWithSubProjects();
    void deleteTaskWithDependants();
    void fromSyncWritesNoTombstone_data();
    void fromSyncWritesNoTombstone();
    void foreignKeyRefusals();
    void fullDiskIsReportedAndNothingSaved();
    void subtaskFilterAndTombstoneNumbering();
    void readsInPagesByIdOnBothStores();

    // The slots starting with "pages" work on page storage. deletesLandWhole, at the end, is back
    // on SQLite, because it makes a delete fail by means of a trigger.
    void pagesKeepOrderAndWholeRecords();
    void pagesDeleteProject();
    void pagesDeleteTaskAndTombstones();
    void pagesRefuseNonArrayKey();
    void pagesSharedBetweenProcesses();
    void pagesParallelAddsKeepEveryTask();
    void deletesLandWhole_data();
    void deletesLandWhole();
};

// ---- SQLite branch ----

void TestRecordStore::writeConversions_data() {
    // The column types and names must match the QFETCH lines in writeConversions. One column holds
    // what is saved, the other what must come back.
    QTest::addColumn<Task>("written");
    QTest::addColumn<Task>("expected");

    Task base = task(QStringLiteral("t"));
    // The save fills in a creation time that no row can predict, so the test clears it in the
    // record it reads. The expected records must lack it as well.
    base.created_at.reset();

    // These members hold a null QString, which is not the same as nullopt: the optional has a
    // value, and that value is an empty text. The row shows that the SQLite store doesn't keep
    // this difference and reads such texts back as absent.
    Task blank = base;
    blank.description = QString();
    blank.due_date = QString();
    blank.due_time = QString();
    blank.project_id = QString();
    blank.recurrence_end_date = QString();
    blank.recurrence = QString();
    blank.recurrence_interval = 0;
    Task blankRead = base;  // every empty text as null, recurrence "none", interval 1
    QTest::newRow("empty texts and interval 0") << blank << blankRead;

    // Here 0 is a real value and must not be taken for "not set", unlike the recurrence interval
    // in the row above, where 0 comes back as 1.
    Task reminders = base;
    reminders.reminder_1 = 0;
    reminders.reminder_2 = std::nullopt;
    QTest::newRow("reminder 0 stays 0, absent stays null") << reminders << reminders;

    // Values that need no conversion must come back untouched: an interval of 3 stays 3 and
    // "custom" stays "custom". The description has single quotes, which would end an SQL literal
    // if the text were pasted into the statement, and an umlaut to check the text encoding.
    Task full = base;
    full.description = QStringLiteral("Notes with 'quotes' and ümlauts");
    full.due_date = QStringLiteral("2025-03-05");
    full.due_time = QStringLiteral("09:30");
    full.priority = 3;
    full.status = 1;
    full.pomodoro_count = 4;
    full.recurrence = QStringLiteral("custom");
    full.recurrence_interval = 3;
    full.recurrence_end_date = QStringLiteral("2025-12-31");
    full.reminder_1 = 1440;
    full.reminder_2 = 5;
    QTest::newRow("every field set") << full << full;
}

void TestRecordStore::writeConversions() {
    QFETCH(Task, written);
    QFETCH(Task, expected);
    Folder f;
    // A new database for each data row, which is why exactly one task is expected below although
    // every row uses the id "t".
    SqliteRecordStore store(f.emptyDatabase());
    verifyOk(store.saveTask(written));
    const QList<Task> read = store.getTasks().value();
    QCOMPARE(read.size(), 1);
    Task got = read.first();
    // The task was written without a creation time, so a value here must have come from saving it.
    // It is checked for presence and then cleared, because it depends on when the test runs.
    QVERIFY(got.created_at.has_value());
    got.created_at.reset();
    QCOMPARE(got, expected);
}

// Looks at the columns themselves and not at getAttachments, since only the stored row can prove
// that NULL was written and not 0 or ''.
void TestRecordStore::attachmentSizeZeroIsNull() {
    Folder f;
    auto db = f.emptyDatabase();
    SqliteRecordStore store(db);
    verifyOk(store.saveTask(task(QStringLiteral("t"))));
    verifyOk(store.saveAttachment(attachment(QStringLiteral("empty"), QStringLiteral("t"), 0)));
    Attachment a = attachment(QStringLiteral("untyped"), QStringLiteral("t"));
    // An empty text held in the optional, not nullopt. It must still end up as NULL in the type
    // column.
    a.type = QString();
    verifyOk(store.saveAttachment(a));
    // coalesce turns NULL into the word 'null' so that it can be seen in the joined text. "empty"
    // was saved with size 0 and a type, giving "null/text/plain"; "untyped" kept the default size
    // 3 and has no type, giving "3/null".
    QCOMPARE(
        column(*db, QStringLiteral(
                        "SELECT coalesce(size, 'null') || '/' || coalesce(type, 'null') FROM attachments "
                        "ORDER BY id")),
        QStringList({QStringLiteral("null/text/plain"), QStringLiteral("3/null")}));
}

// What the interface loads: every field but the content, in the same order,
// on both stores.
void TestRecordStore::attachmentsWithoutContent() {
    Folder f;
    SqliteRecordStore sqlite(f.emptyDatabase());
    PageRecordStore pages(f.pages);
    // The element type is written out because the two pointers have different types, from which
    // the loop could not deduce a common one.
    for (RecordStore *store : std::initializer_list<RecordStore *>{&sqlite, &pages}) {
        verifyOk(store->saveTask(task(QStringLiteral("t"))));
        verifyOk(store->saveAttachment(attachment(QStringLiteral("b"), QStringLiteral("t"), 3)));
        // Leaves size and type absent, so the comparison also covers optional fields without a
        // value. Its id sorts before the one already saved.
        Attachment noType = attachment(QStringLiteral("a"), QStringLiteral("t"), std::nullopt);
        noType.type.reset();
        verifyOk(store->saveAttachment(noType));
        QList<Attachment> expected = store->getAttachments().value();
        QCOMPARE(expected.size(), 2);
        // Without this check the test could pass on records that had no content in the first
        // place, and would prove nothing about leaving it out.
        QVERIFY(expected.first().content.has_value());
        // Clearing the content of the full read gives the expected list. Comparing whole records
        // then catches any other field the shorter read drops, and any difference in order.
        for (Attachment &a : expected) a.content.reset();
        QCOMPARE(store->getAttachmentsWithoutContent().value(), expected);
    }
}

// Saving an existing id must update the row in place. foreignKeyRefusals shows that deleting a
// task row takes its subtasks and attachments along, so a save that removed the row and inserted
// it again would lose them.
void TestRecordStore::saveOverwritesRowAndKeepsDependants() {
    Folder f;
    auto db = f.emptyDatabase();
    SqliteRecordStore store(db);
    verifyOk(store.saveProject(project(QStringLiteral("p"))));
    verifyOk(store.saveTask(task(QStringLiteral("t"), 1, QStringLiteral("p"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s"), QStringLiteral("t"))));
    verifyOk(store.saveAttachment(attachment(QStringLiteral("a"), QStringLiteral("t"))));
    // Moves the creation time far into the past, so that a renewed one is certain to be later. Two
    // saves in quick succession could otherwise get times too close to tell apart.
    QVERIFY(db->exec(QStringLiteral("UPDATE tasks SET created_at = '2000-01-01 00:00:00'")).ok());

    Task changed = task(QStringLiteral("t"), 2, QStringLiteral("p"));
    changed.title = QStringLiteral("Renamed");
    verifyOk(store.saveTask(changed));
    // The project is saved again while a task refers to it. The project_id check below shows that
    // the task keeps its link through that save.
    Project recoloured = project(QStringLiteral("p"));
    recoloured.color = QStringLiteral("#10b981");
    verifyOk(store.saveProject(recoloured));

    const QList<Task> tasks = store.getTasks().value();
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(tasks.first().title, QStringLiteral("Renamed"));
    QCOMPARE(tasks.first().project_id, OptText(QStringLiteral("p")));
    QVERIFY(tasks.first().created_at > QStringLiteral("2000-01-01 00:00:00"));  // renewed by the save
    QCOMPARE(ids(store.getSubtasks().value()), QStringList{QStringLiteral("s")});
    QCOMPARE(ids(store.getAttachments().value()), QStringList{QStringLiteral("a")});
    QCOMPARE(store.getProjects().value().first().color, OptText(QStringLiteral("#10b981")));
}

// Expects the highest priority first and, where priorities are equal, the newest first. The
// priorities 3, 2, 1, 1, 0 fix all but the two tasks with 1: "low-new" is a day younger than
// "low-old" and comes first. "none" is the newest of all and still comes last, so priority
// outweighs age.
void TestRecordStore::taskOrder() {
    Folder f;
    auto db = f.emptyDatabase();
    SqliteRecordStore store(db);
    const QList<std::tuple<const char *, int, const char *>> rows{{"low-old", 1, "2025-01-01 10:00:00"},
                                                                  {"high", 3, "2025-01-01 09:00:00"},
                                                                  {"none", 0, "2025-01-03 10:00:00"},
                                                                  {"low-new", 1, "2025-01-02 10:00:00"},
                                                                  {"medium", 2, "2025-01-01 08:00:00"}};
    for (const auto &[id, priority, created] : rows) {
        verifyOk(store.saveTask(task(QLatin1String(id), priority)));
        // The creation time is set by SQL after the save, because saving a task gives it a time of
        // its own.
        QVERIFY(db->exec(QStringLiteral("UPDATE tasks SET created_at = $1 WHERE id = $2"),
                         {QLatin1String(created), QLatin1String(id)})
                    .ok());
    }
    QCOMPARE(ids(store.getTasks().value()),
             QStringList({QStringLiteral("high"), QStringLiteral("medium"), QStringLiteral("low-new"),
                          QStringLiteral("low-old"), QStringLiteral("none")}));
}

// The full task, subtask and attachment reads come out exactly as SQLite's
// ORDER BY would give them: many equal keys (kept in the order they were written,
// whatever their ids), NULL and "" keys, a sort large enough for SQLite to
// spill to its temporary files, and keys of other types (texts whose UTF-8
// bytes and UTF-16 code units order differently among them).
void TestRecordStore::fullReadsInSqliteOrder_data() {
    // Holds SQL statements separated by semicolons, which run after the tables have been filled.
    // With an empty text there are none to run, and the plain data is tested as it is.
    QTest::addColumn<QString>("odd");
    QTest::newRow("integers and ASCII texts") << QString();
    // SQLite compares integers and reals by value, so 1.5 belongs between the tasks with priority
    // 1 and those with 2. Cutting it to an integer would put it among the ones.
    QTest::newRow("a real priority") << QStringLiteral("UPDATE tasks SET priority = 1.5 WHERE rowid = 40");
    // In SQLite's ordering a text ranks above every number, so in this descending sort the task
    // must come first.
    QTest::newRow("a text priority") << QStringLiteral("UPDATE tasks SET priority = 'high' WHERE rowid = 41");
    // Both tasks have priority 1 (45 % 4 and 53 % 4), so their creation times decide between them.
    // In UTF-8, char(65533) starts with byte EF and char(66000) with F0, so the second is greater.
    // In UTF-16 the second starts with the surrogate D800, which is below FFFD, and the order
    // would be reversed. SQLite's order here is the one by bytes.
    QTest::newRow("a non-ASCII creation time") << QStringLiteral(
        "UPDATE tasks SET created_at = char(65533) WHERE rowid = 45;"
        "UPDATE tasks SET created_at = char(66000) WHERE rowid = 53;"
        "UPDATE subtasks SET created_at = 'ß' WHERE rowid = 43");
    // x'00' is a BLOB, which SQLite ranks after numbers and texts, so that subtask must come last
    // in the ascending read.
    QTest::newRow("a numeric creation time") << QStringLiteral(
        "UPDATE tasks SET created_at = 20250101 WHERE rowid = 44;"
        "UPDATE subtasks SET created_at = x'00' WHERE rowid = 45");
}

void TestRecordStore::fullReadsInSqliteOrder() {
    QFETCH(QString, odd);
    Folder f;
    auto db = f.emptyDatabase();
    // Task i gets the id (i * 7919) % 10007, so i = 1 gives t07919 and i = 2 gives t05831. 10007
    // is prime, so the 4000 ids are distinct, yet don't follow the order of writing. With five
    // possible priorities, NULL included, and seven creation times, most tasks share their keys
    // with many others, and a tie broken by id would show. Subtasks and attachments are derived
    // from the task rows, so tasks must be filled first. The cache of 10 pages is set last and
    // leaves the sorts little memory.
    const QStringList fill{
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
            "INSERT INTO tasks (id, title, priority, created_at) SELECT printf('t%05d', (i * 7919) "
            "% 10007), 'Task', CASE WHEN i % 7 = 0 THEN NULL ELSE i % 4 END, CASE WHEN i % 11 = 0 "
            "THEN NULL WHEN i % 13 = 0 THEN '' ELSE printf('2025-01-0%d 10:00:00', i % 5) END "
            "FROM n"),
        QStringLiteral(
            "INSERT INTO subtasks (id, task_id, title, created_at) SELECT 's' || substr(id, 2), id, "
            "'Step', CASE WHEN rowid % 9 = 0 THEN NULL ELSE printf('2025-02-0%d', rowid % 3) END "
            "FROM tasks"),
        QStringLiteral("INSERT INTO attachments (id, task_id, name, content, created_at) SELECT 'a' || "
                       "substr(id, 2), id, 'a.txt', 'data:,', CASE WHEN rowid % 5 = 0 THEN NULL ELSE "
                       "printf('2025-03-0%d', rowid % 2) END FROM tasks WHERE rowid % 3 = 0"),
        QStringLiteral("PRAGMA cache_size = 10")};
    for (const QString &sql : fill) QVERIFY2(db->exec(sql).ok(), qPrintable(sql));
    // Runs after the fill, because the statements change rows by their rowid and would find
    // nothing in empty tables. They are split because each one is passed to exec by itself.
    for (const QString &sql : odd.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        QVERIFY2(db->exec(sql).ok(), qPrintable(sql));

    // Gives the reference order: runs the query directly on the same connection and collects the
    // first column of each row, bypassing the store.
    const auto sqliteOrder = [&](const char *sql) {
        QStringList out;
        verifyOk(db->forEach(QLatin1String(sql), {}, [&](const Row &r) { out << r.text(0); }));
        return out;
    };
    SqliteRecordStore store(db);
    const QStringList tasks = ids(store.getTasks().value());
    // Makes sure the comparison below is about full lists. Two empty lists would be equal as well.
    QCOMPARE(tasks.size(), 4000);
    // The reference query names no id, so tasks with equal keys must match the order in which
    // SQLite itself returns them.
    QCOMPARE(tasks, sqliteOrder("SELECT id FROM tasks ORDER BY priority DESC, created_at DESC"));
    QCOMPARE(ids(store.getSubtasks().value()),
             sqliteOrder("SELECT id FROM subtasks ORDER BY created_at ASC"));
    // The attachments through their index on the creation time, against a sort.
    const QStringList sorted = sqliteOrder("SELECT id FROM attachments NOT INDEXED ORDER BY created_at ASC");
    // Both attachment reads are held against the same sorted list. NOT INDEXED keeps the reference
    // query from using the index, so the two orders are reached in different ways.
    QCOMPARE(ids(store.getAttachmentsWithoutContent().value()), sorted);
    QCOMPARE(ids(store.getAttachments().value()), sorted);
}

// Texts read through a cache come back exactly as stored, whether they
// repeat the previous row, an earlier one, or come after the cache is full;
// NULL stays apart from "".
void TestRecordStore::sharedTextsReadBack() {
    Folder f;
    auto db = f.emptyDatabase();
    QVERIFY(db->exec(QStringLiteral("CREATE TABLE texts (n INTEGER PRIMARY KEY, v TEXT)")).ok());
    // Six different texts, counting the empty one, mixed with two NULLs. "2025-01-01" follows
    // itself directly, returns after a NULL, and returns once more after several other texts, so
    // each way of meeting a known text occurs.
    const QList<OptText> stored{QStringLiteral("2025-01-01"),
                                QStringLiteral("2025-01-01"),
                                std::nullopt,
                                QStringLiteral("2025-01-01"),
                                QString(),
                                QStringLiteral("ümlaut"),
                                QStringLiteral("2025-01-02"),
                                QStringLiteral("2025-01-03"),
                                QStringLiteral("2025-01-03"),
                                QStringLiteral("2025-01-01"),
                                std::nullopt,
                                QStringLiteral("2025-01-04")};
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const OptText &v = stored.at(i);
        // An entry holding a null QString is bound as a non-null empty text, so that the row gets
        // '' and not NULL. Only entries without a value are bound as an invalid QVariant, which
        // stands for NULL.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO texts VALUES ($1, $2)"),
                         {i, v ? QVariant(v->isNull() ? QStringLiteral("") : *v) : QVariant()})
                    .ok());
    }
    // Reads the same rows with no room at all, with fewer places than there are texts, and with
    // more than enough. The capacity may change how texts are shared, but never what is read.
    for (const std::size_t capacity : {std::size_t(0), std::size_t(2), std::size_t(100)}) {
        TextCache cache(capacity);
        QList<OptText> read;
        verifyOk(db->forEach(QStringLiteral("SELECT v FROM texts ORDER BY n"), {},
                             [&](const Row &row) { read.append(cache.optText(row, 0)); }));
        QCOMPARE(read.size(), stored.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            // Presence is compared by itself because Qt treats a null QString and "" as equal. The
            // text comparison below could not tell an absent value from an empty one.
            QCOMPARE(read.at(i).has_value(), stored.at(i).has_value());
            if (read.at(i)) QCOMPARE(*read.at(i), stored.at(i)->isNull() ? QString() : *stored.at(i));
        }
    }
}

// Deleting a project reaches one level down: "top" goes together with "child1" and "child2", while
// "grandchild" under "child1" stays and keeps its task.
void TestRecordStore::deleteProjectWithSubProjects() {
    Folder f;
    auto db = f.emptyDatabase();
    SqliteRecordStore store(db);
    verifyOk(store.saveProject(project(QStringLiteral("top"))));
    verifyOk(store.saveProject(project(QStringLiteral("child1"), QStringLiteral("top"))));
    verifyOk(store.saveProject(project(QStringLiteral("child2"), QStringLiteral("top"))));
    verifyOk(store.saveProject(project(QStringLiteral("grandchild"), QStringLiteral("child1"))));
    verifyOk(store.saveProject(project(QStringLiteral("other"))));
    // One task in each project, so the final check shows for each of the five whether its tasks
    // were released or left alone.
    for (const char *p : {"top", "child1", "child2", "grandchild", "other"})
        verifyOk(store.saveTask(task(QStringLiteral("t-") + QLatin1String(p), 0, QLatin1String(p))));
    // Gives the projects creation dates in the order they were saved, "top" on the 1st up to
    // "other" on the 5th. Saved in quick succession they could share a time, and the expected
    // order would not be certain. The pattern makes valid dates only for single-digit rowids.
    QVERIFY(db->exec(QStringLiteral("UPDATE projects SET created_at = '2025-01-0' || (rowid) || ' 00:00:00'"))
                .ok());

    verifyOk(store.deleteProject(QStringLiteral("top")));

    // The project asked for is recorded first, then its children by age. "grandchild" was not
    // removed and must have no tombstone.
    QCOMPARE(tombstones(store),
             QStringList({QStringLiteral("projects:top"), QStringLiteral("projects:child1"),
                          QStringLiteral("projects:child2")}));
    QCOMPARE(ids(store.getProjects().value()),
             QStringList({QStringLiteral("grandchild"), QStringLiteral("other")}));
    // Tasks of removed projects are kept with a NULL project_id, which the query shows as 'inbox'.
    QCOMPARE(column(*db, QStringLiteral(
                             "SELECT id || '=' || coalesce(project_id, 'inbox') FROM tasks ORDER BY id")),
             QStringList({QStringLiteral("t-child1=inbox"), QStringLiteral("t-child2=inbox"),
                          QStringLiteral("t-grandchild=grandchild"), QStringLiteral("t-other=other"),
                          QStringLiteral("t-top=inbox")}));
}

void TestRecordStore::deleteTaskWithDependants() {
    Folder f;
    auto db = f.emptyDatabase();
    SqliteRecordStore store(db);
    verifyOk(store.saveTask(task(QStringLiteral("t"))));
    verifyOk(store.saveTask(task(QStringLiteral("keep"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s1"), QStringLiteral("t"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s2"), QStringLiteral("t"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("other"), QStringLiteral("keep"))));
    verifyOk(store.saveAttachment(attachment(QStringLiteral("a1"), QStringLiteral("t"))));
    // Makes "s2" older than "s1", although its id sorts later and it was saved later. The expected
    // order of tombstones, s2 before s1, can then only come from the creation time.
    QVERIFY(db->exec(QStringLiteral(
                         "UPDATE subtasks SET created_at = CASE id WHEN 's2' THEN '2025-01-01 00:00:00' "
                         "ELSE '2025-01-02 00:00:00' END"))
                .ok());

    verifyOk(store.deleteTask(QStringLiteral("t")));

    // The task's own tombstone comes first, then those of its subtasks, then those of its
    // attachments. Removing the dependants through the foreign key alone would leave no records of
    // them.
    QCOMPARE(tombstones(store),
             QStringList({QStringLiteral("tasks:t"), QStringLiteral("subtasks:s2"),
                          QStringLiteral("subtasks:s1"), QStringLiteral("attachments:a1")}));
    // "keep" and its subtask "other" show that the delete is limited to the one task.
    QCOMPARE(ids(store.getTasks().value()), QStringList{QStringLiteral("keep")});
    QCOMPARE(ids(store.getSubtasks().value()), QStringList{QStringLiteral("other")});
    QVERIFY(store.getAttachments().value().isEmpty());
}

void TestRecordStore::fromSyncWritesNoTombstone_data() {
    QTest::addColumn<bool>("database");
    QTest::newRow("sqlite") << true;
    QTest::newRow("page storage") << false;
}

void TestRecordStore::fromSyncWritesNoTombstone() {
    QFETCH(bool, database);
    Folder f;
    // The database pointer decides which store is made: with one it is the SQLite store, with
    // nullptr the one on page storage. From here on the test uses only the RecordStore interface,
    // so both rows must give the same results.
    const std::unique_ptr<RecordStore> owned =
        makeRecordStore(database ? f.emptyDatabase() : nullptr, f.pages);
    RecordStore &store = *owned;
    verifyOk(store.saveProject(project(QStringLiteral("p"))));
    verifyOk(store.saveProject(project(QStringLiteral("sub"), QStringLiteral("p"))));
    verifyOk(store.saveTag(Tag{QStringLiteral("g"), QStringLiteral("Tag"), {}, {}}));
    // "t" sits in the sub-project with one subtask and one attachment, while "u" has no project
    // and has one of each as well. The deletes below can so be checked for what they take along
    // and what they leave.
    verifyOk(store.saveTask(task(QStringLiteral("t"), 0, QStringLiteral("sub"))));
    verifyOk(store.saveTask(task(QStringLiteral("u"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s"), QStringLiteral("t"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s2"), QStringLiteral("u"))));
    verifyOk(store.saveAttachment(attachment(QStringLiteral("a"), QStringLiteral("t"))));
    verifyOk(store.saveAttachment(attachment(QStringLiteral("a2"), QStringLiteral("u"))));

    // Each delete answers everything it removed or changed.
    using Ids = QSet<QString>;
    // The second argument marks a delete that comes from a sync, which must leave no tombstone.
    // From this line the local variable hides the helper function project(), and the same happens
    // below with subtask and task, so further records have to be built before these lines.
    const auto project = store.deleteProject(QStringLiteral("p"), true);
    verifyOk(project);
    QCOMPARE(project.value().removedProjects, (Ids{QStringLiteral("p"), QStringLiteral("sub")}));
    // "t" belonged to "sub", not to "p" itself, and is reported because its project went along
    // with "p". "u" had no project and must not be listed.
    QCOMPARE(project.value().unprojectedTasks, Ids{QStringLiteral("t")});
    const auto tag = store.deleteTag(QStringLiteral("g"), true);
    verifyOk(tag);
    QCOMPARE(tag.value().removedTags, Ids{QStringLiteral("g")});
    const auto subtask = store.deleteSubtask(QStringLiteral("s2"), true);
    verifyOk(subtask);
    QCOMPARE(subtask.value().removedSubtasks, Ids{QStringLiteral("s2")});
    const auto file = store.deleteAttachment(QStringLiteral("a2"), true);
    verifyOk(file);
    QCOMPARE(file.value().removedAttachments, Ids{QStringLiteral("a2")});
    // Removes "t" with what hangs on it. "s2" and "a2" belonged to "u" and are already gone
    // through their own deletes, so only "s" and "a" may be reported here.
    const auto task = store.deleteTask(QStringLiteral("t"), true);
    verifyOk(task);
    QCOMPARE(task.value().removedTasks, Ids{QStringLiteral("t")});
    QCOMPARE(task.value().removedSubtasks, Ids{QStringLiteral("s")});
    QCOMPARE(task.value().removedAttachments, Ids{QStringLiteral("a")});
    // The project delete had already released "t", so this result must not name projects or
    // released tasks again.
    QVERIFY(task.value().removedProjects.isEmpty() && task.value().unprojectedTasks.isEmpty());

    // Five deletes have run by now, on five different tables, and none may have left a record.
    QVERIFY(store.getDeletedRecords().value().isEmpty());
    // Everything else about the deletes still happens.
    QVERIFY(store.getProjects().value().isEmpty());
    QVERIFY(store.getTags().value().isEmpty());
    const QList<Task> tasks = store.getTasks().value();
    // "u" is the only record left. Its subtask and attachment were deleted singly, which must not
    // touch the task.
    QCOMPARE(ids(tasks), QStringList{QStringLiteral("u")});
    QVERIFY(store.getSubtasks().value().isEmpty());
    QVERIFY(store.getAttachments().value().isEmpty());
}

// References to a missing project or task must be refused, with SQLite's message handed on
// unchanged and nothing stored.
void TestRecordStore::foreignKeyRefusals() {
    Folder f;
    auto db = f.emptyDatabase();
    SqliteRecordStore store(db);
    // Has to be set before the call that logs the warning. Qt Test also fails the test if the
    // announced message never comes, so this line checks the logging of saveTask as well.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^SQL Error inside saveTask query: ")));
    const Status badTask = store.saveTask(task(QStringLiteral("t"), 0, QStringLiteral("no-such-project")));
    const Status badSubtask = store.saveSubtask(subtask(QStringLiteral("s"), QStringLiteral("no-such-task")));
    const Status badAttachment =
        store.saveAttachment(attachment(QStringLiteral("a"), QStringLiteral("no-such-task")));
    for (const Status *st : {&badTask, &badSubtask, &badAttachment}) {
        QVERIFY(!st->ok());
        QCOMPARE(st->error(), QStringLiteral("FOREIGN KEY constraint failed"));
    }
    QVERIFY(store.getTasks().value().isEmpty());
    QVERIFY(store.getSubtasks().value().isEmpty());
    QVERIFY(store.getAttachments().value().isEmpty());

    // A second connection enforces them too, and deleting a task row cascades.
    auto second = Database::open(f.dbPath()).value();
    // SQLite switches foreign keys on for each connection separately, so a second connection to
    // the same file has to be tested by itself.
    SqliteRecordStore other(second);
    verifyOk(other.saveTask(task(QStringLiteral("t"))));
    verifyOk(other.saveSubtask(subtask(QStringLiteral("s"), QStringLiteral("t"))));
    verifyOk(other.saveAttachment(attachment(QStringLiteral("a"), QStringLiteral("t"))));
    // Deletes by plain SQL and not through deleteTask, so the subtask and attachment can only
    // vanish through the cascade in the schema. The first store then looks for them over its own
    // connection.
    QVERIFY(second->exec(QStringLiteral("DELETE FROM tasks WHERE id = 't'")).ok());
    QVERIFY(store.getSubtasks().value().isEmpty());
    QVERIFY(store.getAttachments().value().isEmpty());
}

void TestRecordStore::fullDiskIsReportedAndNothingSaved() {
    Folder f;
    auto db = f.emptyDatabase();
    SqliteRecordStore store(db);
    // Saved before the file is capped, since the attachment needs an existing task. Otherwise the
    // foreign key would refuse it and the full disk would not be reached.
    verifyOk(store.saveTask(task(QStringLiteral("t"))));
    // Cap the file at its current size: the next large write finds the disk full.
    QVERIFY(db->exec(QStringLiteral("PRAGMA max_page_count = ") +
                     column(*db, QStringLiteral("PRAGMA page_count")).first())
                .ok());
    // 300000 bytes make 400000 characters in base64, four for every three bytes, so size and
    // content agree. A text this long needs many new pages, more than could be free inside the
    // capped file.
    Attachment big = attachment(QStringLiteral("big"), QStringLiteral("t"), 300000);
    big.content = QStringLiteral("data:application/octet-stream;base64,") + QString(400000, QLatin1Char('A'));
    const Status st = store.saveAttachment(big);
    QVERIFY(!st.ok());
    QCOMPARE(st.error(), QStringLiteral("database or disk is full"));
    // The failed insert must leave no partly written row. This also shows that the database can
    // still be read after the error.
    QVERIFY(store.getAttachments().value().isEmpty());
}

void TestRecordStore::subtaskFilterAndTombstoneNumbering() {
    Folder f;
    SqliteRecordStore store(f.emptyDatabase());
    verifyOk(store.saveTask(task(QStringLiteral("t1"))));
    verifyOk(store.saveTask(task(QStringLiteral("t2"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("a"), QStringLiteral("t1"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("b"), QStringLiteral("t2"))));
    QCOMPARE(ids(store.getSubtasks(QStringLiteral("t2")).value()), QStringList{QStringLiteral("b")});
    // A null task id means no filter, so the subtasks of both tasks are returned.
    QCOMPARE(store.getSubtasks(QString()).value().size(), 2);

    // The record "x" never existed. trackDeletion notes the table and id without needing a
    // matching row.
    verifyOk(store.trackDeletion(QStringLiteral("tags"), QStringLiteral("x")));
    verifyOk(store.trackDeletion(QStringLiteral("tags"), QStringLiteral("y")));
    // The highest number given so far, remembered before the table is emptied.
    const qint64 last = *store.getDeletedRecords().value().last().id;
    verifyOk(store.clearDeletedRecords());
    QVERIFY(store.getDeletedRecords().value().isEmpty());
    verifyOk(store.trackDeletion(QStringLiteral("tags"), QStringLiteral("z")));
    const DeletedRecord next = store.getDeletedRecords().value().first();
    // Numbers must not be used again after clearing. If x and y had 1 and 2, z has to get more
    // than 2, where a count restarting with the empty table would give it 1.
    QVERIFY(*next.id > last);
    QVERIFY(next.deleted_at.has_value());
}

// ---- Page-storage branch ----

// A long list read a page at a time: every record once, in the order of
// the ids whatever the list's own order, also with a record added behind
// the reader; the page after the last is empty.
void TestRecordStore::readsInPagesByIdOnBothStores() {
    Folder f;
    SqliteRecordStore sqlite(f.emptyDatabase());
    PageRecordStore pages(f.pages);
    for (RecordStore *store : std::initializer_list<RecordStore *>{&sqlite, &pages}) {
        // Saved in neither ascending nor descending order, so a page that followed the order of
        // writing would not give a to e.
        for (const char *id : {"d", "b", "e", "a", "c"})
            verifyOk(store->saveTask(task(QLatin1String(id), 1)));
        verifyOk(store->saveSubtask(subtask(QStringLiteral("s"), QStringLiteral("c"))));

        QStringList read;
        // The cursor is the id of the last record read. Being empty at the start, it means from
        // the beginning.
        QString after;
        // The limit of ten rounds ends the loop even if the cursor never moves on. Three are
        // needed: a and b, then c and d, then e alone, which is shorter than the page size and
        // ends the reading.
        for (int page = 0; page < 10; ++page) {
            const QList<Task> got = store->getTasksAfter(after, 2).value();
            QVERIFY(got.size() <= 2);
            read << ids(got);
            if (got.size() < 2) break;
            after = got.constLast().id;
            // "0" sorts before "a", and the cursor already stands at "b". Paging by a row count
            // would shift here and return "b" twice; paging by the last id does not.
            if (page == 0) verifyOk(store->saveTask(task(QStringLiteral("0"))));  // before the cursor
        }
        QCOMPARE(read, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                    QStringLiteral("d"), QStringLiteral("e")}));
        QVERIFY(store->getTasksAfter(QStringLiteral("e"), 2).value().isEmpty());
        // With a limit far above the number of records, one page must equal the full read, field
        // by field. The projects, of which there are none, give an empty page and no error.
        QCOMPARE(store->getSubtasksAfter({}, 500).value(), store->getSubtasks().value());
        QVERIFY(store->getProjectsAfter({}, 500).value().isEmpty());
    }
}

// Page storage returns records in the order they were first saved. "low", "high" and "mid" have
// the priorities 0, 3 and 2, so sorting as the SQLite store does would give a different list.
void TestRecordStore::pagesKeepOrderAndWholeRecords() {
    Folder f;
    PageRecordStore store(f.pages);
    verifyOk(store.saveTask(task(QStringLiteral("low"), 0)));
    verifyOk(store.saveTask(
        task(QStringLiteral("high"), 3, QStringLiteral("no-such-project"))));  // no foreign keys here
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s"), QStringLiteral("no-such-task"))));
    Task detailed = task(QStringLiteral("mid"), 2);
    // The same null QString comes back as absent from the SQLite store. Here it must be kept as a
    // text, which the look at the stored JSON below confirms.
    detailed.description = QString();  // stays empty text
    detailed.reminder_1 = 0;
    verifyOk(store.saveTask(detailed));
    QCOMPARE(ids(store.getTasks().value()),
             QStringList({QStringLiteral("low"), QStringLiteral("high"), QStringLiteral("mid")}));

    // Saving again replaces the record whole, in its place.
    Task fewer = task(QStringLiteral("low"), 1);
    fewer.title = QStringLiteral("Changed");
    verifyOk(store.saveTask(fewer));
    const QList<Task> tasks = store.getTasks().value();
    QCOMPARE(ids(tasks), QStringList({QStringLiteral("low"), QStringLiteral("high"), QStringLiteral("mid")}));
    // Compares the whole record, so a field left over from the earlier version would be noticed,
    // as would a changed one that was not taken over.
    QCOMPARE(tasks.at(0), fewer);
    QCOMPARE(tasks.at(2).reminder_1, OptInt(0));
    // Unlike the SQLite store, this one adds no creation time to a task saved without one.
    QVERIFY(!tasks.at(0).created_at.has_value());
    // Reads the raw JSON under the key. Index 2 is "mid", the third task saved and the one with
    // the empty description.
    const QJsonObject stored =
        QJsonDocument::fromJson(f.pages.getItem(QStringLiteral("korvel_tasks"))->toUtf8())
            .array()
            .at(2)
            .toObject();
    // QJsonValue(QString()) is a JSON string, not null. A missing key would read as undefined and
    // fail here, so the empty description must really have been written.
    QCOMPARE(stored.value(QLatin1String("description")), QJsonValue(QString()));
    // A member without a value is left out of the object altogether, not written as null.
    QVERIFY(!stored.contains(QLatin1String("created_at")));
}

void TestRecordStore::pagesDeleteProject() {
    Folder f;
    PageRecordStore store(f.pages);
    verifyOk(store.saveProject(project(QStringLiteral("top"))));
    verifyOk(store.saveProject(project(QStringLiteral("sub"), QStringLiteral("top"))));
    verifyOk(store.saveProject(project(QStringLiteral("other"))));
    verifyOk(store.saveTask(task(QStringLiteral("t-top"), 0, QStringLiteral("top"))));
    verifyOk(store.saveTask(task(QStringLiteral("t-sub"), 0, QStringLiteral("sub"))));
    verifyOk(store.saveTask(task(QStringLiteral("t-other"), 0, QStringLiteral("other"))));

    verifyOk(store.deleteProject(QStringLiteral("top")));

    QCOMPARE(ids(store.getProjects().value()), QStringList{QStringLiteral("other")});
    // The project itself is recorded before its sub-project, as in the SQLite store.
    QCOMPARE(tombstones(store),
             QStringList({QStringLiteral("projects:top"), QStringLiteral("projects:sub")}));
    const QJsonArray tasks = f.pages.getArray(QStringLiteral("korvel_tasks")).value();
    // The tasks keep their places in the array, so index 0 is "t-top" and 1 is "t-sub". For both
    // the key project_id must be gone, not merely set to null or an empty text.
    QVERIFY(!tasks.at(0).toObject().contains(QLatin1String("project_id")));
    QVERIFY(!tasks.at(1).toObject().contains(QLatin1String("project_id")));
    QCOMPARE(tasks.at(2).toObject().value(QLatin1String("project_id")).toString(), QStringLiteral("other"));
}

void TestRecordStore::pagesDeleteTaskAndTombstones() {
    Folder f;
    PageRecordStore store(f.pages);
    verifyOk(store.saveTask(task(QStringLiteral("t"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s1"), QStringLiteral("t"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s2"), QStringLiteral("t"))));
    verifyOk(store.saveAttachment(attachment(QStringLiteral("a"), QStringLiteral("t"))));

    verifyOk(store.deleteTask(QStringLiteral("t")));

    // The subtasks appear in the order they were saved, as there are no creation times to go by.
    // The SQLite test expects them by age.
    QCOMPARE(tombstones(store),
             QStringList({QStringLiteral("tasks:t"), QStringLiteral("subtasks:s1"),
                          QStringLiteral("subtasks:s2"), QStringLiteral("attachments:a")}));
    const QJsonArray stored = f.pages.getArray(QStringLiteral("korvel_deleted_records")).value();
    // keys() returns the names sorted, so the expected list has to be alphabetical. A tombstone
    // holds just these two here, with no id or deletion time.
    QCOMPARE(stored.first().toObject().keys(),
             QStringList({QStringLiteral("record_id"), QStringLiteral("table_name")}));
    QVERIFY(store.getTasks().value().isEmpty());
    QVERIFY(store.getSubtasks().value().isEmpty());
    QVERIFY(store.getAttachments().value().isEmpty());
    verifyOk(store.clearDeletedRecords());
    // Clearing leaves an empty array under the key and doesn't remove the key itself.
    QCOMPARE(f.pages.getItem(QStringLiteral("korvel_deleted_records")),
             std::optional<QString>(QStringLiteral("[]")));
}

void TestRecordStore::pagesRefuseNonArrayKey() {
    Folder f;
    PageRecordStore store(f.pages);
    // Valid JSON, but an object where the store expects an array. Reading it as an empty list
    // would let the next save replace it.
    const QString broken = QStringLiteral("{\"id\":\"x\"}");
    verifyOk(f.pages.setItem(QStringLiteral("korvel_tasks"), broken));

    const Result<QList<Task>> read = store.getTasks();
    QVERIFY(!read.ok());
    // The error names the key, so that one can tell which entry can't be read.
    QVERIFY(read.error().contains(QLatin1String("korvel_tasks")));
    QVERIFY(!store.saveTask(task(QStringLiteral("t"))).ok());
    QVERIFY(!store.deleteTask(QStringLiteral("t"), true).ok());
    // Neither the refused save nor the refused delete may have changed the stored text.
    QCOMPARE(f.pages.getItem(QStringLiteral("korvel_tasks")), std::optional<QString>(broken));
    // The refusal applies to the one key. Tags are kept under another and can still be saved.
    verifyOk(store.saveTag(Tag{QStringLiteral("g"), QStringLiteral("Other keys still work"), {}, {}}));

    // A store file that is not JSON at all is refused, not overwritten.
    QFile file(f.pages.filePath());
    // Writes past the storage class, straight into its file, since setItem would always produce a
    // valid one.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not json");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a valid store file")));
    // Reading from the unreadable file gives no value and logs the warning announced above, while
    // a write must fail and leave the bytes as they are.
    QVERIFY(!f.pages.getItem(QStringLiteral("korvel_language")).has_value());
    QVERIFY(!store.saveTag(Tag{QStringLiteral("g"), QStringLiteral("x"), {}, {}}).ok());
    QCOMPARE(readBytes(f.pages.filePath()), QByteArray("not json"));
}

void TestRecordStore::pagesSharedBetweenProcesses() {
    // Two handles on one file, as two processes have: neither write loses the other's key.
    Folder f;
    PageStorage other(f.pages.filePath());
    QVERIFY(f.pages.setItem(QStringLiteral("korvel_language"), QStringLiteral("de")).ok());
    // The second handle already exists when the first one writes, so it must look at the file
    // again and not rely on what it read earlier.
    QCOMPARE(other.getItem(QStringLiteral("korvel_language")), std::optional<QString>(QStringLiteral("de")));
    QVERIFY(
        other.setItem(QStringLiteral("korvel_last_synced"), QStringLiteral("2025-03-05T10:00:00.000Z")).ok());
    // The first handle writes again after the other has added a key. If it wrote back its own
    // earlier picture of the file, korvel_last_synced would be lost, which the last check would
    // show.
    QVERIFY(f.pages.removeItem(QStringLiteral("korvel_language")).ok());
    QVERIFY(!other.getItem(QStringLiteral("korvel_language")).has_value());
    QCOMPARE(f.pages.getItem(QStringLiteral("korvel_last_synced")),
             std::optional<QString>(QStringLiteral("2025-03-05T10:00:00.000Z")));
}

void TestRecordStore::pagesParallelAddsKeepEveryTask() {
    // Twenty processes each add a task to the same page storage at once.
    Folder f;
    // QProcess can be neither copied nor moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QProcess>> adders;
    for (int i = 0; i < 20; ++i) {
        auto p = std::make_unique<QProcess>();
        // Starts from the full environment, so that the child finds its libraries as the parent
        // did, and adds the two variables that main reads.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_ADD_TO_PAGES"), f.pages.filePath());
        env.insert(QStringLiteral("VANTREL_ADD_ID"), QStringLiteral("t%1").arg(i));
        p->setProcessEnvironment(env);
        // Starts this same test program again. With VANTREL_ADD_TO_PAGES set, main adds one task
        // and exits without running any tests.
        p->start(QCoreApplication::applicationFilePath(), {});
        adders.push_back(std::move(p));
    }
    // Waiting is done in a second loop, once all twenty are started. Waiting right after each
    // start would run them one by one, and no two writes would ever meet.
    for (auto &p : adders) {
        QVERIFY(p->waitForFinished(60000));
        // main returns 0 only if the save succeeded, so this catches a child that ran but could
        // not add its task.
        QCOMPARE(p->exitCode(), 0);
    }
    PageRecordStore store(f.pages);
    QStringList stored = ids(store.getTasks().value());
    // The children finish in no fixed order, so both lists are sorted. The expected one needs it
    // too, since as text "t10" comes before "t2". If one process had overwritten another's task,
    // an id would be missing.
    stored.sort();
    QStringList expected;
    for (int i = 0; i < 20; ++i) expected << QStringLiteral("t%1").arg(i);
    expected.sort();
    QCOMPARE(stored, expected);
}

void TestRecordStore::deletesLandWhole_data() {
    // Names the table whose rows can't be deleted. "projects" makes the test call deleteProject,
    // the other two deleteTask, so the failure strikes at different points of the work.
    QTest::addColumn<QString>("failingTable");
    QTest::newRow("task row fails") << QStringLiteral("tasks");
    QTest::newRow("attachment rows fail") << QStringLiteral("attachments");
    QTest::newRow("project rows fail") << QStringLiteral("projects");
}

void TestRecordStore::deletesLandWhole() {
    // A delete whose row removal fails leaves neither tombstones nor half the rows.
    QFETCH(QString, failingTable);
    Folder f;
    auto db = f.emptyDatabase();
    SqliteRecordStore store(db);
    verifyOk(store.saveProject(project(QStringLiteral("p"))));
    verifyOk(store.saveTask(task(QStringLiteral("t"), 0, QStringLiteral("p"))));
    verifyOk(store.saveSubtask(subtask(QStringLiteral("s"), QStringLiteral("t"))));
    verifyOk(store.saveAttachment(attachment(QStringLiteral("a"), QStringLiteral("t"))));
    // The trigger aborts any delete on the chosen table while other statements still work. The
    // table name is put in as text because SQL parameters can't stand for identifiers.
    QVERIFY(db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 "
                                    "BEGIN SELECT RAISE(ABORT, 'disk says no'); END")
                         .arg(failingTable))
                .ok());

    const auto deleted = failingTable == QLatin1String("projects") ? store.deleteProject(QStringLiteral("p"))
                                                                   : store.deleteTask(QStringLiteral("t"));
    QVERIFY(!deleted.ok());
    // Tombstones that outlived the failed delete would report records as deleted that are still
    // there.
    QVERIFY(tombstones(store).isEmpty());
    QCOMPARE(ids(store.getTasks().value()), QStringList{QStringLiteral("t")});
    // Matters most for the project row: releasing the task from "p" is part of that delete and
    // must be undone along with the rest.
    QCOMPARE(store.getTasks().value().first().project_id, OptText(QStringLiteral("p")));
    QCOMPARE(ids(store.getSubtasks().value()), QStringList{QStringLiteral("s")});
    QCOMPARE(ids(store.getAttachments().value()), QStringList{QStringLiteral("a")});
}

// Takes the place of QTEST_MAIN so that the program can also act as the child process. The
// variable has to be checked before the tests start, or each child would run the whole suite and
// start twenty more.
int main(int argc, char *argv[]) {
    // A child process of pagesParallelAddsKeepEveryTask: one add, then out.
    if (qEnvironmentVariableIsSet("VANTREL_ADD_TO_PAGES")) {
        PageStorage pages(qEnvironmentVariable("VANTREL_ADD_TO_PAGES"));
        PageRecordStore store(pages);
        // The exit code is the only answer the parent gets: 0 for saved, 1 for an error.
        return store.saveTask(task(qEnvironmentVariable("VANTREL_ADD_ID"))).ok() ? 0 : 1;
    }
    // Must exist before the tests run, as applicationFilePath needs an application object to find
    // the program for the child processes.
    QCoreApplication app(argc, argv);
    TestRecordStore tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_recordstore.moc"
