/*
 * Runs the command line inside the test process through runCli and compares its status, output and
 * errors, while the autostart command is tried as a separate process. Each test starts in a new
 * temporary folder that VANTREL_HOME points to. Tests that need known contents call emptyDatabase
 * first, then add tasks with the add command or, where ids, statuses or recurrence must be fixed,
 * write them straight to the database with saveTask. Listings that hang on the date pass a fixed
 * --now, so the day of the run does not matter. The statuses expected are 0 for success, 2 for a
 * refused request and 1 for work that failed.
 */
#include "backup.h"
#include "cli.h"
#include "database.h"
#include "desktopentry.h"
#include "listfilter.h"
#include "pagestorage.h"
#include "recordjson.h"
#include "recordstore.h"
#include "sqliterecordstore.h"
#include "tasklist.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

namespace {

// What one command left behind. The members are filled by position in cli and in the autostart
// test, so their order matters.
struct Run {
    int status;
    QString out;
    QString err;
};

// Backs the three streams with local strings, so no console or process is involved. The input is
// copied first because QTextStream needs a pointer to a string it may change. Without an input
// argument the command reads an empty one.
Run cli(const QStringList &args, const QString &input = {}) {
    QString out, err, in = input;
    QTextStream o(&out), e(&err), i(&in);
    const int status = runCli(args, o, e, &i);
    return {status, out, err};
}

// Lists with the clock held at 10:00 on 5 March 2025, the moment the tests' tasks are dated
// around.
QJsonArray listJson(const QString &filter) {
    const Run r = cli({QStringLiteral("list"), filter, QStringLiteral("--json"), QStringLiteral("--now"),
                       QStringLiteral("2025-03-05T10:00")});
    // Output that is not a JSON array gives an empty array here, which the comparison below then
    // reports. That comparison calls qCompare directly because QCOMPARE holds a bare return, which
    // does not compile in a function with a result. A mismatch is recorded as a failure, but the
    // rows still go back to the caller.
    QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // One line: the rows' compact JSON form.
    (void)QTest::qCompare(r.out,
                          QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) + u'\n',
                          "list --json", "compact rows", __FILE__, __LINE__);
    return rows;
}

// Keeps the order of the rows, so a test can check the order of a list as well as its contents.
QStringList titles(const QJsonArray &rows) {
    QStringList out;
    for (const auto &row : rows) out << row.toObject().value(QStringLiteral("title")).toString();
    return out;
}

// Takes the list by value, so sorting leaves the caller's list as it was. It is for comparisons
// where the order is not fixed.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace

