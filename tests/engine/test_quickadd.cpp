/*
 * Checks how typed text, the form's controls and the list it was opened from combine into one new
 * task. A form goes either straight to quickAddTask or, with a parsed ListFilter, to
 * newTaskFromForm, and the resulting fields are compared. A control set by hand beats typed words,
 * and these beat the list. Rows that expect a date are judged against a fixed moment, Wednesday 5
 * March 2025 at 10:00. The last test covers ListFilter alone, from text to kind and id and back.
 */
#include "quickadd.h"

#include <QTest>

using namespace vantrel;

// Lets a whole form be a table column. The macro must stand at global scope and before the first
// use of the type in a column.
Q_DECLARE_METATYPE(vantrel::QuickAddForm)

namespace {

// Sets only the text and leaves the controls at their defaults, so a row that changes one control
// tests just that control against the text.
QuickAddForm form(const QString &text) {
    QuickAddForm f;
    f.text = text;
    return f;
}

}  // namespace

class TestQuickAdd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rules_data() {
        QTest::addColumn<QuickAddForm>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("date");  // "" for none
        QTest::addColumn<QString>("time");
        // An optional, so that no reminder and a reminder of 0 minutes remain different values.
        QTest::addColumn<OptInt>("reminder");

        // Now is Wednesday 5 March 2025, 10:00.
        QTest::newRow("time alone gives today") << form("Call mom 15:30") << "Call mom"
                                                << "2025-03-05"
                                                << "15:30" << OptInt();
        QTest::newRow("no date, no time: no date") << form("Call mom") << "Call mom"
                                                   << ""
                                                   << "" << OptInt();
        // The date word is taken out and nothing remains, yet a task is still returned. Only text
        // that is blank from the start gives none.
        QTest::newRow("date word alone: empty title") << form("tomorrow") << ""
                                                      << "2025-03-06"
                                                      << "" << OptInt();

        // The text alone would give 6 March at 10:00. The picked date replaces only the day: the
        // typed time is still used, and both typed parts leave the title.
        QuickAddForm picked = form("Chiamare il dentista domani alle 10");
        picked.date = QStringLiteral("2025-04-01");
        QTest::newRow("picked date wins, the typed one still leaves the title")
            << picked << "Chiamare il dentista"
            << "2025-04-01"
            << "10:00" << OptInt();

        // 07:15 has already passed at 10:00, but the task is still dated today and not moved to
        // tomorrow.
        QuickAddForm pickedTime = form("Gym");
        pickedTime.time = QStringLiteral("07:15");
        QTest::newRow("picked time alone gives today") << pickedTime << "Gym"
                                                       << "2025-03-05"
                                                       << "07:15" << OptInt();

        // The typed 6pm loses to the picked time but is removed from the title all the same.
        QuickAddForm pickedBoth = form("Gym at 6pm");
        pickedBoth.time = QStringLiteral("07:15");
        QTest::newRow("picked time wins") << pickedBoth << "Gym"
                                          << "2025-03-05"
                                          << "07:15" << OptInt();

