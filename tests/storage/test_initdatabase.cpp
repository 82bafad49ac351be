// Start-up of local storage: schema, upgrade, seeding, fallback and reset.

#include "backup.h"
#include "pagerecordstore.h"
#include "paths.h"
#include "sampledata.h"
#include "sqliterecordstore.h"
#include "storagetest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <thread>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// These patterns are handed to ignoreMessage(), which both hides a message and fails the test if
// it never comes. Each call covers one message and has to be made before the code that logs it.
const QRegularExpression successLine(
    QStringLiteral("^Database SQLite nativo inizializzato con successo\\.$"));
// Left open at the end because the text of the error follows the colon.
const QRegularExpression failureLine(QStringLiteral("^Errore durante l'inizializzazione del DB nativo: "));
const QRegularExpression fallbackLine(
    QStringLiteral("^Utilizzo di localStorage per la persistenza \\(fallback mock\\)\\.$"));

// Every row of the five record tables and the tombstones, as text.
QStringList dump(Database &db) {
    QStringList out;
    for (const char *table : {"projects", "tags", "tasks", "subtasks", "attachments", "deleted_records"}) {
        // A table name cannot be bound as a parameter, so it is put into the SQL text. Sorting by
        // id keeps the result independent of how the rows are stored.
        const QList<QVariantMap> rows =
            db.select(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table))).value();
        for (const QVariantMap &row : rows) {
            QStringList cells;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                cells << it.key() + QLatin1Char('=') +
                             (it.value().isNull() ? QStringLiteral("null") : it.value().toString());
            out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char(','));
        }
    }
    return out;
}

// Sorting by rowid gives the order in which the rows were inserted, which is the order the
// expected lists are written in.
QStringList names(Database &db, const char *table) {
    return column(db, QStringLiteral("SELECT name FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
}

}  // namespace

// Each test works in a Folder of its own and passes the current time in, so the dates of the
// sample data are known. Start-up gives back a database handle, or null when it has fallen back to
// page storage, and most tests then look at the stored rows rather than at the return value alone.
class TestInitDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dataFolderFollowsVantrelHome();
    void firstStart();
    void upgradesEarlierDatabaseInPlace();
    void databaseWithoutProjectsIsNotNew();
    void simultaneousStartsSeedOnce();
    void emptiedDatabaseStaysEmpty_data();
    void emptiedDatabaseStaysEmpty();
    void sampleLanguages_data();
    void sampleLanguages();
    void sampleDatesFollowLocalCalendar_data();
    void sampleDatesFollowLocalCalendar();
    void failedSeedingKeepsWhatWasWritten();
    void unreadableDatabaseFallsBackUntouched_data();
    void unreadableDatabaseFallsBackUntouched();
    void pageStorageFirstStart();
    void resetDatabase();
    void resetPageStorage();
};

void TestInitDatabase::dataFolderFollowsVantrelHome() {
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/portable/data");
    // Set before either path is asked for, because the paths are worked out from this variable.
    qputenv("VANTREL_HOME", QFile::encodeName(home));
    QCOMPARE(databasePath(), home + QStringLiteral("/korvel.db"));
    QCOMPARE(pageStoragePath(), home + QStringLiteral("/pagestorage.json"));
    // The test never makes this folder, so asking for the paths must have created it with its
    // parents.
    QVERIFY(QFileInfo(home).isDir());
    // Without it: the per-user configuration folder (kept inside the test's folder here).
    qunsetenv("VANTREL_HOME");
    // Kept so that the variable can be put back; the environment is shared by the whole process
    // and so by the tests that follow.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    QCOMPARE(dataDirectory(), dir.path() + QStringLiteral("/config/com.vantrel.app"));
    QVERIFY(QFileInfo(dataDirectory()).isDir());
    // qgetenv() gives a null array for a variable that was not set. Telling null from empty lets
    // the variable be removed again instead of being left set to nothing.
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
}