// The tests share no data through the folder, since init replaces it before each test function and
// each data row. A failed QCOMPARE or QVERIFY in one of the helpers returns from that helper only,
// and the test that called it goes on.
class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir *m_home = nullptr;

    QString home() const { return m_home->path(); }

    // A database without tasks: created by the program, then cleared of the
    // sample data. One project stays, or the next start would seed it again.
    void emptyDatabase() {
        // The first list command creates the database file, which the open below relies on.
        QCOMPARE(cli({QStringLiteral("list"), QStringLiteral("inbox")}).status, 0);
        auto db = Database::open(home() + QStringLiteral("/korvel.db"));
        QVERIFY(db.ok());
        // Subtasks and attachments go before the tasks they belong to, and tasks before the
        // projects they name.
        for (const char *table : {"subtasks", "attachments", "tasks", "tags", "projects", "deleted_records"})
            QVERIFY(db.value()->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).ok());
        // Tests build on this row: search expects the name Keep in its output, importBackup counts
        // it as a record, and listMatchesTheSelection uses it as a project without tasks.
        QVERIFY(
            db.value()->exec(QStringLiteral("INSERT INTO projects (id, name) VALUES ('keep', 'Keep')")).ok());
    }

    // Writes past the command line, so a test can choose the id, status, recurrence and notes
    // itself. The database must exist already, so emptyDatabase comes first.
    void saveTask(const Task &t) {
        auto db = Database::open(home() + QStringLiteral("/korvel.db"));
        QVERIFY(db.ok());
        PageStorage pages(home() + QStringLiteral("/pagestorage.json"));
        SqliteRecordStore records(db.value());
        QVERIFY(records.saveTask(t).ok());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, and once more for each data row.
    void init() {
        m_home = new QTemporaryDir;
        // runCli runs in this process, so the variable must be set here before any command.
        // Processes started by a test inherit it too.
        qputenv("VANTREL_HOME", m_home->path().toUtf8());
    }
    // Deleting the QTemporaryDir also removes the folder from disk with the files a test left in
    // it.
    void cleanup() {
        delete m_home;
        m_home = nullptr;
    }

    // The expected column is the whole output, so a change in key order, spacing or line ends
    // fails as well.
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // A Wednesday, from which the relative dates below are counted: tomorrow is the 6th and
        // next friday the 7th.
        const QString now = QStringLiteral("2025-03-05T10:00");
        // With none of the record fields found: priority 0, recurrence "none", nulls.
        const auto line = [](const char *date, const char *time, const char *title) {
            // A null date or time becomes a bare JSON null, any other value gets quotes. The title
            // is put in without escaping, so the rows must use titles free of quotes and
            // backslashes.
            return QStringLiteral(
                       R"({"date":%1,"priority":0,"project_id":null,"recurrence":"none",)"
                       R"("recurrence_end_date":null,"recurrence_interval":null,"time":%2,"title":"%3"})"
                       "\n")
                .arg(date ? u'"' + QLatin1String(date) + u'"' : QStringLiteral("null"),
                     time ? u'"' + QLatin1String(time) + u'"' : QStringLiteral("null"),
                     QString::fromUtf8(title));
        };
        // Arguments that are not options are joined with spaces into one text, and the Italian
        // words for tomorrow at 10 leave the title.
        QTest::newRow("words joined")
            << QStringList{"parse", "--now", now, "Chiamare", "il", "dentista", "domani", "alle", "10"} << ""
            << line("2025-03-06", "10:00", "Chiamare il dentista");
        // Also covers the --now=VALUE form, with the value in the same argument.
        QTest::newRow("nothing found: nulls")
            << QStringList{"parse", "--now=" + now, "Buy milk"} << "" << line(nullptr, nullptr, "Buy milk");
        // After the lone dashes, --json is plain text and becomes the title, while tomorrow is
        // still read as a date.
        QTest::newRow("-- ends the options") << QStringList{"parse", "--now", now, "--", "--json", "tomorrow"}
                                             << "" << line("2025-03-06", nullptr, "--json");
        // Without text in the arguments, the input is read instead. It holds three lines, the last
        // one empty, and the empty line still gives a result with an empty title. The final line
        // break does not start a fourth.
        QTest::newRow("one line per input line")
            << QStringList{"parse", "--now", now} << "next friday 3pm gym\n12 März Zahnarzt\n\n"
            << line("2025-03-07", "15:00", "gym") + line("2025-03-12", nullptr, "Zahnarzt") +
                   line(nullptr, nullptr, "");
    }

    void parse() {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const Run r = cli(args, input);
        // The error text is compared before the status, so a failure shows the program's own
        // message.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, expected);
        QVERIFY(QDir(home()).isEmpty());  // parsing touches no data
    }

    // The message column holds a piece of the expected error, not the whole line.
    void rejected_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "missing command";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command";
        // The line break in the name must turn into a space, or the error would take two lines and
        // break the count in rejected.
        QTest::newRow("line break in a name stays on one line")
            << QStringList{"frob\nnicate"} << "frob nicate";
        QTest::newRow("unknown option") << QStringList{"list", "--fast"} << "unknown option";
        QTest::newRow("add without text") << QStringList{"add"} << "needs the text";
        // Text made of blanks counts as no text.
        QTest::newRow("add with blank text") << QStringList{"add", "  "} << "needs the text";
        QTest::newRow("done without id") << QStringList{"done"} << "needs a TASK_ID";
        QTest::newRow("--now without value") << QStringList{"add", "x", "--now"} << "--now needs";
        // A date alone is not enough for --now; the time must be there too.
        QTest::newRow("--now without time")
            << QStringList{"add", "--now", "2025-03-05", "x"} << "malformed --now";
        QTest::newRow("--now with a month 13")
            << QStringList{"parse", "--now", "2025-13-05T10:00", "x"} << "malformed --now";
        // 24:00 is refused, not read as midnight of the next day.
        QTest::newRow("--now at 24:00")
            << QStringList{"list", "--now", "2025-03-05T24:00"} << "malformed --now";
        QTest::newRow("two lists") << QStringList{"list", "today", "week"} << "one list";
        QTest::newRow("two files") << QStringList{"export", "a", "b"} << "at most one FILE";
        // Looking up an id in a folder without a database must not create one. Opening it would
        // bring in the sample data, and rejected checks that the folder stays empty.
        QTest::newRow("task id on a fresh folder") << QStringList{"done", "w1"} << "no task with id";
        QTest::newRow("project id on a fresh folder") << QStringList{"list", "work"} << "no project or tag";
    }

    // Rejected before anything is opened: one line, status 2, nothing on disk.
    void rejected() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = cli(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // One line break in total, and the next check puts it at the end, so the message is
        // exactly one line.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(r.err.endsWith(QLatin1Char('\n')));
        QCOMPARE(r.out, QString());
        QVERIFY(QDir(home()).isEmpty());
    }

    // Unlike the last rows of rejected_data, these ids are looked up in a database that exists and
    // has tasks.
    void unknownIdsChangeNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("done") << QStringList{"done", "no-such-task"};
        QTest::newRow("project list") << QStringList{"list", "no-such-project"};
        QTest::newRow("tag list") << QStringList{"list", "tag:no-such-tag"};
    }

    void unknownIdsChangeNothing() {
        QFETCH(QStringList, args);
        // This first listing also creates the database with the sample tasks. The check that it is
        // not empty keeps the comparison at the end from passing on two empty lists.
        const QJsonArray before = listJson(QStringLiteral("inbox"));
        QVERIFY(!before.isEmpty());
        const Run r = cli(args);
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains(QStringLiteral("no ")));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(listJson(QStringLiteral("inbox")), before);
    }

    void helpAndVersion() {
        const Run help = cli({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains(QStringLiteral("list [today|week|overdue|inbox|PROJECT_ID|tag:TAG_ID]")));
        const Run version = cli({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        // VANTREL_VERSION is a string literal from the build, joined to its neighbours at compile
        // time.
        QCOMPARE(version.out, QStringLiteral("vantrel " VANTREL_VERSION "\n"));
    }

    // The quick-add rules end to end, and the new task at the front of its lists.
    void addThenList() {
        emptyDatabase();
        // The time is given without a day, and 15:30 is still ahead of 10:00, so the task falls on
        // the same day.
        const Run timed = cli({"add", "--now", "2025-03-05T10:00", "Call", "mom", "15:30"});
        QCOMPARE(timed.status, 0);
        const QJsonObject task = QJsonDocument::fromJson(timed.out.toUtf8()).object();
        QCOMPARE(task.value("title").toString(), QStringLiteral("Call mom"));
        QCOMPARE(task.value("due_date").toString(), QStringLiteral("2025-03-05"));
        QCOMPARE(task.value("due_time").toString(), QStringLiteral("15:30"));
        QVERIFY(task.value("project_id").isNull());
        // The new task is printed as JSON on a single line, which scripts can read line by line.
        QVERIFY(timed.out.endsWith(QLatin1Char('\n')) && timed.out.count(QLatin1Char('\n')) == 1);

        QCOMPARE(cli({"add", "--now", "2025-03-05T10:00", "Water", "plants"}).status, 0);
        QCOMPARE(cli({"add", "--now", "2025-03-05T10:00", "Dentist", "tomorrow"}).status, 0);

        // Water plants has no date and Dentist falls on the 6th, so one task is left for today.
        QCOMPARE(titles(listJson("today")), QStringList{"Call mom"});
        // Tasks written within the same second have no order between them.
        QCOMPARE(sorted(titles(listJson("week"))), (QStringList{"Call mom", "Dentist"}));
        QCOMPARE(sorted(titles(listJson("inbox"))), (QStringList{"Call mom", "Dentist", "Water plants"}));
        // Call mom is due at 15:30 and the clock stands at 10:00, so nothing is late yet.
        QCOMPARE(titles(listJson("overdue")), QStringList{});

        const Run text = cli({"list", "today", "--now", "2025-03-05T10:00"});
        QCOMPARE(text.status, 0);
        // The text form separates its fields with tabs: check box, id, date, time, title.
        QCOMPARE(text.out,
                 QStringLiteral("[ ]\t%1\t2025-03-05\t15:30\tCall mom\n").arg(task.value("id").toString()));
    }

    void doneCompletesAndRollsForward() {
        emptyDatabase();
        Task weekly;
        weekly.id = QStringLiteral("weekly");
        weekly.title = QStringLiteral("Team sync");
        weekly.due_date = QStringLiteral("2025-03-05");
        weekly.recurrence = QStringLiteral("weekly");
        saveTask(weekly);
        Task plain;
        plain.id = QStringLiteral("plain");
        plain.title = QStringLiteral("Taxes");
        plain.due_date = QStringLiteral("2025-03-05");
        saveTask(plain);

        // No --now is passed, so the expected date must follow from the due date: 5 March plus one
        // week is 12 March, whatever day the test runs.
        const Run rolled = cli({"done", "weekly"});
        QCOMPARE(rolled.status, 0);
        const QJsonObject next = QJsonDocument::fromJson(rolled.out.toUtf8()).object();
        QCOMPARE(next.value("due_date").toString(), QStringLiteral("2025-03-12"));
        // A recurring task stays open under the same id and moves on, where a plain one gets
        // status 1.
        QCOMPARE(next.value("status").toInt(), 0);

        QCOMPARE(cli({"done", "plain"}).status, 0);
        // Team sync has moved to the 12th and left today's list, while the completed Taxes is
        // still shown there.
        const QJsonArray today = listJson("today");
        QCOMPARE(titles(today), QStringList{"Taxes"});
        QCOMPARE(today.first().toObject().value("status").toInt(), 1);            // the completed part
        // The 12th is seven days after the 5th and still inside the week list. The titles are not
        // sorted here because the order is part of the check.
        QCOMPARE(titles(listJson("week")), (QStringList{"Team sync", "Taxes"}));  // pending first
    }

    void projectAndTagLists() {
        QCOMPARE(cli({"list", "inbox"}).status, 0);  // a new database gets the sample set
        const QJsonArray inbox = listJson("inbox");
        QString project;
        // Takes the project of the first sample task that has one, so the test does not depend on
        // the ids in the sample set.
        for (const auto &row : inbox) {
            if (!row.toObject().value("project_id").isNull()) {
                project = row.toObject().value("project_id").toString();
                break;
            }
        }
        QVERIFY(!project.isEmpty());
        const QJsonArray ofProject = listJson(project);
        // An empty list would let the loop below pass without checking a single row.
        QVERIFY(!ofProject.isEmpty());
        for (const auto &row : ofProject) QCOMPARE(row.toObject().value("project_id").toString(), project);
    }

    // Each list, in both forms, is what the task list's own selection of the
    // stored tasks gives: pending first, each part in the store's order, tasks
    // of other statuses left out, empty parts and empty lists included.
    void listMatchesTheSelection_data() {
        QTest::addColumn<QString>("name");
        // The work and t-urgent entries are inserted by the test itself. No task uses keep, so
        // that row covers an empty list, which must print as [] in JSON and as nothing in text.
        for (const char *name : {"inbox", "today", "week", "overdue", "work", "tag:t-urgent", "keep"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void listMatchesTheSelection() {
        QFETCH(QString, name);
        emptyDatabase();
        {
            // The inner block ends this handle's life before saveTask opens the database again.
            auto db = Database::open(home() + QStringLiteral("/korvel.db"));
            QVERIFY(db.ok());
            QVERIFY(db.value()
                        ->exec(QStringLiteral("INSERT INTO projects (id, name) VALUES ('work', 'Work')"))
                        .ok());
            QVERIFY(db.value()
                        ->exec(QStringLiteral("INSERT INTO tags (id, name) VALUES ('t-urgent', 'Urgent')"))
                        .ok());
        }
        // Used in turn by index: the day of the clock, a past day, a day within the week, a far
        // day with a time part, and none. The time part makes the text form show that it cuts the
        // date to ten characters.
        const char *const days[] = {"2025-03-05", "2025-03-01", "2025-03-09", "2025-04-01T08:00:00", nullptr};
        // The remainders by 2, 3, 4, 5 and 7 mix the fields differently from task to task. Task 4,
        // for instance, has no date or time, is completed, has priority 0 and carries the urgent
        // tag.
        for (int i = 0; i < 15; ++i) {
            Task t;
            t.id = QStringLiteral("t%1").arg(i);
            // Every fourth title holds quotes, a tab and a line break, which JSON must escape and
            // the text form must turn into spaces. Its tag is in capitals while the stored one is
            // Urgent.
            t.title = i % 4 == 0 ? QStringLiteral("Call \"Bob\"\tabout #URGENT\nnow %1").arg(i)
                                 : QStringLiteral("Task ☕ %1").arg(i);
            if (const char *day = days[i % 5]) t.due_date = QString::fromLatin1(day);
            if (i % 3 == 0) t.due_time = QStringLiteral("09:30");
            // Tasks 6 and 13 get status 2, tasks 1, 4, 7 and 10 get status 1, and the other nine
            // stay open.
            t.status = i % 7 == 6 ? 2 : i % 3 == 1;  // open, completed, and one of neither
            t.priority = i % 4;
            if (i % 2) t.project_id = QStringLiteral("work");
            saveTask(t);
        }

        // Must be the same moment as the --now given to the commands below, or the two selections
        // could differ.
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        auto db = Database::open(home() + QStringLiteral("/korvel.db"));
        QVERIFY(db.ok());
        SqliteRecordStore records(db.value());
        // The expected lists are made from the stored records with the library's own selection, so
        // the command must agree with it in contents and order.
        const TaskSelection selection =
            selectTasks(records.getTasks().value(), records.getTags().value(), ListFilter::parse(name), now);
        QString json = QStringLiteral("[");
        QString text;
        for (const QList<Task> *part : {&selection.pending, &selection.completed}) {
            for (const Task &t : *part) {
                // The string starts as one bracket, so a size above 1 means a task was already
                // written and a comma is due. This also holds from the pending part to the
                // completed one.
                if (json.size() > 1) json += QLatin1Char(',');
                appendCompactJson(json, t);
                text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                            .arg(t.status == 0 ? "[ ]" : "[x]", t.id,
                                 hasValue(t.due_date) ? t.due_date->left(10) : QStringLiteral("-"),
                                 t.due_time.value_or(QStringLiteral("-")),
                                 QString(t.title)
                                     .replace(QLatin1Char('\t'), QLatin1Char(' '))
                                     .replace(QLatin1Char('\n'), QLatin1Char(' ')));
            }
        }
        json += QStringLiteral("]\n");
        // The inbox row must have tasks in both parts, or the order between open and completed
        // tasks would go unchecked.
        if (name == QLatin1String("inbox"))
            QVERIFY(!selection.pending.isEmpty() && !selection.completed.isEmpty());

        const Run asJson = cli({QStringLiteral("list"), name, QStringLiteral("--json"),
                                QStringLiteral("--now"), QStringLiteral("2025-03-05T10:00")});
        QCOMPARE(asJson.err, QString());
        QCOMPARE(asJson.out, json);
        const Run asText =
            cli({QStringLiteral("list"), name, QStringLiteral("--now"), QStringLiteral("2025-03-05T10:00")});
        QCOMPARE(asText.out, text);
    }

    // Every name `lists` prints is one `list` accepts; a fresh folder gets the
    // smart lists only and stays empty.
    void listsNamesEveryList() {
        // Run before any list command, because that would create the database and add the sample
        // projects and tags.
        const Run fresh = cli({QStringLiteral("lists")});
        QCOMPARE(fresh.status, 0);
        QCOMPARE(fresh.out,
                 QStringLiteral("today\tToday\nweek\tNext 7 days\noverdue\tOverdue\ninbox\tAll tasks\n"));
        QVERIFY(QDir(home()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

        QCOMPARE(cli({QStringLiteral("list"), QStringLiteral("inbox")}).status, 0);  // the sample set
        // The export gives the ids of projects and tags by another route than the command under
        // test.
        const QJsonObject backup =
            QJsonDocument::fromJson(cli({QStringLiteral("export")}).out.toUtf8()).object();
        QStringList expected = {"today", "week", "overdue", "inbox"};
        for (const auto &p : backup.value("projects").toArray())
            expected << p.toObject().value("id").toString();
        for (const auto &t : backup.value("tags").toArray())
            expected << "tag:" + t.toObject().value("id").toString();
        // More than the four smart lists must be expected, or projects and tags would not be
        // covered.
        QVERIFY(expected.size() > 4);

        const Run r = cli({QStringLiteral("lists")});
        QCOMPARE(r.status, 0);
        QStringList names;
        for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QCOMPARE(line.count(QLatin1Char('\t')), 1);
            // The part before the tab is the name that list takes; the part after it is for people
            // to read.
            names << line.section(QLatin1Char('\t'), 0, 0);
        }
        // Compared as sorted lists, so a missing, extra or repeated name fails but the order does
        // not count.
        QCOMPARE(sorted(names), sorted(expected));
        for (const QString &name : names)
            QVERIFY2(cli({QStringLiteral("list"), name}).status == 0, qPrintable(name));
        QCOMPARE(cli({QStringLiteral("lists"), QStringLiteral("extra")}).status, 2);
    }

    void exportBackup() {
        emptyDatabase();
        QCOMPARE(cli({"add", "--now", "2025-03-05T10:00", "Caffè", "☕"}).status, 0);
        const Run toStdout = cli({"export", "--now", "2025-03-05T10:00"});
        QCOMPARE(toStdout.status, 0);
        const QJsonObject doc = QJsonDocument::fromJson(toStdout.out.toUtf8()).object();
        // --now is local time and the export writes UTC. The expected 09:00 for a local 10:00
        // needs a time zone one hour ahead of UTC on that date.
        QCOMPARE(doc.value("exportedAt").toString(), QStringLiteral("2025-03-05T09:00:00.000Z"));
        QCOMPARE(doc.value("tasks").toArray().first().toObject().value("title").toString(),
                 QStringLiteral("Caffè ☕"));
        {
            // The document the records make in memory, byte for byte.
            auto db = Database::open(home() + QStringLiteral("/korvel.db"));
            QVERIFY(db.ok());
            SqliteRecordStore records(db.value());
            // On standard output the document is followed by one line break that backupText does
            // not add.
            QCOMPARE(toStdout.out, backupText(records.getProjects().value(), records.getTags().value(),
                                              records.getTasks().value(), records.getSubtasks().value(),
                                              records.getAttachments().value(),
                                              QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC)) +
                                       u'\n');
        }

        const QString file = home() + QStringLiteral("/out/backup.json");
        // The folder is made first because export does not create it, as the failing case at the
        // end shows.
        QVERIFY(QDir().mkpath(home() + QStringLiteral("/out")));
        QCOMPARE(cli({"export", file, "--now", "2025-03-05T10:00"}).status, 0);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file holds the same document without the closing line break, so it is added
        // here before comparing. Both exports use the same --now, or exportedAt would differ.
        QCOMPARE(QString::fromUtf8(saved.readAll()) + QLatin1Char('\n'), toStdout.out);

        const Run failed = cli({"export", home() + QStringLiteral("/missing/dir/backup.json")});
        // The request itself is well formed and the writing fails, so the status is 1 and not 2.
        QCOMPARE(failed.status, 1);
        QCOMPARE(failed.err.count(QLatin1Char('\n')), 1);
    }

    // Search ignores case and accents, reaches notes, and lists completed
    // tasks too; the JSON form names the project and what matched.
    void search() {
        emptyDatabase();
        Task city;
        city.id = QStringLiteral("city");
        city.title = QStringLiteral("Gita a Città di Castello");
        city.project_id = QStringLiteral("keep");
        city.status = 1;
        saveTask(city);
        Task street;
        street.id = QStringLiteral("street");
        street.title = QStringLiteral("Umzug");
        street.description = QStringLiteral("Neue Adresse: Hauptstraße 5");
        saveTask(street);

        // Finds Città without the accent and in the other case. The line shows the project's name,
        // not its id.
        const Run plain = cli({"search", "CITTA"});
        QCOMPARE(plain.status, 0);
        QCOMPARE(plain.out, QStringLiteral("[x]\tcity\tKeep\tGita a Città di Castello\n"));

        // The ß in the notes must match a typed ss. The title has no match, so matched_in names
        // the notes and detail quotes them.
        const Run json = cli({"search", "strasse", "--json"});
        QCOMPARE(json.status, 0);
        const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value("task").toObject().value("id").toString(), QStringLiteral("street"));
        QVERIFY(row.value("project").isNull());
        QCOMPARE(row.value("matched_in").toString(), QStringLiteral("notes"));
        QCOMPARE(row.value("detail").toString(), QStringLiteral("Neue Adresse: Hauptstraße 5"));

        // Finding nothing is a plain empty result, while a blank query is refused with status 2.
        QCOMPARE(cli({"search", "nothing-like-this"}).out, QString());
        QCOMPARE(cli({"search", " "}).status, 2);
    }

    // Import checks the whole file first: a bad one is refused with its line
    // and column and changes nothing; a good one is merged or replaces.
    void importBackup() {
        emptyDatabase();
        QCOMPARE(cli({"add", "--now", "2025-03-05T10:00", "Caffè"}).status, 0);
        const QString file = home() + QStringLiteral("/backup.json");
        QCOMPARE(cli({"export", file, "--now", "2025-03-05T10:00"}).status, 0);
        // Added after the export, so this task is in the database but not in the file. The counts
        // below depend on that.
        QCOMPARE(cli({"add", "--now", "2025-03-05T10:00", "Later"}).status, 0);

        QFile bad(home() + QStringLiteral("/bad.json"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The stray word stands on the third line, where the error must point.
        bad.write("{\n  \"app\": \"Vantrel\",\n  oops\n}");
        bad.close();
        const Run refused = cli({"import", bad.fileName(), "--replace"});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("line 3, column 4")), qPrintable(refused.err));
        // Both tasks are still there although --replace was asked for, so the file was checked
        // before anything was removed.
        QCOMPARE(listJson(QStringLiteral("inbox")).size(), 2);

        QCOMPARE(cli({"import", file, "--merge", "--replace"}).status, 2);
        // Merging is what import does when no mode is given. The file holds two records, the
        // project Keep and the task Caffè, and both are kept as they are; Later is not in the file
        // and is not counted.
        const Run merged = cli({"import", file});
        QCOMPARE(merged.status, 0);
        QCOMPARE(merged.out, QStringLiteral("added 0, updated 0, removed 0, kept 2\n"));
        // Replacing writes the file's two records again and removes Later, which the file lacks.
        const Run replaced = cli({"import", file, "--replace"});
        QCOMPARE(replaced.status, 0);
        QCOMPARE(replaced.out, QStringLiteral("added 0, updated 2, removed 1, kept 0\n"));
        QCOMPARE(titles(listJson(QStringLiteral("inbox"))), QStringList{QStringLiteral("Caffè")});
    }

    void registerDesktop() {
        QTemporaryDir data, bin;
        const QString app = bin.path() + QStringLiteral("/vantrel-app");
        QFile fake(app);
        // An empty script stands in for the application. It needs the execute permission set below
        // to be found through PATH.
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Kept so that PATH can be put back right after the command. A failed check returns at
        // once, so restoring it after the checks could leave later tests without their programs.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("PATH", bin.path().toUtf8());  // no xdg-mime here: its absence is fine

        const Run r = cli({QStringLiteral("--register-desktop")});
        qputenv("PATH", oldPath);
        QCOMPARE(r.status, 0);
        QFile entry(data.path() + QStringLiteral("/applications/com.vantrel.app.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        // The entry must hold the full path found through PATH, in quotes, followed by the
        // placeholder for a link.
        QVERIFY2(text.contains(QStringLiteral("Exec=\"%1\" %u\n").arg(app)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("MimeType=x-scheme-handler/korvel;\n")));
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    }

#ifdef VANTREL_CLI_PATH
    // "Start at login" through the program, one process per command as a
    // user types them; the entry is one the desktop's validator accepts.
    void autostart_onOffStatus() {
        // Settings go to a folder of the test's own, so the user's real autostart entry is not
        // touched.
        QTemporaryDir config;
        const auto run = [](const QString &configHome, const QStringList &args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Set for the child process only; the test's own environment stays as it is.
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(VANTREL_CLI_PATH), QStringList{QStringLiteral("autostart")} + args);
            p.waitForFinished(30000);
            return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
        };
        const QString entry = config.filePath(QStringLiteral("autostart/com.vantrel.app.desktop"));
        const auto status = [&] { return run(config.path(), {QStringLiteral("status")}).out; };

        // Without an entry the answer is off, not an error.
        QCOMPARE(status(), QStringLiteral("off\n"));
        // Switching on a second time must succeed as well, and the same holds for switching off
        // further down.
        for (int twice = 0; twice < 2; ++twice)
            QCOMPARE(run(config.path(), {QStringLiteral("on")}).status, 0);
        QCOMPARE(status(), QStringLiteral("on\n"));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The leading line break makes sure that Exec starts its own line.
        QVERIFY2(text.contains(QStringLiteral("\nExec=vantrel-app --hidden\n")), qPrintable(text));
        // The validator is optional: where it is not installed, this part is left out and the test
        // goes on.
        if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
            QProcess validate;
            validate.start(QStringLiteral("desktop-file-validate"), {entry});
            QVERIFY(validate.waitForFinished(30000));
            const QByteArray said = validate.readAllStandardOutput() + validate.readAllStandardError();
            // Any output counts as a failure, so warnings fail the test even when the exit code is
            // 0.
            QVERIFY2(validate.exitCode() == 0 && said.isEmpty(), said.constData());
        }

        // Switched off by the desktop's own settings: off.
        QVERIFY(file.copy(entry + QStringLiteral(".on")));
        QFile edited(entry);
        QVERIFY(edited.open(QIODevice::Append));
        // In the desktop entry standard Hidden=true means the entry counts as deleted, so status
        // must read the contents and not just see that the file exists.
        edited.write("Hidden=true\n");
        edited.close();
        QCOMPARE(status(), QStringLiteral("off\n"));

        // The first round removes an entry that is there but hidden, the second finds none and
        // still succeeds.
        for (int twice = 0; twice < 2; ++twice)
            QCOMPARE(run(config.path(), {QStringLiteral("off")}).status, 0);
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(status(), QStringLiteral("off\n"));

        // Usage.
        for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("maybe")},
                                        QStringList{QStringLiteral("on"), QStringLiteral("off")}}) {
            // Covers a missing word, an unknown one and one too many.
            const Run r = run(config.path(), args);
            QCOMPARE(r.status, 2);
            QVERIFY(r.err.contains(QStringLiteral("autostart")));
        }

        // A folder that cannot be made (a file is in its place), an entry
        // that cannot be removed (a folder is in its place): 1, and why.
        QTemporaryDir other;
        // Opening for writing creates the file, which then stands where the settings folder would
        // have to be.
        QFile blocker(other.filePath(QStringLiteral("config")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Run r = run(blocker.fileName(), {QStringLiteral("on")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(blocker.fileName()), qPrintable(r.err));
        // The inner folder x keeps the one named like the entry from being empty, so it cannot be
        // removed as an empty folder either.
        QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("xdg/autostart/com.vantrel.app.desktop/x"))));
        r = run(other.filePath(QStringLiteral("xdg")), {QStringLiteral("off")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("com.vantrel.app.desktop")), qPrintable(r.err));
    }
#endif

    void execLineQuoting() {
        // Two layers of escaping meet here. Quoting for Exec puts a backslash before a quote or a
        // dollar sign, and the rules for string values double that backslash, so each ends up with
        // two. The percent sign is doubled so that it is not read as a placeholder, while the %u
        // at the end stays single.
        const QString text =
            desktopEntryText(QStringLiteral("/opt/my \"apps\"/100%/$HOME/vantrel-app"), false);
        QVERIFY2(text.contains(
                     QStringLiteral("Exec=\"/opt/my \\\\\"apps\\\\\"/100%%/\\\\$HOME/vantrel-app\" %u\n")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Icon=")));
    }
};

// Runs with a QCoreApplication, so the tests need no display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