        // The control delivers its minutes as text, which becomes a number in the task.
        QuickAddForm reminder = form("Pay rent");
        reminder.reminder = QStringLiteral("30");
        QTest::newRow("reminder in minutes") << reminder << "Pay rent"
                                             << ""
                                             << "" << OptInt(30);
        // Each row keeps its own copy of the form, so changing the variable here does not affect
        // the row above.
        reminder.reminder = QStringLiteral("0");
        QTest::newRow("reminder at the due time is a value") << reminder << "Pay rent"
                                                             << ""
                                                             << "" << OptInt(0);
    }

    void rules() {
        QFETCH(QuickAddForm, input);
        QFETCH(QString, title);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(OptInt, reminder);

        // The project list is empty, so no project can be assigned, as checked below.
        const auto task = quickAddTask(input, {}, QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        // Ends the test before the optional is dereferenced below.
        QVERIFY(task.has_value());
        QCOMPARE(task->title, title);
        // An unset field is turned into empty text so that it can be compared with a plain string
        // column.
        QCOMPARE(task->due_date.value_or(QString()), date);
        QCOMPARE(task->due_time.value_or(QString()), time);
        // Compared as an optional, because value_or(0) would make an unset reminder look like one
        // at the due time.
        QCOMPARE(task->reminder_1, reminder);
        QCOMPARE(task->reminder_2, std::nullopt);
        QCOMPARE(task->project_id, std::nullopt);
        QCOMPARE(task->description, QString());
    }

    void blankTextSavesNothing() {
        // A blank and a tab count as no text. The real clock does no harm here, as there is no
        // date to compare.
        QCOMPARE(quickAddTask(form(" \t "), {}, QDateTime::currentDateTime()).has_value(), false);
    }

    void formOptionsCarryOver() {
        QuickAddForm f = form("Stretch");
        f.priority = 2;
        f.recurrence = QStringLiteral("custom");
        // Set below the minimum on purpose; the task must come out with 1, as the next-occurrence
        // step needs a positive interval.
        f.interval = 0;  // the form never goes below 1
        f.until = QStringLiteral("2025-06-30");
        const auto task = quickAddTask(f, {}, QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        QCOMPARE(task->priority, 2);
        QCOMPARE(task->recurrence, QStringLiteral("custom"));
        QCOMPARE(task->recurrence_interval, 1);
        QCOMPARE(task->recurrence_end_date, OptText(QStringLiteral("2025-06-30")));
    }

    // The list the form adds to decides the project and whether "no date" means today.
    void listContext_data() {
        QTest::addColumn<QString>("list");  // "" for the quick-add window
        QTest::addColumn<QString>("pickedProject");
        QTest::addColumn<QString>("project");  // "" for none
        QTest::addColumn<QString>("date");

        // Only today's list fills in a missing date; the week's list in the next row does not,
        // although today lies within the week.
        QTest::newRow("today's list dates it today") << "today"
                                                     << ""
                                                     << ""
                                                     << "2025-03-05";
        QTest::newRow("week's list leaves it undated") << "week"
                                                       << ""
                                                       << ""
                                                       << "";
        // No control is set, so the project comes from the list's own id.
        QTest::newRow("project's list puts it there") << "p1"
                                                      << ""
                                                      << "p1"
                                                      << "";
        QTest::newRow("the pick wins over the project's list") << "p1"
                                                               << "p2"
                                                               << "p2"
                                                               << "";
        QTest::newRow("a tag's list takes only the pick") << "tag:t"
                                                          << "p2"
                                                          << "p2"
                                                          << "";
        // The text is not one of the fixed list names, so it is read as a project id. No project
        // in the list has that id, and the task is left without one instead of pointing at a
        // missing record.
        QTest::newRow("a project that is gone is dropped") << "gone"
                                                           << ""
                                                           << ""
                                                           << "";
        // A fixed list name must not end up as a project id.
        QTest::newRow("the focus timer gives no project") << "pomodoro"
                                                          << ""
                                                          << ""
                                                          << "";
        QTest::newRow("quick-add files into the picked project") << ""
                                                                 << "p2"
                                                                 << "p2"
                                                                 << "";
    }

    void listContext() {
        QFETCH(QString, list);
        QFETCH(QString, pickedProject);
        QFETCH(QString, project);
        QFETCH(QString, date);
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        // The only projects known to the call; an id outside these two cannot be assigned.
        const QList<Project> projects{Project{QStringLiteral("p1"), QStringLiteral("One"), {}, {}, {}, {}},
                                      Project{QStringLiteral("p2"), QStringLiteral("Two"), {}, {}, {}, {}}};
        QuickAddForm f = form(QStringLiteral("Write"));
        f.project = pickedProject;
        // Without a list the form goes through quickAddTask, which takes no filter. The other rows
        // exercise the same form with a parsed one.
        const auto task = list.isEmpty() ? quickAddTask(f, projects, now)
                                         : newTaskFromForm(f, ListFilter::parse(list), projects, now);
        QVERIFY(task.has_value());
        QCOMPARE(task->project_id.value_or(QString()), project);
        QCOMPARE(task->due_date.value_or(QString()), date);
    }

    // What the text says and what the controls say: a control set by hand
    // wins; a typed "+Name" wins over the list's project.
    void textAndControls_data() {
        QTest::addColumn<QString>("list");  // "" for the quick-add window
        QTest::addColumn<QuickAddForm>("input");
        QTest::addColumn<QString>("title");
        // The cells are written as qint64(...) because QTest requires exactly the column's type; a
        // plain int would not be accepted.
        QTest::addColumn<qint64>("priority");
        QTest::addColumn<QString>("project");  // "" for none
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<QString>("until");  // "" for none

        // In the text p1 is a priority mark and becomes the value 3; it has nothing to do with the
        // project id p1. The name +Two is looked up and gives the id p2. All three parts leave the
        // title.
        QTest::newRow("all read from the text")
            << "inbox" << form("Rent every month p1 +Two") << "Rent" << qint64(3) << "p2"
            << "monthly" << qint64(1) << "";
        // A count of days has no kind of its own: it becomes custom with an interval of 3.
        QTest::newRow("every n days") << "inbox" << form("Water every 3 days") << "Water" << qint64(0) << ""
                                      << "custom" << qint64(3) << "";
        // The typed mark would give 3. The picked 1 is used instead, but the mark is still cut
        // from the title.
        QuickAddForm priority = form("Call p1");
        priority.priority = 1;
        QTest::newRow("a picked priority wins") << "inbox" << priority << "Call" << qint64(1) << ""
                                                << "none" << qint64(1) << "";
        // The typed interval goes together with the typed recurrence, so weekly gets 1 and not 3.
        // The end date is judged separately and stays: 30/6 is read day first and takes the year
        // 2025.
        QuickAddForm recurrence = form("Water every 3 days until 30/6");
        recurrence.recurrence = QStringLiteral("weekly");
        QTest::newRow("a picked recurrence wins, the typed end date stays")
            << "inbox" << recurrence << "Water" << qint64(0) << ""
            << "weekly" << qint64(1) << "2025-06-30";
        // Only the end date is replaced; the recurrence still comes from the text.
        QuickAddForm until = form("Pills every day until 31/12/2025");
        until.until = QStringLiteral("2025-06-30");
        QTest::newRow("a picked end date wins") << "inbox" << until << "Pills" << qint64(0) << ""
                                                << "daily" << qint64(1) << "2025-06-30";
        // The name matches project Two despite the lower-case letter, and it overrides p1, the
        // project of the list.
        QTest::newRow("+Name wins over the list's project")
            << "p1" << form("Write +two") << "Write" << qint64(0) << "p2"
            << "none" << qint64(1) << "";
        // The typed name loses to the control but does not stay in the title.
        QuickAddForm picked = form("Write +two");
        picked.project = QStringLiteral("p1");
        QTest::newRow("a picked project wins over +Name") << "inbox" << picked << "Write" << qint64(0) << "p1"
                                                          << "none" << qint64(1) << "";
        QTest::newRow("quick-add takes the typed project")
            << "" << form("Write +Two") << "Write" << qint64(0) << "p2"
            << "none" << qint64(1) << "";
        // The range is a start position and a length: in this text, "every day" begins at 11 and
        // is 9 characters long. Words in a kept range are not interpreted, so the recurrence
        // remains none.
        QuickAddForm kept = form("Meet Paris every day");
        kept.keptAsText = {TextRange{11, 9}};
        QTest::newRow("switched-off words stay in the title")
            << "inbox" << kept << "Meet Paris every day" << qint64(0) << ""
            << "none" << qint64(1) << "";
    }

    void textAndControls() {
        QFETCH(QString, list);
        QFETCH(QuickAddForm, input);
        QFETCH(QString, title);
        QFETCH(qint64, priority);
        QFETCH(QString, project);
        QFETCH(QString, recurrence);
        QFETCH(qint64, interval);
        QFETCH(QString, until);
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
        const QList<Project> projects{Project{QStringLiteral("p1"), QStringLiteral("One"), {}, {}, {}, {}},
                                      Project{QStringLiteral("p2"), QStringLiteral("Two"), {}, {}, {}, {}}};
        // The same two paths as in listContext, so the order of precedence is checked with and
        // without a list.
        const auto task = list.isEmpty() ? quickAddTask(input, projects, now)
                                         : newTaskFromForm(input, ListFilter::parse(list), projects, now);
        QVERIFY(task.has_value());
        QCOMPARE(task->title, title);
        QCOMPARE(task->priority, priority);
        QCOMPARE(task->project_id.value_or(QString()), project);
        QCOMPARE(task->recurrence, recurrence);
        // Checked for non-recurring tasks too, where the interval must stay at 1.
        QCOMPARE(task->recurrence_interval, interval);
        QCOMPARE(task->recurrence_end_date.value_or(QString()), until);
    }

    void listFilterText_data() {
        QTest::addColumn<QString>("text");
        // The kind is held as an int, so the enum needs no metatype registration to be a column.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        using K = ListFilter::Kind;
        QTest::newRow("today") << "today" << int(K::Today) << "";
        QTest::newRow("week") << "week" << int(K::Week) << "";
        QTest::newRow("overdue") << "overdue" << int(K::Overdue) << "";
        QTest::newRow("inbox") << "inbox" << int(K::Inbox) << "";
        QTest::newRow("calendar") << "calendar" << int(K::Calendar) << "";
        QTest::newRow("pomodoro") << "pomodoro" << int(K::Pomodoro) << "";
        // The prefix is cut off and only the rest is the id.
        QTest::newRow("tag") << "tag:abc-1" << int(K::Tag) << "abc-1";
        // Any text that is neither a fixed name nor a tag is taken whole as a project id, so
        // parsing does not reject an unknown name.
        QTest::newRow("project") << "5f0c-77" << int(K::Project) << "5f0c-77";
        // Names are matched with their case, so a capital letter is enough to turn a fixed list
        // into a project id.
        QTest::newRow("upper case is a project id") << "Today" << int(K::Project) << "Today";
    }

    void listFilterText() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, id);
        const ListFilter f = ListFilter::parse(text);
        QCOMPARE(int(f.kind()), kind);
        QCOMPARE(f.id(), id);
        // Formatting must give back the exact input, so a filter can be stored as text and parsed
        // again without changing its meaning.
        QCOMPARE(f.format(), text);
    }
};

QTEST_GUILESS_MAIN(TestQuickAdd)
#include "test_quickadd.moc"