// Follows a new file through two starts: the first creates the tables and the sample rows, the
// second must leave every dumped row as it was.
void TestInitDatabase::firstStart() {
    Folder f;
    QTest::ignoreMessage(QtInfoMsg, successLine);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));  // the upgrade failures are silent
    const QDateTime now = at(2025, 3, 5, 8, 15);
    auto db = initDatabase(f.dbPath(), f.pages, now);
    QVERIFY(db);
    QVERIFY(QFile::exists(f.dbPath()));
    // The order of rowid in sqlite_master is the order of creation, so this fixes the sequence of
    // the tables as well as their names. SQLite's own tables are left out.
    QCOMPARE(
        column(*db, QStringLiteral(
                        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY rowid")),
        QStringList({QStringLiteral("projects"), QStringLiteral("tags"), QStringLiteral("tasks"),
                     QStringLiteral("subtasks"), QStringLiteral("attachments"),
                     QStringLiteral("deleted_records"), QStringLiteral("sync_pending"),
                     QStringLiteral("sync_confirmed"), QStringLiteral("sync_state")}));
    // cid is the position of a column, so in a new file the order of the columns has to match too.
    // The upgrade test below compares them sorted.
    QCOMPARE(column(*db, QStringLiteral("SELECT name FROM pragma_table_info('tasks') ORDER BY cid")),
             taskColumns());
    QCOMPARE(column(*db, QStringLiteral("SELECT name FROM pragma_table_info('projects') ORDER BY cid")),
             projectColumns());
    // The journal mode is stored in the file, but foreign key checking is a setting of the
    // connection. It therefore has to be asked on the very handle that start-up returned.
    QCOMPARE(column(*db, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    QCOMPARE(column(*db, QStringLiteral("PRAGMA foreign_keys")), QStringList{QStringLiteral("1")});

    // The Italian sample set.
    QCOMPARE(names(*db, "projects"),
             QStringList({QStringLiteral("Work"), QStringLiteral("Personal"), QStringLiteral("Shopping")}));
    QCOMPARE(names(*db, "tags"), QStringList({QStringLiteral("Urgente"), QStringLiteral("Idea")}));
    SqliteRecordStore store(db);
    const QList<Task> tasks = store.getTasks().value();
    QCOMPARE(tasks.size(), 9);
    QCOMPARE(store.getSubtasks().value().size(), 3);
    QVERIFY(store.getAttachments().value().isEmpty());
    QVERIFY(store.getDeletedRecords().value().isEmpty());
    // The sample tasks leave the reminders unset and repeat at an interval of 1, yet each has a
    // description with text in it.
    for (const Task &t : tasks) {
        QVERIFY(hasValue(t.description));
        QCOMPARE(t.recurrence_interval, 1);
        QVERIFY(!t.reminder_1 && !t.reminder_2);
    }

    // A second start changes nothing.
    const QStringList before = dump(*db);
    db.reset();
    QTest::ignoreMessage(QtInfoMsg, successLine);
    // The later date makes a second seeding visible: the due dates would move on by three days and
    // the dumps would differ.
    auto again = initDatabase(f.dbPath(), f.pages, now.addDays(3));
    QVERIFY(again);
    QCOMPARE(dump(*again), before);
}

void TestInitDatabase::upgradesEarlierDatabaseInPlace() {
    Folder f;
    {
        // The tables as an earlier version made them, holding the user's rows.
        auto old = Database::open(f.dbPath()).value();
        // These tables lack parent_id and the task columns for time, pomodoro, recurrence and
        // reminders, and there are no tables for tags, subtasks or attachments. The block around
        // the loop gives up the old handle before start-up opens the same file.
        for (const char *sql : {
                 "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, color TEXT, icon TEXT, "
                 "created_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
                 "CREATE TABLE tasks (id TEXT PRIMARY KEY, title TEXT NOT NULL, description TEXT, due_date "
                 "TEXT, "
                 "priority INTEGER DEFAULT 0, status INTEGER DEFAULT 0, project_id TEXT, "
                 "created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
                 "FOREIGN KEY (project_id) REFERENCES projects(id) ON DELETE SET NULL)",
                 "INSERT INTO projects (id, name, color, icon, created_at) VALUES "
                 "('home', 'Home', '#10b981', 'Folder', '2024-01-01 10:00:00')",
                 "INSERT INTO tasks (id, title, description, due_date, priority, status, project_id, "
                 "created_at) VALUES "
                 "('old1', 'Paint the fence', 'white', '2024-05-01', 2, 0, 'home', '2024-01-02 10:00:00'), "
                 "('old2', 'Call mum', NULL, NULL, 0, 1, NULL, '2024-01-03 10:00:00')",
             })
            QVERIFY2(old->exec(QLatin1String(sql)).ok(), sql);
    }

    QTest::ignoreMessage(QtInfoMsg, successLine);
    auto db = initDatabase(f.dbPath(), f.pages, at(2025, 3, 5));
    QVERIFY(db);
    // Sorted on both sides, because ALTER TABLE adds new columns at the end. An upgraded table has
    // the same columns as a new one but not in the same order.
    QStringList tasksAfter =
        column(*db, QStringLiteral("SELECT name FROM pragma_table_info('tasks') ORDER BY cid"));
    std::sort(tasksAfter.begin(), tasksAfter.end());
    QStringList expected = taskColumns();
    std::sort(expected.begin(), expected.end());
    QCOMPARE(tasksAfter, expected);
    QVERIFY(column(*db, QStringLiteral("SELECT name FROM pragma_table_info('projects')"))
                .contains(QStringLiteral("parent_id")));

    SqliteRecordStore store(db);
    const QList<Project> projects = store.getProjects().value();
    QCOMPARE(projects.size(), 1);  // no sample data
    // The user's row keeps its old creation time, and the added parent_id is unset.
    QCOMPARE(projects.first(),
             (Project{QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("#10b981"),
                      QStringLiteral("Folder"), std::nullopt, QStringLiteral("2024-01-01 10:00:00")}));
    const QList<Task> tasks = store.getTasks().value();
    QCOMPARE(tasks.size(), 2);
    // Only the fields that the old table had are filled in here. The rest stay at the defaults of
    // Task, so the comparison shows that the upgrade gave old rows those same defaults.
    Task paint;
    paint.id = QStringLiteral("old1");
    paint.title = QStringLiteral("Paint the fence");
    paint.description = QStringLiteral("white");
    paint.due_date = QStringLiteral("2024-05-01");
    paint.priority = 2;
    paint.project_id = QStringLiteral("home");
    paint.created_at = QStringLiteral("2024-01-02 10:00:00");
    QCOMPARE(tasks.first(), paint);  // pomodoro 0, recurrence "none", interval 1, no reminders
    QCOMPARE(tasks.last().status, 1);
    QVERIFY(store.getSubtasks().value().isEmpty());

    // The upgraded tables take the new fields.
    paint.reminder_1 = 0;
    paint.recurrence = QStringLiteral("weekly");
    QVERIFY(store.saveTask(paint).ok());
    QCOMPARE(store.getTasks().value().first().reminder_1, OptInt(0));
}

// An empty projects table is no proof of a new database. Any seeding here would show up as more
// ids beside the user's single task and single tag.
void TestInitDatabase::databaseWithoutProjectsIsNotNew() {
    Folder f;
    {
        // The block drops the handle and the store before start-up opens the file.
        auto db = f.emptyDatabase();
        SqliteRecordStore store(db);
        Task t;
        t.id = QStringLiteral("mine");
        t.title = QStringLiteral("Keep me");
        QVERIFY(store.saveTask(t).ok());
        QVERIFY(store.saveTag(Tag{QStringLiteral("tag"), QStringLiteral("Mine"), {}, {}}).ok());
    }
    QTest::ignoreMessage(QtInfoMsg, successLine);
    auto db = initDatabase(f.dbPath(), f.pages, at(2025, 3, 5));
    QVERIFY(db);
    QCOMPARE(column(*db, QStringLiteral("SELECT id FROM tasks")), QStringList{QStringLiteral("mine")});
    QCOMPARE(column(*db, QStringLiteral("SELECT id FROM tags")), QStringList{QStringLiteral("tag")});
    QVERIFY(column(*db, QStringLiteral("SELECT id FROM projects")).isEmpty());
}

// Sample data comes once in a database's life: a user who deleted everything
// (tombstones sent and cleared too) starts on an empty database next time,
// whether the file was seeded here or is an older one that held data.
void TestInitDatabase::emptiedDatabaseStaysEmpty_data() {
    QTest::addColumn<bool>("older");
    QTest::newRow("seeded here") << false;
    QTest::newRow("older file with data") << true;
}

// Start, delete everything, start again, then reset. Only the reset may bring the sample rows back
// after the deletion.
void TestInitDatabase::emptiedDatabaseStaysEmpty() {
    QFETCH(bool, older);
    Folder f;
    if (older) {
        auto db = f.emptyDatabase();
        QVERIFY(
            SqliteRecordStore(db).saveTag(Tag{QStringLiteral("tag"), QStringLiteral("Mine"), {}, {}}).ok());
    }
    QTest::ignoreMessage(QtInfoMsg, successLine);
    auto db = initDatabase(f.dbPath(), f.pages, at(2025, 3, 5));
    QVERIFY(db);
    // The older file already holds a tag, so it is not seeded even on its first start here; the
    // new file gets the three sample projects.
    QCOMPARE(names(*db, "projects").size(), older ? 0 : 3);
    // Foreign keys are on, so rows that refer to others go before the rows they refer to. The
    // tombstones go last, so any that the earlier deletions left are removed too.
    for (const char *table : {"subtasks", "attachments", "tasks", "tags", "projects", "deleted_records"})
        QVERIFY(db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).ok());
    db.reset();

    QTest::ignoreMessage(QtInfoMsg, successLine);
    db = initDatabase(f.dbPath(), f.pages, at(2025, 3, 6));
    QVERIFY(db);
    // All six dumped tables are empty at this point, so whatever tells start-up not to seed again
    // has to be kept outside them.
    QVERIFY(dump(*db).isEmpty());

    // The reset at sign-out puts the sample set back on purpose.
    resetLocalData(f.dbPath(), f.pages, at(2025, 3, 6));
    // Read through the handle opened before the reset, which therefore has to work on the same
    // file and not replace it.
    QCOMPARE(names(*db, "projects").size(), 3);
}

void TestInitDatabase::simultaneousStartsSeedOnce() {
    // Each start writes a task of its own right after starting: a second
    // seeding would wipe the tasks of the starts before it.
    Folder f;
    constexpr int Starts = 4;
    std::vector<std::thread> threads;
    threads.reserve(Starts);
    // Counted by several threads at once, hence atomic.
    std::atomic<int> opened{0};
    for (int i = 0; i < Starts; ++i) {
        // The loop variable is captured by value because it changes while the threads run; the
        // rest is shared by reference.
        threads.emplace_back([&, i] {
            // Each thread has its own PageStorage object on the same file, as separate starts of
            // the program would.
            PageStorage pages(f.pages.filePath());
            auto db = initDatabase(f.dbPath(), pages, at(2025, 3, 5));
            // A failed start just ends its thread; the count then stays below four and the check
            // after the join reports it.
            if (!db) return;
            ++opened;
            SqliteRecordStore store(db);
            Task t;
            t.id = QStringLiteral("start-%1").arg(i);
            t.title = t.id;
            (void)store.saveTask(t);
        });
    }
    // All threads must be finished before the count and the tables are read, and before the locals
    // they refer to go away.
    for (std::thread &t : threads) t.join();
    QCOMPARE(opened.load(), Starts);
    auto db = Database::open(f.dbPath()).value();
    QCOMPARE(column(*db, QStringLiteral("SELECT count(*) FROM tasks WHERE id LIKE 'start-%'")).first(),
             QStringLiteral("4"));
    // Nine sample tasks and four from the starts make 13. A second seeding that only added rows,
    // or one that wiped them, would miss one of these counts.
    QCOMPARE(column(*db, QStringLiteral("SELECT count(*) FROM tasks")).first(), QStringLiteral("13"));
    QCOMPARE(column(*db, QStringLiteral("SELECT count(*) FROM projects")).first(), QStringLiteral("3"));
}

void TestInitDatabase::sampleLanguages_data() {
    // The marker keeps two cases apart: a language key that was never stored and one that holds
    // empty text.
    QTest::addColumn<QString>("stored");  // "<none>": no key at all
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("w1");
    QTest::addColumn<QString>("s1");
    QTest::addColumn<QString>("sub1");

    // The project names in the Italian set are English words, so the first three rows and the
    // English one share this list. It is the tags and the task titles that tell those two
    // languages apart.
    const QStringList italianProjects{QStringLiteral("Work"), QStringLiteral("Personal"),
                                      QStringLiteral("Shopping")};
    const QStringList italianTags{QStringLiteral("Urgente"), QStringLiteral("Idea")};
    const QString italianW1 = QStringLiteral("Riunione di allineamento team #Urgente");
    const QString italianS1 = QStringLiteral("Acquistare regalo per compleanno #Urgente");
    QTest::newRow("no language stored") << QStringLiteral("<none>") << italianProjects << italianTags
                                        << italianW1 << italianS1 << QStringLiteral("Latte e Uova");
    QTest::newRow("empty") << QString() << italianProjects << italianTags << italianW1 << italianS1
                           << QStringLiteral("Latte e Uova");
    QTest::newRow("unknown code") << QStringLiteral("pt") << italianProjects << italianTags << italianW1
                                  << italianS1 << QStringLiteral("Latte e Uova");
    QTest::newRow("de") << QStringLiteral("de")
                        << QStringList{QStringLiteral("Arbeit"), QStringLiteral("Persönlich"),
                                       QStringLiteral("Einkaufen")}
                        << QStringList{QStringLiteral("Dringend"), QStringLiteral("Idee")}
                        << QStringLiteral("Team-Abstimmungsmeeting #Dringend")
                        << QStringLiteral("Geburtstagsgeschenk kaufen #Dringend")
                        << QStringLiteral("Milch und Eier");
    QTest::newRow("fr") << QStringLiteral("fr")
                        << QStringList{QStringLiteral("Travail"), QStringLiteral("Personnel"),
                                       QStringLiteral("Achats")}
                        << QStringList{QStringLiteral("Urgent"), QStringLiteral("Idée")}
                        << QStringLiteral("Réunion d’alignement de l’équipe #Urgent")
                        << QStringLiteral("Acheter le cadeau d'anniversaire #Urgent")
                        << QStringLiteral("Lait et Œufs");
    // Spanish has the same tag names as Italian, so the shared list is used; the projects and
    // titles show which set was written.
    QTest::newRow("es") << QStringLiteral("es")
                        << QStringList{QStringLiteral("Trabajo"), QStringLiteral("Personal"),
                                       QStringLiteral("Compras")}
                        << italianTags << QStringLiteral("Reunión de alineación de equipo #Urgente")
                        << QStringLiteral("Comprar regalo de cumpleaños #Urgente")
                        << QStringLiteral("Leche y Huevos");
    QTest::newRow("en") << QStringLiteral("en") << italianProjects
                        << QStringList{QStringLiteral("Urgent"), QStringLiteral("Idea")}
                        << QStringLiteral("Team alignment meeting #Urgent")
                        << QStringLiteral("Buy birthday gift #Urgent") << QStringLiteral("Milk and Eggs");
}

void TestInitDatabase::sampleLanguages() {
    QFETCH(QString, stored);
    QFETCH(QStringList, projects);
    QFETCH(QStringList, tags);
    QFETCH(QString, w1);
    QFETCH(QString, s1);
    QFETCH(QString, sub1);

    // Each language runs against both kinds of storage, which must end up with the same sample
    // set.
    for (const bool database : {true, false}) {
        Folder f;
        // The language is kept in page storage even when the records go to a database, and it has
        // to be there before seeding reads it.
        if (stored != QLatin1String("<none>"))
            QVERIFY(f.pages.setItem(QStringLiteral("korvel_language"), stored).ok());
        auto db = database ? f.emptyDatabase() : nullptr;
        // A null database sends the sample rows to page storage, and makeRecordStore() is given
        // the same null handle to read them back from there.
        seedSampleData(db.get(), f.pages, at(2025, 3, 5));
        const std::unique_ptr<RecordStore> owned = makeRecordStore(db, f.pages);
        RecordStore &store = *owned;

        QStringList gotProjects;
        for (const Project &p : store.getProjects().value()) gotProjects << p.name;
        QStringList gotTags;
        for (const Tag &t : store.getTags().value()) gotTags << t.name;
        if (database) {  // one statement writes them: read them back in id order of the set
            gotProjects = names(*db, "projects");
            gotTags = names(*db, "tags");
        }
        QCOMPARE(gotProjects, projects);
        QCOMPARE(gotTags, tags);

        // A QMap runs through its keys in sorted order, which is what fixes the order of the ids
        // in the last check of this loop.
        QMap<QString, Task> byId;
        for (const Task &t : store.getTasks().value()) byId.insert(t.id, t);
        QCOMPARE(byId.size(), 9);
        QCOMPARE(byId.value(QStringLiteral("w1")).title, w1);
        QCOMPARE(byId.value(QStringLiteral("s1")).title, s1);
        QVERIFY(hasValue(byId.value(QStringLiteral("s1")).description));
        const QList<Subtask> subtasks = store.getSubtasks(QStringLiteral("s2")).value();
        QCOMPARE(subtasks.size(), 3);
        // Searches by id and title together, so the order in which the store returns the subtasks
        // does not matter.
        QVERIFY(std::any_of(subtasks.begin(), subtasks.end(), [&](const Subtask &s) {
            return s.id == QLatin1String("sub1") && s.title == sub1;
        }));

        // The urgent tag marks w1, w2 and s1 in every language.
        QStringList marked;
        for (const Task &t : std::as_const(byId)) {
            // A task is marked by a "#" and the tag's name in its title, for example "#Dringend"
            // in German. The sample titles and the first sample tag therefore have to be
            // translated together.
            if (t.title.contains(QLatin1Char('#') + tags.first(), Qt::CaseInsensitive)) marked << t.id;
        }
        QCOMPARE(marked, QStringList({QStringLiteral("s1"), QStringLiteral("w1"), QStringLiteral("w2")}));
    }
}

void TestInitDatabase::sampleDatesFollowLocalCalendar_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("tomorrow");
    // One minute past midnight in Rome is still 4 March in UTC, so a date taken from UTC would be
    // a day early.
    QTest::newRow("just after midnight") << at(2025, 3, 5, 0, 1) << "2025-03-05"
                                         << "2025-03-06";
    QTest::newRow("just before midnight") << at(2025, 3, 5, 23, 59) << "2025-03-05"
                                          << "2025-03-06";
    // The clocks change on 30 March, a day of only 23 hours. Adding 24 hours to 23:30 would land
    // at 00:30 on 31 March, so tomorrow has to be found by counting calendar days.
    QTest::newRow("clocks go forward tonight") << at(2025, 3, 29, 23, 30) << "2025-03-29"
                                               << "2025-03-30";
    // Tomorrow has to carry over into the next month and the next year.
    QTest::newRow("end of year") << at(2025, 12, 31, 23, 0) << "2025-12-31"
                                 << "2026-01-01";
    // A moment handed over in UTC still counts in the local calendar (UTC+1 here).
    QTest::newRow("UTC moment") << QDateTime(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC) << "2025-03-06"
                                << "2025-03-07";
}

void TestInitDatabase::sampleDatesFollowLocalCalendar() {
    QFETCH(QDateTime, now);
    QFETCH(QString, today);
    QFETCH(QString, tomorrow);
    for (const bool database : {true, false}) {
        Folder f;
        auto db = database ? f.emptyDatabase() : nullptr;
        seedSampleData(db.get(), f.pages, now);
        const std::unique_ptr<RecordStore> owned = makeRecordStore(db, f.pages);
        RecordStore &store = *owned;
        QStringList due;
        // Puts each task that has a due date into one line, with "-" for a missing time. The list
        // then also shows that no other sample task has a date.
        for (const Task &t : store.getTasks().value()) {
            if (t.due_date)
                due << t.id + QLatin1Char('=') + *t.due_date + QLatin1Char(' ') +
                           t.due_time.value_or(QStringLiteral("-"));
        }
        // Sorted so that the order in which the store returns tasks plays no part; "s1" comes
        // before "w1".
        due.sort();
        QCOMPARE(due, QStringList({QStringLiteral("s1=") + tomorrow + QStringLiteral(" -"),
                                   QStringLiteral("w1=") + today + QStringLiteral(" 10:00")}));
    }
}

void TestInitDatabase::failedSeedingKeepsWhatWasWritten() {
    Folder f;
    auto db = f.emptyDatabase();
    // The trigger lets projects and tags through and stops the first task, so the seeding breaks
    // off half-way.
    QVERIFY(db->exec(QStringLiteral("CREATE TRIGGER no_tasks BEFORE INSERT ON tasks BEGIN SELECT "
                                    "RAISE(ABORT, 'disk says no'); END"))
                .ok());
    // The text after the colon is the one raised by the trigger, so the database's own error must
    // reach the log.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^Failed to populate SQLite defaults: disk says no$")));
    seedSampleData(db.get(), f.pages, at(2025, 3, 5));
    // Three projects and two tags remain: the failure with the tasks does not take back what was
    // written before it.
    QCOMPARE(column(*db, QStringLiteral("SELECT count(*) FROM projects")).first(), QStringLiteral("3"));
    QCOMPARE(column(*db, QStringLiteral("SELECT count(*) FROM tags")).first(), QStringLiteral("2"));
    QCOMPARE(column(*db, QStringLiteral("SELECT count(*) FROM tasks")).first(), QStringLiteral("0"));
    // A transaction left open would take in whatever is written through this handle afterwards.
    QVERIFY(!db->inTransaction());
}

void TestInitDatabase::unreadableDatabaseFallsBackUntouched_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("random bytes") << QStringLiteral("random");
    QTest::newRow("truncated database") << QStringLiteral("truncated");
    QTest::newRow("header only") << QStringLiteral("header");
    QTest::newRow("directory") << QStringLiteral("directory");
}

