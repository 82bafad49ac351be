/*
 * Checks which tasks a list filter selects, and in what order, against one fixed set of tasks and
 * a fixed clock. Each data row gives a filter text and the ids expected as pending and as
 * completed. The test parses the filter, runs the selection and compares both id lists, so order
 * counts as well as membership.
 */
#include "tasklist.h"

#include <QTest>

using namespace vantrel;

namespace {

// Empty text leaves the matching field at its default, so "" in the list below means absent, not
// an empty value.
Task task(const QString &id, const QString &due, qint64 status = 0, const QString &project = {},
          const QString &title = QStringLiteral("Task"), const QString &description = {}) {
    Task t;
    t.id = id;
    t.title = title;
    if (!due.isEmpty()) t.due_date = due;
    t.status = status;
    if (!project.isEmpty()) t.project_id = project;
    if (!description.isEmpty()) t.description = description;
    return t;
}

// Wednesday 5 March 2025; "week" runs to Wednesday 12 March.
const QList<Task> &tasks() {
    static const QList<Task> list = {
        task("today", "2025-03-05"),
        task("yesterday", "2025-03-04"),
        task("yesterday-done", "2025-03-04", 1),
        task("today-with-time-part", "2025-03-05T23:00:00"),
        task("in-7-days", "2025-03-12"),
        task("in-8-days", "2025-03-13"),
        task("undated", ""),
        task("work", "", 0, "work", "Slides #workshop"),
        task("work-sub", "", 0, "work-sub"),
        task("home-in-notes", "", 1, "", "Groceries", "buy milk #HOME"),
        task("home-no-hash", "", 0, "", "Home stuff"),
        task("odd-status", "2025-03-05", 2),
    };
    return list;
}

// The ids differ from the names: a filter carries the id, while the text to find in a task comes
// from the name.
QList<Tag> tags() {
    return {Tag{"t-home", "Home", std::nullopt, std::nullopt},
            Tag{"t-work", "work", std::nullopt, std::nullopt}};
}

QStringList ids(const QList<Task> &list) {
    QStringList out;
    for (const Task &t : list) out << t.id;
    return out;
}

}  // namespace

class TestTaskList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selection_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<QStringList>("completed");
        QTest::newRow("today: no overdue, time part ignored")
            << "today" << QStringList{"today", "today-with-time-part"} << QStringList{};
        QTest::newRow("overdue, completed ones apart")
            << "overdue" << QStringList{"yesterday"} << QStringList{"yesterday-done"};
        QTest::newRow("week: today up to seven days ahead")
            << "week" << QStringList{"today", "today-with-time-part", "in-7-days"} << QStringList{};
        // "odd-status" is in neither list although the inbox takes everything else: status 2
        // counts as neither pending nor completed.
        QTest::newRow("inbox: everything in store order")
            << "inbox"
            << QStringList{"today", "yesterday", "today-with-time-part", "in-7-days", "in-8-days", "undated",
                           "work",  "work-sub",  "home-no-hash"}
            << QStringList{"yesterday-done", "home-in-notes"};
        // The match is on the whole project id, so "work-sub" stays out.
        QTest::newRow("project: not its sub-projects") << "work" << QStringList{"work"} << QStringList{};
        QTest::newRow("tag: case-insensitive, notes count")
            << "tag:t-home" << QStringList{} << QStringList{"home-in-notes"};
        // "#workshop" contains "#work" and so matches.
        QTest::newRow("tag: plain substring") << "tag:t-work" << QStringList{"work"} << QStringList{};
        QTest::newRow("tag that does not exist") << "tag:gone" << QStringList{} << QStringList{};
        QTest::newRow("calendar is no list") << "calendar" << QStringList{} << QStringList{};
    }

    void selection() {
        QFETCH(QString, filter);
        QFETCH(QStringList, pending);
        QFETCH(QStringList, completed);
        // At 23:30 the task due at 23:00 has already passed, yet it must stay under today and out
        // of overdue.
        const TaskSelection s = selectTasks(tasks(), tags(), ListFilter::parse(filter),
                                            QDateTime(QDate(2025, 3, 5), QTime(23, 30)));
        QCOMPARE(ids(s.pending), pending);
        QCOMPARE(ids(s.completed), completed);
    }
};

QTEST_GUILESS_MAIN(TestTaskList)
#include "test_appstore_tasklist.moc"
