// The calendar's view-model: the month grid, the days' tasks with recurrence
// and order, titles, navigation, drops, day mode's hours and the side panel.
#include "calendarmodel.h"
#include "dates.h"
#include "test_sidebar_fixture.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Builds a task in memory without a store, for the functions that take a Task directly. The id
// doubles as the title, and the default status 0 means not completed.
Task makeTask(const QString &id, const QString &due, const QString &recurrence = QStringLiteral("none"),
              const OptText &end = std::nullopt, qint64 status = 0) {
    Task t;
    t.id = id;
    t.title = id;
    t.due_date = due;
    t.recurrence = recurrence;
    t.recurrence_end_date = end;
    t.status = status;
    return t;
}

// The days in [first, last] on which the task shows, as "DD" texts.
QStringList shownDays(const Task &task, const QDate &first, const QDate &last) {
    // Entry i of the result belongs to the day first + i. The list made from {task} ends with this
    // statement, so the loop asks just whether a day is empty and must not follow the pointers.
    QStringList out;
    const QList<QList<const Task *>> days = tasksByDay({task}, first, last);
    for (int i = 0; i < days.size(); ++i) {
        if (!days.at(i).isEmpty()) out << first.addDays(i).toString(QStringLiteral("dd"));
    }
    return out;
}

// A day's cell by its date, or an hour row by its time.
QVariantMap rowOf(const RowListModel &m, const QString &id) {
    // Dates and times have different shapes, so one search serves both kinds of row. Without a
    // match the result is an empty map, whose values read as 0, false or empty text.
    for (const QVariantMap &r : m.rows()) {
        if (r.value(QStringLiteral("date")).toString() == id ||
            r.value(QStringLiteral("time")).toString() == id)
            return r;
    }
    return {};
}

QStringList titles(const QVariantList &chips) {
    QStringList out;
    for (const QVariant &c : chips) out << c.toMap().value(QStringLiteral("title")).toString();
    return out;
}

QStringList titles(const RowListModel &m) {
    QStringList out;
    for (const QVariantMap &r : m.rows()) out << r.value(QStringLiteral("title")).toString();
    return out;
}

// The titles a month cell's chips show: its three places in `chips`.
QStringList chipTitles(const CalendarModel &m, const QString &day) {
    // Cell n owns the places 3n to 3n + 2, so cell 17 has 51, 52 and 53. Hidden places are
    // skipped. This works in month mode alone, since the chip list is empty in week mode and at()
    // would be out of range.
    const auto &cells = m.days()->rows();
    for (qsizetype cell = 0; cell < cells.size(); ++cell) {
        if (cells.at(cell).value(QStringLiteral("date")).toString() != day) continue;
        QStringList out;
        for (qsizetype place = cell * 3; place < cell * 3 + 3; ++place) {
            const QVariantMap &chip = m.chips()->rows().at(place);
            if (chip.value(QStringLiteral("shown")).toBool())
                out << chip.value(QStringLiteral("title")).toString();
        }
        return out;
    }
    return {};
}

}  // namespace

// Tests the view-model against a real store from ScreenFixture, whose clock stands at 10 March
// 2025. f->day(n) is the date n days after that. Most tests build their own CalendarModel, give it
// the store with setStore and then change either side, so they also show that store changes reach
// the model.
class TestCalendar : public QObject {
    Q_OBJECT

    ScreenFixture *f = nullptr;

    // Adds a task through the store, so that models connected to it are told. A failure ends the
    // program with qFatal, because QVERIFY returns without a value and cannot be used in a
    // function that returns a Task.
    Task add(const QString &title, const OptText &due, const OptText &time = std::nullopt,
             qint64 priority = 0, const QString &recurrence = QStringLiteral("none")) {
        NewTask args;
        args.title = title;
        args.due_date = due;
        args.due_time = time;
        args.priority = priority;
        args.recurrence = recurrence;
        auto r = f->store.addTask(args);
        if (!r.ok()) qFatal("addTask failed");
        return r.value();
    }

private Q_SLOTS:
    // QtTest calls this before each test function and again for each data row, so no row sees
    // tasks left by another. The language is fixed because many expected titles are English.
    void init() {
        f = new ScreenFixture;
        f->store.setLanguage(QStringLiteral("en"));
    }
    // This runs even when a check has made the test return early, so the fixture is freed on that
    // path too. The models are locals of the tests and are gone before their store.
    void cleanup() {
        delete f;
        f = nullptr;
    }