// Puts something that is not a usable database at the path, then checks three things: start-up
// returns null, page storage gets the sample set, and what was at the path stays as it was through
// both start-up and reset.
void TestInitDatabase::unreadableDatabaseFallsBackUntouched() {
    QFETCH(QString, kind);
    Folder f;
    QByteArray bytes;
    if (kind == QLatin1String("random")) {
        // A fixed formula, starting with 13 and 151, gives bytes that are the same on every run
        // and do not begin like an SQLite file.
        for (int i = 0; i < 8192; ++i) bytes.append(char((i * 7919 + 13) % 251));
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(f.dbPath()));
    } else {
        // A real database with some weight, cut short.
        Folder source;
        {
            // The inner block lets go of the store and the handle before the file is read. With a
            // write-ahead log, rows can stay outside the main file until the last connection
            // closes.
            auto db = source.emptyDatabase();
            seedSampleData(db.get(), source.pages, at(2025, 3, 5));
            SqliteRecordStore store(db);
            QVERIFY(store
                        .saveAttachment(Attachment{QStringLiteral("a"),
                                                   QStringLiteral("s2"),
                                                   QStringLiteral("big.bin"),
                                                   {},
                                                   60000,
                                                   QString(80000, QLatin1Char('x')),
                                                   {}})
                        .ok());
        }
        const QByteArray whole = readBytes(source.dbPath());
        // The attachment of 80000 characters ensures this size, so that half of the file is still
        // a sizeable piece with many pages missing.
        QVERIFY(whole.size() > 80000);
        QVERIFY(whole.startsWith("SQLite format 3"));
        // The header of an SQLite file is 100 bytes long, so 60 bytes keep the opening signature
        // but not the whole header. Half of the file keeps the header and loses the later pages.
        bytes = kind == QLatin1String("header") ? whole.left(60) : whole.left(whole.size() / 2);
    }
    // Only the directory case has no bytes. The file is closed when the block ends, so its content
    // is written out before start-up looks at it.
    if (!bytes.isEmpty()) {
        QFile file(f.dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Both messages are expected, the failure with its reason and then the notice that page
    // storage is used.
    QTest::ignoreMessage(QtWarningMsg, failureLine);
    QTest::ignoreMessage(QtInfoMsg, fallbackLine);
    auto db = initDatabase(f.dbPath(), f.pages, at(2025, 3, 5));
    QVERIFY(!db);
    if (kind == QLatin1String("directory")) {
        QVERIFY(QFileInfo(f.dbPath()).isDir());
        // Nothing may be created inside the folder that stands in the place of the file.
        QVERIFY(QDir(f.dbPath()).isEmpty());
    } else {
        QCOMPARE(readBytes(f.dbPath()), bytes);
    }
    // The program carries on with page storage holding the sample set.
    PageRecordStore store(f.pages);
    QCOMPARE(store.getTasks().value().size(), 9);

    // The reset refuses the file too and leaves it alone.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    // The reset gets the same path and must log a warning rather than delete or replace the file.
    resetLocalData(f.dbPath(), f.pages, at(2025, 3, 6));
    if (kind != QLatin1String("directory")) QCOMPARE(readBytes(f.dbPath()), bytes);
}

void TestInitDatabase::pageStorageFirstStart() {
    {  // Nothing stored yet: every key is written.
        Folder f;
        QTest::ignoreMessage(QtInfoMsg, fallbackLine);
        initPageStorage(f.pages, at(2025, 3, 5));
        for (const char *key : {"korvel_projects", "korvel_tags", "korvel_tasks", "korvel_subtasks"})
            QVERIFY(!f.pages.getArray(QLatin1String(key)).value().isEmpty());
        // The attachments are stored as an empty list and not left out; getItem() tells an empty
        // list from a missing key.
        QCOMPARE(f.pages.getItem(QStringLiteral("korvel_attachments")),
                 std::optional<QString>(QStringLiteral("[]")));
        QCOMPARE(f.pages.getItem(QStringLiteral("korvel_deleted_records")),
                 std::optional<QString>(QStringLiteral("[]")));
        // The stored sample tasks carry only their own fields.
        const QJsonArray tasks = f.pages.getArray(QStringLiteral("korvel_tasks")).value();
        // The first task has a date and a time. keys() returns the names sorted, so the expected
        // list is alphabetical and says nothing about the order of writing.
        QCOMPARE(tasks.at(0).toObject().keys(),
                 QStringList({"description", "due_date", "due_time", "id", "pomodoro_count", "priority",
                              "project_id", "recurrence", "status", "title"}));
        // The second task has no date, and its two date keys are missing altogether instead of
        // being stored as null.
        QCOMPARE(tasks.at(1).toObject().keys(),
                 QStringList({"description", "id", "pomodoro_count", "priority", "project_id", "recurrence",
                              "status", "title"}));
    }
    {  // All projects deleted earlier: nothing comes back.
        Folder f;
        // A stored list counts as an earlier start even when it is empty; what matters is that the
        // key exists.
        QVERIFY(f.pages.setArray(QStringLiteral("korvel_projects"), {}).ok());
        QTest::ignoreMessage(QtInfoMsg, fallbackLine);
        initPageStorage(f.pages, at(2025, 3, 5));
        QCOMPARE(f.pages.getItem(QStringLiteral("korvel_projects")),
                 std::optional<QString>(QStringLiteral("[]")));
        // The missing tasks key shows that the sample set was skipped as a whole, not just the
        // projects.
        QVERIFY(!f.pages.getItem(QStringLiteral("korvel_tasks")));
        // The tombstone list is created in this case too, so it does not depend on seeding.
        QCOMPARE(f.pages.getItem(QStringLiteral("korvel_deleted_records")),
                 std::optional<QString>(QStringLiteral("[]")));
    }
}

// Gives the reset something of each kind to remove: a task of the user's, an attachment, and the
// tombstone of a deleted sample task.
void TestInitDatabase::resetDatabase() {
    Folder f;
    QTest::ignoreMessage(QtInfoMsg, successLine);
    auto db = initDatabase(f.dbPath(), f.pages, at(2025, 3, 5));
    SqliteRecordStore store(db);
    Task mine;
    mine.id = QStringLiteral("mine");
    mine.title = QStringLiteral("Mine");
    QVERIFY(store.saveTask(mine).ok());
    QVERIFY(store
                .saveAttachment(Attachment{QStringLiteral("a"),
                                           QStringLiteral("mine"),
                                           QStringLiteral("f.txt"),
                                           {},
                                           1,
                                           QStringLiteral("data:,x"),
                                           {}})
                .ok());
    QVERIFY(store.deleteTask(QStringLiteral("w1")).ok());
    // Makes sure there is a tombstone before the reset; otherwise the empty list checked later
    // would prove nothing.
    QVERIFY(!store.getDeletedRecords().value().isEmpty());

    // Changed after the first seeding, which was Italian, so the reset has to read the language
    // again.
    QVERIFY(f.pages.setItem(QStringLiteral("korvel_language"), QStringLiteral("en")).ok());
    resetLocalData(f.dbPath(), f.pages, at(2025, 3, 6));

    // Through the record store's own handle: exactly the English sample set.
    QCOMPARE(store.getTasks().value().size(), 9);
    QCOMPARE(store.getProjects().value().size(), 3);
    QCOMPARE(store.getTags().value().size(), 2);
    QCOMPARE(store.getSubtasks().value().size(), 3);
    QVERIFY(store.getAttachments().value().isEmpty());
    QVERIFY(store.getDeletedRecords().value().isEmpty());
    // The tag "Urgent" in place of "Urgente" shows that the old set was replaced and not merely
    // completed.
    QCOMPARE(names(*db, "tags"), QStringList({QStringLiteral("Urgent"), QStringLiteral("Idea")}));
    // The due date follows the time passed to the reset, 6 March, and not that of the first start
    // on 5 March.
    QCOMPARE(column(*db, QStringLiteral("SELECT due_date FROM tasks WHERE id = 'w1'")),
             QStringList{QStringLiteral("2025-03-06")});
}

void TestInitDatabase::resetPageStorage() {
    Folder f;
    PageRecordStore store(f.pages);
    // The null database puts the sample set into page storage, where the store made above reads
    // it.
    seedSampleData(nullptr, f.pages, at(2025, 3, 5));
    QVERIFY(store.deleteProject(QStringLiteral("work")).ok());
    QVERIFY(store
                .saveAttachment(Attachment{QStringLiteral("a"),
                                           QStringLiteral("p1"),
                                           QStringLiteral("f.txt"),
                                           {},
                                           1,
                                           QStringLiteral("data:,x"),
                                           {}})
                .ok());
    QVERIFY(f.pages.setItem(QStringLiteral("korvel_language"), QStringLiteral("de")).ok());
    // This entry is no record, so it is here to show that the reset leaves it in place.
    QVERIFY(f.pages.setItem(QStringLiteral("korvel_last_synced"), QStringLiteral("2025-03-05T10:00:00.000Z"))
                .ok());

    // No database path is passed, and the reset works on page storage.
    resetLocalData(QString(), f.pages, at(2025, 3, 6));

    QCOMPARE(store.getProjects().value().size(), 3);
    // The German name shows that the deleted "work" project came back from a new seeding in the
    // language stored just before.
    QCOMPARE(store.getProjects().value().first().name, QStringLiteral("Arbeit"));
    QVERIFY(store.getAttachments().value().isEmpty());
    QVERIFY(store.getDeletedRecords().value().isEmpty());
    QCOMPARE(f.pages.getItem(QStringLiteral("korvel_last_synced")),
             std::optional<QString>(QStringLiteral("2025-03-05T10:00:00.000Z")));
}

QTEST_GUILESS_MAIN(TestInitDatabase)
#include "test_initdatabase.moc"