    // A row whose content changed is signalled with the roles that changed
    // and no others; a row equal in every role is not signalled at all.
    void rowsSignalOnlyTheirChangedRoles() {
        // Roles are numbered from Qt::UserRole + 1 in the order given here, so title is + 1 and
        // done is + 2. The keys id and extra have no role.
        RowListModel m({"title", "done"});
        const auto row = [](int id, const QString &title, bool done, const QString &extra = {}) {
            return QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("title"), title},
                               {QStringLiteral("done"), done},
                               {QStringLiteral("extra"), extra}};
        };
        m.setRows({row(1, QStringLiteral("a"), false), row(2, QStringLiteral("b"), false)});
        QSignalSpy changed(&m, &RowListModel::dataChanged);
        // Row 1 changes in done, and row 2 just in extra, which no role shows. One signal is
        // expected, for index 0. The spy is made after the first fill so that it does not count
        // it.
        m.setRows(
            {row(1, QStringLiteral("a"), true), row(2, QStringLiteral("b"), false, QStringLiteral("x"))});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::UserRole + 2});
        QCOMPARE(m.data(m.index(0), Qt::UserRole + 2).toBool(), true);
        // The new value of extra must still be stored although nothing was signalled, because
        // get() returns the whole map.
        QCOMPARE(m.get(1).value(QStringLiteral("extra")).toString(), QStringLiteral("x"));

        changed.clear();
        // Both roles of row 1 change now, from "a" to "A" and from true to false, and must arrive
        // together in one signal. Row 2 is the same as before and stays silent.
        m.setRows(
            {row(1, QStringLiteral("A"), false), row(2, QStringLiteral("b"), false, QStringLiteral("x"))});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), (QList<int>{Qt::UserRole + 1, Qt::UserRole + 2}));
    }

    void monthGrid_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("days");
        // Weeks begin on Monday, so the number of leading cells is the count of days from Monday
        // to the first of the month: 0 for a Monday, 6 for a Sunday.
        QTest::newRow("begins on Monday") << "2025-09-17" << 0 << 30;
        QTest::newRow("begins on Sunday") << "2025-06-03" << 6 << 30;
        // With 5 leading cells and 29 days the month ends at index 33, so the cells 34 to 41 are
        // filler.
        QTest::newRow("leap February, Saturday") << "2020-02-10" << 5 << 29;
    }
    void monthGrid() {
        QFETCH(QString, day);
        QFETCH(int, leading);
        QFETCH(int, days);
        CalendarModel m;
        // The tester is attached before the store and the day are set, so it checks the signals of
        // the fills as well as the final rows.
        QAbstractItemModelTester tester(m.days());
        m.setStore(&f->store);
        m.selectDay(day);
        // Six weeks of cells: the leading empty ones, the days, then filler
        // cells that are not drawn.
        const auto &rows = m.days()->rows();
        QCOMPARE(rows.size(), 42);
        for (int i = 0; i < rows.size(); ++i) {
            // Inside the loop this bool hides the QString of the same name. Filler cells count as
            // empty too, so a cell after the month has both flags, and a leading cell has just the
            // first.
            const bool day = i >= leading && i < leading + days;
            QCOMPARE(rows.at(i).value(QStringLiteral("empty")).toBool(), !day);
            QCOMPARE(rows.at(i).value(QStringLiteral("filler")).toBool(), i >= leading + days);
        }
        QCOMPARE(rows.at(leading).value(QStringLiteral("dayNumber")).toInt(), 1);
        QCOMPARE(rows.at(leading + days - 1).value(QStringLiteral("dayNumber")).toInt(), days);
        QCOMPARE(m.weekdayNames().first(), QStringLiteral("Mon"));
    }

    // Five tasks on one day: order by the calendar rule, three chips and "+2".
    void dayTasksAndChips() {
        CalendarModel m;
        m.setStore(&f->store);
        // The tasks are added out of order on purpose. Untimed tasks come first, with the higher
        // priority ahead, and timed ones follow by their time.
        const QString day = f->day(2);
        add(QStringLiteral("late"), day, QStringLiteral("18:00"));
        add(QStringLiteral("low"), day, std::nullopt, 1);
        add(QStringLiteral("early"), day, QStringLiteral("07:30"));
        add(QStringLiteral("high"), day, std::nullopt, 3);
        add(QStringLiteral("none"), day, std::nullopt, 0);
        add(QStringLiteral("other day"), f->day(3));
        // addTask puts each new task first; ties keep that order.
        add(QStringLiteral("high too"), day, std::nullopt, 3);

        const QVariantMap cell = rowOf(*m.days(), day);
        // Six tasks fall on this day, and the one on the next day is not counted. Three get chips,
        // which leaves 6 - 3 = 3 for the "more" number.
        QCOMPARE(cell.value(QStringLiteral("count")).toInt(), 6);
        // "high too" and "high" both have priority 3, so the newer one leads.
        QCOMPARE(chipTitles(m, day),
                 QStringList({QStringLiteral("high too"), QStringLiteral("high"), QStringLiteral("low")}));
        QCOMPARE(cell.value(QStringLiteral("more")).toInt(), 3);
        QCOMPARE(chipTitles(m, f->day(3)), QStringList{QStringLiteral("other day")});

        // Week mode puts the full task list into the day's row and cuts nothing off, so "more"
        // falls to 0.
        m.setMode(QStringLiteral("week"));
        QCOMPARE(titles(rowOf(*m.days(), day).value(QStringLiteral("tasks")).toList()),
                 QStringList({QStringLiteral("high too"), QStringLiteral("high"), QStringLiteral("low"),
                              QStringLiteral("none"), QStringLiteral("early"), QStringLiteral("late")}));
        QCOMPARE(rowOf(*m.days(), day).value(QStringLiteral("more")).toInt(), 0);
    }

    // A month's chips are three places per cell, all 126 always there: a
    // place not used is hidden and names no task (so nothing finds a chip of
    // a task that is not shown), and a new month signals only the places
    // whose content changed: a task shown on the same place in both months
    // is not laid out again.
    void monthChipPlacesChangeOnlyWhatTheyShow() {
        CalendarModel m;
        m.setStore(&f->store);
        // Far from the fixture's tasks: one daily task, one task on one day.
        add(QStringLiteral("every day"), QStringLiteral("2030-01-01"), std::nullopt, 3,
            QStringLiteral("daily"));
        const QString once =
            add(QStringLiteral("once"), QStringLiteral("2030-02-14"), QStringLiteral("10:00")).id;
        // Collects the task ids of the visible chips. A hidden chip that still names a task adds a
        // marker text instead, which spoils the counts and is looked for by name below.
        const auto shownIds = [&m] {
            QStringList ids;
            for (const QVariantMap &chip : m.chips()->rows()) {
                if (chip.value(QStringLiteral("shown")).toBool())
                    ids << chip.value(QStringLiteral("taskId")).toString();
                else if (!chip.value(QStringLiteral("taskId")).toString().isEmpty())
                    ids << QStringLiteral("hidden chip with a task");
            }
            return ids;
        };
        // The daily task shows on each of March's 31 days, while "once" lies in February, so 31
        // chips are visible.
        m.selectDay(QStringLiteral("2030-03-01"));
        QCOMPARE(m.chips()->rowCount(), 126);
        QCOMPARE(shownIds().size(), 31);
        m.previous();
        QCOMPARE(chipTitles(m, QStringLiteral("2030-02-14")),
                 (QStringList{QStringLiteral("every day"), QStringLiteral("once")}));
        QCOMPARE(chipTitles(m, QStringLiteral("2030-02-15")), QStringList{QStringLiteral("every day")});
        // February 2030 has 28 days: 28 chips for the daily task and one for "once" make 29.
        QCOMPARE(shownIds().size(), 29);
        QVERIFY(shownIds().contains(once));

        // February and March 2030 both begin on a Friday: the daily task
        // keeps its places, and the place "once" had is hidden and names no
        // task.
        QSignalSpy changed(m.chips(), &RowListModel::dataChanged);
        // The spy is made while February is shown, so it records this one step. The 14th is cell 4
        // + 13 = 17 in both months: the daily task stays at place 51, and "once" leaves place 52.
        m.next();
        QCOMPARE(chipTitles(m, QStringLiteral("2030-03-14")), QStringList{QStringLiteral("every day")});
        QCOMPARE(shownIds().size(), 31);
        QVERIFY(!shownIds().contains(once));
        QVERIFY(!shownIds().contains(QStringLiteral("hidden chip with a task")));
        // This relies on title being the second role of the chip list. If the order of the roles
        // changes, the number has to change with it, or the check below watches another role.
        const int titleRole = Qt::UserRole + 2;
        QList<int> retitled;
        for (const auto &signal : changed) {
            if (signal.at(2).value<QList<int>>().contains(titleRole))
                retitled << signal.at(0).value<QModelIndex>().row();
        }
        // No title may change, not even at the place "once" had or on 29 to 31 March, which were
        // hidden in February. So a hidden place has to keep its last title while its shown flag
        // and task id are reset.
        QCOMPARE(retitled, QList<int>{});

        // Week mode has no chip places at all, and the full set must come back with month mode.
        m.setMode(QStringLiteral("week"));
        QCOMPARE(m.chips()->rowCount(), 0);
        m.setMode(QStringLiteral("month"));
        QCOMPARE(m.chips()->rowCount(), 126);
    }

    void recurrence_data() {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("days");
        const QStringList tenToTwelve{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
        QTest::newRow("daily up to its end date")
            << makeTask(QStringLiteral("d"), QStringLiteral("2025-03-10"), QStringLiteral("daily"),
                        QStringLiteral("2025-03-12"))
            << "2025-03-01"
            << "2025-03-31" << tenToTwelve;
        // A completed task still shows on its due day, and the 11 days before it in the range stay
        // empty.
        QTest::newRow("completed at its last occurrence")
            << makeTask(QStringLiteral("d"), QStringLiteral("2025-03-12"), QStringLiteral("daily"),
                        QStringLiteral("2025-03-12"), 1)
            << "2025-03-01"
            << "2025-03-31" << QStringList{QStringLiteral("12")};
        QTest::newRow("weekly") << makeTask(QStringLiteral("w"), QStringLiteral("2025-03-04"),
                                            QStringLiteral("weekly"))
                                << "2025-03-01"
                                << "2025-03-31"
                                << QStringList{QStringLiteral("04"), QStringLiteral("11"),
                                               QStringLiteral("18"), QStringLiteral("25")};
        // April has no 31st, and the occurrence is left out rather than moved to the 30th.
        QTest::newRow("monthly on the 31st skips April")
            << makeTask(QStringLiteral("m"), QStringLiteral("2025-03-31"), QStringLiteral("monthly"))
            << "2025-04-01"
            << "2025-04-30" << QStringList{};
        // The months without a 31st in between, February and April, do not end the series or shift
        // it to an earlier day.
        QTest::newRow("monthly on the 31st in May")
            << makeTask(QStringLiteral("m"), QStringLiteral("2025-01-31"), QStringLiteral("monthly"))
            << "2025-05-01"
            << "2025-05-31" << QStringList{QStringLiteral("31")};
        // The due day shows although it is a Saturday. Sunday the 9th is skipped, and the pattern
        // goes on with Monday and Tuesday.
        QTest::newRow("weekdays due on a Saturday")
            << makeTask(QStringLiteral("wd"), QStringLiteral("2025-03-08"), QStringLiteral("weekdays"))
            << "2025-03-08"
            << "2025-03-11" << QStringList{QStringLiteral("08"), QStringLiteral("10"), QStringLiteral("11")};
        // Just the date part of the stored text counts, so 10:00 on the 5th still lands on the
        // 5th.
        QTest::newRow("due day with a time part")
            << makeTask(QStringLiteral("t"), QStringLiteral("2025-03-05T10:00:00")) << "2025-03-01"
            << "2025-03-31" << QStringList{QStringLiteral("05")};
    }
    void recurrence() {
        QFETCH(Task, task);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, days);
        QCOMPARE(shownDays(task, parseLocalDate(first), parseLocalDate(last)), days);
    }

    // The pattern walk agrees with occursOnDate on every day, for all kinds,
    // end dates, statuses and odd stored texts.
    void occurrencesAgreeWithTheRule() {
        // The fixed seed gives the same 3000 tasks on each run, so a failure can be repeated.
        QRandomGenerator rng(12);
        const QStringList kinds{QStringLiteral("none"),     QStringLiteral("daily"),
                                QStringLiteral("weekly"),   QStringLiteral("monthly"),
                                QStringLiteral("weekdays"), QStringLiteral("custom"),
                                QStringLiteral("yearly")};
        const QDate base(2025, 1, 1);
        for (int i = 0; i < 3000; ++i) {
            Task t = makeTask(QStringLiteral("x"), formatLocalDate(base.addDays(rng.bounded(120))),
                              kinds.at(rng.bounded(kinds.size())));
            t.status = rng.bounded(4) == 0 ? 1 : 0;
            // The upper bound is exclusive, so the interval runs from -2 to 8. Zero and negative
            // values are included because the walk must come to an end with them too.
            t.recurrence_interval = rng.bounded(-2, 9);
            // One number out of twelve picks at most one odd text per task: 0 adds a time part to
            // the due date, 1 replaces it with an unpadded date, 2 gives the end date a time part.
            // The other nine leave the texts plain.
            const int odd = rng.bounded(12);
            if (odd == 0)
                t.due_date = *t.due_date + QStringLiteral("T08:00");
            else if (odd == 1)
                t.due_date = QStringLiteral("2025-3-5");
            // About half of the tasks get an end date, and it may lie before the due date. The odd
            // end date in the next line comes second because it has to overwrite this one.
            if (rng.bounded(2)) t.recurrence_end_date = formatLocalDate(base.addDays(rng.bounded(150)));
            if (odd == 2) t.recurrence_end_date = QStringLiteral("2025-02-10T00:00");
            const QDate first = base.addDays(rng.bounded(150));
            // The range covers 1 to 42 days, up to a full month grid, and may begin before or
            // after the due date.
            const QDate last = first.addDays(rng.bounded(42));
            QStringList expected;
            // The expected list asks the rule about one day after another. It is slow but simple,
            // which makes it the measure for the walk.
            for (QDate d = first; d <= last; d = d.addDays(1)) {
                if (occursOnDate(t, formatLocalDate(d))) expected << formatLocalDate(d);
            }
            QStringList got;
            // The lists are compared as a whole, so the walk must report its days in ascending
            // order and none of them twice.
            forEachOccurrence(t, first, last, [&](const QDate &d) { got << formatLocalDate(d); });
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("%1 %2 end %3 status %4 interval %5 range %6..%7")
                                    .arg(*t.due_date, t.recurrence, t.recurrence_end_date.value_or(QString()))
                                    .arg(t.status)
                                    .arg(t.recurrence_interval)
                                    .arg(formatLocalDate(first), formatLocalDate(last))));
        }
    }

    void titleForms_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("week");
        QTest::newRow("one month") << "en"
                                   << "2025-03-12"
                                   << "March 2025"
                                   << "10 - 16 March 2025";
        // 2 April is a Wednesday, so its week begins on 31 March. The week title names both
        // months, while the month title follows the day itself.
        QTest::newRow("two months") << "en"
                                    << "2025-04-02"
                                    << "April 2025"
                                    << "31 Mar - 6 Apr 2025";
        // When the week crosses the new year both ends carry their year. With a shared year, as in
        // the rows above, it stands once at the end.
        QTest::newRow("two years") << "en"
                                   << "2026-01-01"
                                   << "January 2026"
                                   << "29 Dec 2025 - 4 Jan 2026";
        QTest::newRow("Italian") << "it"
                                 << "2025-12-31"
                                 << "Dicembre 2025"
                                 << "29 Dic 2025 - 4 Gen 2026";
    }
    void titleForms() {
        QFETCH(QString, language);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, week);
        QCOMPARE(monthTitle(parseLocalDate(day), language), month);
        QCOMPARE(weekTitle(parseLocalDate(day), language), week);
    }

    void dayTitleAndLabels() {
        CalendarModel m;
        m.setStore(&f->store);
        // No day has been selected yet, so this is the day the model takes from the store's clock.
        QCOMPARE(m.selectedDayLabel(), QStringLiteral("Monday, March 10, 2025"));
        m.setMode(QStringLiteral("day"));
        QCOMPARE(m.title(), QStringLiteral("Monday, March 10, 2025"));
        // The model must follow a language change in the store by itself; nothing is set on it
        // again.
        f->store.setLanguage(QStringLiteral("it"));
        QCOMPARE(m.title(), QStringLiteral("Lunedì 10 marzo 2025"));
        // The title begins with a capital letter, while the label keeps the lower case of Italian
        // weekday names.
        QCOMPARE(m.selectedDayLabel(), QStringLiteral("lunedì 10 marzo 2025"));
        m.setMode(QStringLiteral("month"));
        QCOMPARE(rowOf(*m.days(), QStringLiteral("2025-03-18")).value(QStringLiteral("label")).toString(),
                 QStringLiteral("18 marzo 2025"));
    }

    // The side panel names the selected day itself, whatever the zone; the
    // test runs under several TZ values (see calendar.cmake).
    void headingNamesTheSelectedDay() {
        // Both times lie close to midnight. A date that went through UTC on its way would slip to
        // the day before or after in zones away from it.
        for (const QTime &time : {QTime(0, 30), QTime(23, 30)}) {
            // The clock is set before the model gets the store, because the model's first selected
            // day comes from it.
            f->clock.set(QDateTime(QDate(2026, 12, 18), time));
            CalendarModel m;
            m.setStore(&f->store);
            QCOMPARE(m.selectedDay(), QStringLiteral("2026-12-18"));
            QCOMPARE(m.selectedDayLabel(), QStringLiteral("Friday, December 18, 2026"));
            QCOMPARE(rowOf(*m.days(), QStringLiteral("2026-12-18")).value(QStringLiteral("label")).toString(),
                     QStringLiteral("December 18, 2026"));
        }
    }

    void navigation_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("selected");
        // Today is Monday 10 March 2025.
        QTest::newRow("month next") << "month" << QStringList{"next"} << "2025-04-01"
                                    << "2025-03-10";
        QTest::newRow("month previous twice")
            << "month" << QStringList{"previous", "previous"} << "2025-01-01"
            << "2025-03-10";
        // Going back to today sets the reference to the 10th itself, not to the first of March.
        QTest::newRow("month then today") << "month" << QStringList{"next", "today"} << "2025-03-10"
                                          << "2025-03-10";
        // A week step adds or takes 7 days and leaves the selection alone, as in month mode.
        QTest::newRow("week next") << "week" << QStringList{"next"} << "2025-03-17"
                                   << "2025-03-10";
        QTest::newRow("week previous") << "week" << QStringList{"previous"} << "2025-03-03"
                                       << "2025-03-10";
        // In day mode the reference is the day on screen, so the selection moves along with it.
        QTest::newRow("day next follows") << "day" << QStringList{"next"} << "2025-03-11"
                                          << "2025-03-11";
        QTest::newRow("day previous follows") << "day" << QStringList{"previous", "previous"} << "2025-03-08"
                                              << "2025-03-08";
        // Selecting a day moves the reference as well, so day mode opens on the 20th and one step
        // leads to the 21st.
        QTest::newRow("select, then day")
            << "month" << QStringList{"select:2025-03-20", "mode:day", "next"} << "2025-03-21"
            << "2025-03-21";
        // Switching to day mode does not bring the two dates together: the page shows 1 April
        // while 10 March stays selected.
        QTest::newRow("month nav, then day shows the reference")
            << "month" << QStringList{"next", "mode:day"} << "2025-04-01"
            << "2025-03-10";
        // The arrows add days to the selected day, 10 - 1 = 9 and 9 + 7 = 16, and the reference
        // follows even in month mode.
        QTest::newRow("arrows follow") << "month" << QStringList{"move:-1", "move:7"} << "2025-03-16"
                                       << "2025-03-16";
    }
    void navigation() {
        QFETCH(QString, mode);
        QFETCH(QStringList, steps);
        QFETCH(QString, reference);
        QFETCH(QString, selected);
        CalendarModel m;
        m.setStore(&f->store);
        m.setMode(mode);
        // A step is a plain word, or a word with its argument after the colon. The numbers given
        // to mid() are the lengths of the prefixes with the colon, 7 for "select:" and 5 for
        // "mode:" and "move:".
        for (const QString &s : steps) {
            if (s == u"next")
                m.next();
            else if (s == u"previous")
                m.previous();
            else if (s == u"today")
                m.goToday();
            else if (s.startsWith(u"select:"))
                m.selectDay(s.mid(7));
            else if (s.startsWith(u"mode:"))
                m.setMode(s.mid(5));
            else if (s.startsWith(u"move:"))
                m.moveSelection(s.mid(5).toInt());
        }
        QCOMPARE(m.referenceDate(), reference);
        QCOMPARE(m.selectedDay(), selected);
    }

    void drops_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("dueTime");
        QTest::newRow("month cell keeps the time") << "day:2025-03-20"
                                                   << "2025-03-20"
                                                   << "15:30";
        // The all-day box and the hour rows have no date of their own. They use the day shown in
        // day mode, here the 14th.
        QTest::newRow("all-day box clears it") << "allday"
                                               << "2025-03-14"
                                               << "";
        QTest::newRow("hour row sets it") << "hour:09:00"
                                          << "2025-03-14"
                                          << "09:00";
        QTest::newRow("hour row 20:00") << "hour:20:00"
                                        << "2025-03-14"
                                        << "20:00";
    }
    void drops() {
        QFETCH(QString, target);
        QFETCH(QString, dueDate);
        QFETCH(QString, dueTime);
        CalendarModel m;
        m.setStore(&f->store);
        // The task starts on 11 March at 15:30, so date and time both differ from what the hour
        // rows must set, and a drop that changes just one of them is noticed.
        const Task t = add(QStringLiteral("Dentist"), f->day(1), QStringLiteral("15:30"));
        m.selectDay(QStringLiteral("2025-03-14"));
        m.setMode(QStringLiteral("day"));
        bool moved = false;
        if (target.startsWith(u"day:"))
            moved = m.dropOnDay(t.id, target.mid(4));
        else if (target == u"allday")
            moved = m.dropOnAllDay(t.id);
        else
            moved = m.dropOnHour(t.id, target.mid(5));
        QVERIFY(moved);
        // The task is read again from the store, because t is a copy from before the drop.
        const Task *after = f->store.findTask(t.id);
        QCOMPARE(after->due_date.value_or(QString()), dueDate);
        QCOMPARE(after->due_time.value_or(QString()), dueTime);
        QCOMPARE(after->title, t.title);
    }

    void dropsThatDoNothing() {
        CalendarModel m;
        m.setStore(&f->store);
        const Task t = add(QStringLiteral("Stay"), f->day(0));
        const QList<Task> before = f->store.tasks();
        // Four reasons to refuse a drop: no id, an unknown id, a text that is not a date, and an
        // hour before the first row at 08:00. Each returns false.
        QVERIFY(!m.dropOnDay(QString(), QStringLiteral("2025-03-20")));
        QVERIFY(!m.dropOnDay(QStringLiteral("no-such-id"), QStringLiteral("2025-03-20")));
        QVERIFY(!m.dropOnDay(t.id, QStringLiteral("not a day")));
        QVERIFY(!m.dropOnHour(t.id, QStringLiteral("07:00")));
        // The full lists are compared, so a refused drop may not alter another field or the order
        // either.
        QCOMPARE(f->store.tasks(), before);
    }

    // Dropping a later occurrence moves the series' own due date.
    void dropAnOccurrenceMovesTheSeries() {
        CalendarModel m;
        m.setStore(&f->store);
        const Task t = add(QStringLiteral("Standup"), f->day(0), std::nullopt, 0, QStringLiteral("daily"));
        QVERIFY(m.dropOnDay(t.id, QStringLiteral("2025-03-20")));
        QCOMPARE(*f->store.findTask(t.id)->due_date, QStringLiteral("2025-03-20"));
        // The series now begins on the 20th, so the 19th loses its occurrence, while the 21st
        // keeps one from the daily pattern.
        QCOMPARE(rowOf(*m.days(), QStringLiteral("2025-03-19")).value(QStringLiteral("count")).toInt(), 0);
        QCOMPARE(rowOf(*m.days(), QStringLiteral("2025-03-21")).value(QStringLiteral("count")).toInt(), 1);
    }

    void dayModeHours() {
        CalendarModel m;
        QAbstractItemModelTester tester(m.hours());
        m.setStore(&f->store);
        const QString day = f->day(0);
        add(QStringLiteral("early"), day, QStringLiteral("07:30"));
        // The hour is stored without its leading zero and must still be found in the 09:00 row.
        add(QStringLiteral("nine"), day, QStringLiteral("9:15"));
        add(QStringLiteral("late"), day, QStringLiteral("21:00"));
        add(QStringLiteral("eight pm"), day, QStringLiteral("20:45"));
        // A time of blanks counts as no time, so this task belongs in the all-day box.
        add(QStringLiteral("blank time"), day, QStringLiteral(" "));
        add(QStringLiteral("whole day"), day);
        m.setMode(QStringLiteral("day"));
        // The rows run from 08:00 to 20:00, both included, which makes 13.
        QCOMPARE(m.hours()->rowCount(), 13);
        QCOMPARE(m.hours()->rows().first().value(QStringLiteral("time")).toString(), QStringLiteral("08:00"));
        QCOMPARE(titles(rowOf(*m.hours(), QStringLiteral("09:00")).value(QStringLiteral("tasks")).toList()),
                 QStringList{QStringLiteral("nine")});
        QCOMPARE(titles(rowOf(*m.hours(), QStringLiteral("20:00")).value(QStringLiteral("tasks")).toList()),
                 QStringList{QStringLiteral("eight pm")});
        QCOMPARE(titles(m.allDay()),
                 QStringList({QStringLiteral("whole day"), QStringLiteral("blank time")}));
        int inRows = 0;
        for (const QVariantMap &r : m.hours()->rows())
            inRows += int(r.value(QStringLiteral("tasks")).toList().size());
        // Of the four timed tasks just "nine" and "eight pm" fall into a row. 07:30 and 21:00 lie
        // outside the hours and must not be squeezed into the first or last one.
        QCOMPARE(inRows, 2);
        // The side panel lists every task of the day, 07:30 and 21:00 included,
        // times in text order (so the unpadded "9:15" comes last).
        QCOMPARE(
            titles(*m.dayTasks()),
            QStringList({QStringLiteral("whole day"), QStringLiteral("blank time"), QStringLiteral("early"),
                         QStringLiteral("eight pm"), QStringLiteral("late"), QStringLiteral("nine")}));
    }

    void colours() {
        CalendarModel m;
        m.setStore(&f->store);
        const Project p = f->project(QStringLiteral("Work"), std::nullopt, QStringLiteral("#ef4444"));
        NewTask args;
        args.title = QStringLiteral("in project");
        args.due_date = f->day(0);
        args.project_id = p.id;
        QVERIFY(f->store.addTask(args).ok());
        args.title = QStringLiteral("gone project");
        // The store accepts a project id that matches no project. The row then falls back to the
        // grey colour and an empty project name.
        args.project_id = QStringLiteral("missing");
        QVERIFY(f->store.addTask(args).ok());
        // Looking rows up by title keeps the checks free of the order in which the side panel
        // lists them.
        QHash<QString, QVariantMap> byTitle;
        for (const QVariantMap &r : m.dayTasks()->rows())
            byTitle.insert(r.value(QStringLiteral("title")).toString(), r);
        QCOMPARE(byTitle.value(QStringLiteral("in project")).value(QStringLiteral("color")).toString(),
                 QStringLiteral("#ef4444"));
        QCOMPARE(byTitle.value(QStringLiteral("in project")).value(QStringLiteral("project")).toString(),
                 QStringLiteral("Work"));
        QCOMPARE(byTitle.value(QStringLiteral("gone project")).value(QStringLiteral("color")).toString(),
                 QStringLiteral("#a1a1aa"));
        QCOMPARE(byTitle.value(QStringLiteral("gone project")).value(QStringLiteral("project")).toString(),
                 QString());
    }

    void sidePanelAdds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("dueTime");
        QTest::addColumn<QString>("preview");
        QTest::newRow("no date words: the selected day") << "Buy milk"
                                                         << "Buy milk"
                                                         << "2025-03-15"
                                                         << ""
                                                         << "";
        // "tomorrow" counts from today, the 10th, and not from the selected 15th, so the task is
        // due on the 11th.
        QTest::newRow("tomorrow wins") << "Buy milk tomorrow"
                                       << "Buy milk"
                                       << "2025-03-11"
                                       << ""
                                       << "Mar 11";
        // A time without a date leaves the selected day in force. No date is previewed, but
        // hasPreview must still be true because of the time.
        QTest::newRow("a time keeps the selected day") << "Call at 15:30"
                                                       << "Call"
                                                       << "2025-03-15"
                                                       << "15:30"
                                                       << "";
    }
    void sidePanelAdds() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, dueDate);
        QFETCH(QString, dueTime);
        QFETCH(QString, preview);
        CalendarModel m;
        m.setStore(&f->store);
        m.selectDay(QStringLiteral("2025-03-15"));
        m.setQuickText(text);
        QCOMPARE(m.previewDate(), preview);
        QCOMPARE(m.hasPreview(), !preview.isEmpty() || !dueTime.isEmpty());
        QVERIFY(m.addQuickTask());
        // A successful add empties the text field, ready for the next task.
        QCOMPARE(m.quickText(), QString());
        // A new task is put first in the store's list, so first() is the one just added.
        const Task &t = f->store.tasks().first();
        QCOMPARE(t.title, title);
        QCOMPARE(t.due_date.value_or(QString()), dueDate);
        QCOMPARE(t.due_time.value_or(QString()), dueTime);
        QCOMPARE(t.priority, 0);
        QVERIFY(!hasValue(t.project_id));
        QCOMPARE(t.recurrence, QStringLiteral("none"));
    }

    // Priority, project and recurrence typed in the quick add reach the task.
    void sidePanelAddsTheWholeTask() {
        CalendarModel m;
        m.setStore(&f->store);
        // The project has to exist before the text is set, since the parser matches the typed name
        // against the store's projects.
        const Project p = f->project(QStringLiteral("Casa Nuova"));
        m.selectDay(QStringLiteral("2025-03-15"));
        // One text carries all the fields: p1 becomes priority 3, +casanuova finds "Casa Nuova"
        // despite the space and the capitals, and 30/6/2030 is read with the day first although
        // the language is English.
        m.setQuickText(QStringLiteral("Water every 3 days p1 +casanuova until 30/6/2030 15:00"));
        QVERIFY(m.hasPreview());
        QCOMPARE(m.parsedProjectName(), p.name);
        QVERIFY(m.addQuickTask());
        const Task &t = f->store.tasks().first();
        QCOMPARE(t.title, QStringLiteral("Water"));
        QCOMPARE(t.priority, 3);
        QCOMPARE(t.project_id, OptText(p.id));
        QCOMPARE(t.recurrence, QStringLiteral("custom"));
        QCOMPARE(t.recurrence_interval, 3);
        QCOMPARE(t.recurrence_end_date, OptText(QStringLiteral("2030-06-30")));
        QCOMPARE(t.due_date, OptText(f->day(0)));  // every 3 days starts today
        QCOMPARE(t.due_time, OptText(QStringLiteral("15:00")));
    }

    // Moving to another month keeps the selected day's rows; a change in the
    // store still reaches them while that day is off screen.
    void sidePanelFollowsTheStoreWhileItsDayIsNotShown() {
        CalendarModel m;
        m.setStore(&f->store);
        const Project p = f->project(QStringLiteral("Work"));
        NewTask args;
        args.title = QStringLiteral("report");
        args.due_date = f->day(0);
        args.project_id = p.id;
        const auto t = f->store.addTask(args);
        QVERIFY(t.ok());
        // This leaves March, so 10 March, still the selected day, is no longer in the month on
        // screen.
        m.next();
        // Flattens each row to title|project|completed, so that one comparison covers the three
        // values and the order.
        const auto side = [&m] {
            QStringList rows;
            for (const QVariantMap &r : m.dayTasks()->rows())
                rows << r.value(QStringLiteral("title")).toString() + QLatin1Char('|') +
                            r.value(QStringLiteral("project")).toString() + QLatin1Char('|') +
                            r.value(QStringLiteral("completed")).toString();
            return rows;
        };
        QCOMPARE(side(), QStringList{QStringLiteral("report|Work|false")});
        // Three kinds of change follow while the day is hidden: a new task, a toggled status and a
        // renamed project. Each has to reach the side panel.
        add(QStringLiteral("call"), f->day(0), QStringLiteral("09:00"));
        QVERIFY(f->store.toggleTaskStatus(t.value().id).ok());
        Project renamed = p;
        renamed.name = QStringLiteral("Office");
        QVERIFY(f->store.updateProject(renamed).ok());
        m.next();
        // "report" stays ahead of the newer "call" because it has no time, and being completed
        // does not move it down.
        QCOMPARE(side(), (QStringList{QStringLiteral("report|Office|true"), QStringLiteral("call||false")}));
        // Two steps back undo the two steps forward. With March on screen again the rows must be
        // the same as those kept while it was hidden.
        m.previous();
        m.previous();
        QCOMPARE(side(), (QStringList{QStringLiteral("report|Office|true"), QStringLiteral("call||false")}));
    }

    void blankTextAddsNothing() {
        CalendarModel m;
        m.setStore(&f->store);
        const auto before = f->store.tasks().size();
        m.setQuickText(QStringLiteral("   "));
        QVERIFY(!m.canAdd());
        QVERIFY(!m.addQuickTask());
        QCOMPARE(f->store.tasks().size(), before);
        // A refused add leaves the text as typed, unlike a successful one, which clears it.
        QCOMPARE(m.quickText(), QStringLiteral("   "));
    }

    void dragLook() {
        CalendarModel m;
        // Dragging needs no store. The spy counts one signal for the start and one for the end, so
        // clearing the id is announced too.
        QSignalSpy spy(&m, &CalendarModel::draggedTaskIdChanged);
        m.startDrag(QStringLiteral("a"));
        QCOMPARE(m.draggedTaskId(), QStringLiteral("a"));
        m.endDrag();
        QCOMPARE(m.draggedTaskId(), QString());
        QCOMPARE(spy.count(), 2);
    }

    // A click on a chip opens the task and leaves the selected day alone.
    void openTaskKeepsTheDay() {
        CalendarModel m;
        m.setStore(&f->store);
        // The task lies five days after today, so the check below would notice if opening it also
        // selected its day.
        const Task t = add(QStringLiteral("Open me"), f->day(5));
        m.openTask(t.id);
        QCOMPARE(f->store.selectedTaskId(), t.id);
        QCOMPARE(m.selectedDay(), f->day(0));
    }
};

QTEST_GUILESS_MAIN(TestCalendar)
#include "test_calendar.moc"
