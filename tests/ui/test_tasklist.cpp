// The task list's view-model and the add form: headings, selection into
// cards, due labels and the overdue rule, tag chips, and the add rules.
#include "addtaskform.h"
#include "catalogue.h"
#include "dates.h"
#include "tasklistmodel.h"
#include "test_sidebar_fixture.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// One piece of a row as short text: "head:<name>", "<title>", "end",
// "empty", "toggle:<n>", "done:<title>", "filler", "none".
QString pieceText(int kind, const QString &groupName, const QString &title, const QString &count) {
    // Takes plain values instead of a model index, because the left half of a row comes from roles
    // and the right half from a map. Both go through this one switch.
    switch (kind) {
        case TaskListModel::GroupHead:
            return QStringLiteral("head:") + groupName;
        case TaskListModel::TaskRow:
            return title;
        case TaskListModel::GroupEnd:
            return QStringLiteral("end");
        case TaskListModel::EmptyNote:
            return QStringLiteral("empty");
        case TaskListModel::CompletedToggle:
            return QStringLiteral("toggle:") + count;
        case TaskListModel::CompletedRow:
            return QStringLiteral("done:") + title;
        case TaskListModel::CardFiller:
            return QStringLiteral("filler");
        // Covers the empty half beside an odd last card, which shows up as "head:Home | none".
        default:
            return QStringLiteral("none");
    }
}

// The model's rows as short text; a line of two cards as "<left> | <right>".
QStringList layout(const TaskListModel &m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r);
        QString text = pieceText(
            i.data(TaskListModel::KindRole).toInt(), i.data(TaskListModel::GroupNameRole).toString(),
            i.data(TaskListModel::TitleRole).toString(), i.data(TaskListModel::GroupCountRole).toString());
        // Only a split row has a right half. In one column the text stays without the " | " part,
        // so the two layouts cannot be mistaken for each other.
        if (i.data(TaskListModel::SplitRole).toBool()) {
            const QVariantMap right = i.data(TaskListModel::RightRole).toMap();
            text += QStringLiteral(" | ") + pieceText(right.value(QStringLiteral("kind")).toInt(),
                                                      right.value(QStringLiteral("groupName")).toString(),
                                                      right.value(QStringLiteral("title")).toString(),
                                                      right.value(QStringLiteral("groupCount")).toString());
        }
        out << text;
    }
    return out;
}

// Finds the first row whose own title matches. Titles in the right half of a split row are not
// looked at, so use it on one-column layouts. With no match it returns an invalid index, whose
// data reads as empty.
QModelIndex rowOf(const TaskListModel &m, const QString &title) {
    for (int r = 0; r < m.rowCount(); ++r) {
        if (m.index(r).data(TaskListModel::TitleRole).toString() == title) return m.index(r);
    }
    return {};
}

}  // namespace

// Most tests fill a ScreenFixture, attach a model or form to its store and compare the outcome as
// short text. The slots ending in _data feed the slot of the same name, which Qt Test runs once
// per row.
class TestTaskList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headings();
    void groupedSmartListWithCompletedSection();
    void twoColumnsPairTheCards();
    void projectListIsFlatAndEmptyNoteShows();
    void structuralChangesKeepTheOtherRows();
    void dueLabelAndOverdueRule_data();
    void dueLabelAndOverdueRule();
    void tagChipsInTheirColours();
    void addForm_data();
    void addForm();
    void addFormResetsAndPreviews();
    void addFormTakesWhatTheTextNames();
    void intervalFromText_data();
    void intervalFromText();
};

void TestTaskList::headings() {
    ScreenFixture f;
    // One project has a colour and the other has none, so both the project's own colour and the
    // grey fallback "#6b7280" are reached below.
    const Project work = f.project(QStringLiteral("Work"), std::nullopt, QStringLiteral("#8b5cf6"));
    const Project bare = f.project(QStringLiteral("Bare"));
    const Tag home = f.tag(QStringLiteral("Home"), QStringLiteral("#ec4899"));
    const QString en = QStringLiteral("en");
    auto h = [&](const QString &filter) {
        return listHeading(ListFilter::parse(filter), f.store.projects(), f.store.tags(), en);
    };
    // Expected words come from the same catalogue as the headings, so rewording a translation does
    // not break this test.
    auto text = [&](const char *key) { return translate(QString::fromLatin1(key), en); };

    // The parentheses around each braced value are needed: without them the preprocessor would
    // take the comma inside the braces as separating another macro argument.
    QCOMPARE(h("inbox"), (ListHeading{text("all_tasks"), "#14b8a6"}));
    QCOMPARE(h("today"), (ListHeading{text("today"), "#ef4444"}));
    QCOMPARE(h("week"), (ListHeading{text("next_7_days"), "#3b82f6"}));
    QCOMPARE(h("overdue"), (ListHeading{text("overdue"), "#ef4444"}));
    QCOMPARE(h("tag:" + home.id), (ListHeading{text("tags") + ": Home", "#ec4899"}));
    // A tag id that matches nothing leaves out the ": name" part and falls back to grey.
    QCOMPARE(h("tag:nope"), (ListHeading{text("tags"), "#6b7280"}));
    QCOMPARE(h(work.id), (ListHeading{"Work", "#8b5cf6"}));
    QCOMPARE(h(bare.id), (ListHeading{"Bare", "#6b7280"}));
    // Text that is neither a smart list nor a tag filter is looked up as a project id. When no
    // project has that id, the heading falls back to a general word in grey.
    QCOMPARE(h("unknown"), (ListHeading{text("task_count_plural"), "#6b7280"}));
}

void TestTaskList::groupedSmartListWithCompletedSection() {
    ScreenFixture f;
    f.store.setLanguage(QStringLiteral("en"));
    const Project work = f.project(QStringLiteral("Work"));
    const Project home = f.project(QStringLiteral("Home"));
    // addTask puts new tasks first: the store order is the reverse of these calls.
    f.task(QStringLiteral("home today"), f.day(0), home.id);
    f.task(QStringLiteral("work today"), f.day(0), work.id);
    f.task(QStringLiteral("loose today"), f.day(0));
    // Carries a project id that no project has. This task appears in no row of the layout expected
    // below.
    f.task(QStringLiteral("lost project"), f.day(0), QStringLiteral("gone"));
    f.task(QStringLiteral("done today"), f.day(0), std::nullopt, 1);
    f.task(QStringLiteral("overdue"), f.day(-1));

    TaskListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);
    QVERIFY(model.grouped());
    const QString inbox = translate(QStringLiteral("inbox"), QStringLiteral("en"));
    // Tasks without a project come first under the inbox heading, then the projects in the order
    // they were created, although their tasks were added the other way round. "overdue" is dated
    // yesterday and so is not part of today's list. The closed completed section shows only its
    // toggle and count.
    QCOMPARE(layout(model), (QStringList{"head:" + inbox, "loose today", "end", "head:Work", "work today",
                                         "end", "head:Home", "home today", "end", "toggle:1"}));
    // Three cards of three rows each fill rows 0 to 8, so the toggle is row 9 and the first
    // completed task is row 10.
    model.setCompletedOpen(true);
    QCOMPARE(layout(model).mid(9), (QStringList{"toggle:1", "done:done today"}));

    // Up and Down walk the task rows across cards into the open completed
    // section and stop at the ends.
    const auto id = [&](const char *title) {
        return rowOf(model, QLatin1String(title)).data(TaskListModel::TaskIdRole).toString();
    };
    // With no current task, going down starts at the first task and going up starts at the last,
    // which here lies in the open completed section.
    QCOMPARE(model.adjacentTask(QString(), 1), id("loose today"));
    QCOMPARE(model.adjacentTask(QString(), -1), id("done today"));
    QCOMPARE(model.adjacentTask(id("loose today"), 1), id("work today"));
    // The step passes over the card's end row and the toggle, since only rows that hold a task
    // count.
    QCOMPARE(model.adjacentTask(id("home today"), 1), id("done today"));
    QCOMPARE(model.adjacentTask(id("done today"), 1), id("done today"));
    QCOMPARE(model.adjacentTask(id("loose today"), -1), id("loose today"));
    // An id that is not in the list is treated like no current task.
    QCOMPARE(model.adjacentTask(QStringLiteral("gone"), 1), id("loose today"));
    QCOMPARE(model.rowOfTask(id("done today")), 10);
    QCOMPARE(model.rowOfTask(QStringLiteral("gone")), -1);

    // Completing a task moves it into the completed section.
    const QString loose = f.store.tasks().at(3).id;  // "loose today"
    // Index 3 follows from newest first: "overdue" is 0, "done today" 1, "lost project" 2 and
    // "loose today" 3.
    QVERIFY(f.store.toggleTaskStatus(loose).ok());
    // The inbox card disappears together with its last open task. Completed tasks keep the store's
    // order, so "done today" stays ahead of "loose today" although it was completed earlier.
    QCOMPARE(layout(model), (QStringList{"head:Work", "work today", "end", "head:Home", "home today", "end",
                                         "toggle:2", "done:done today", "done:loose today"}));
}

void TestTaskList::twoColumnsPairTheCards() {
    ScreenFixture f;
    f.store.setLanguage(QStringLiteral("en"));
    const Project work = f.project(QStringLiteral("Work"));
    const Project home = f.project(QStringLiteral("Home"));
    // Since new tasks go first, "work 2" is added before "work 1" to make them appear as 1 and
    // then 2.
    f.task(QStringLiteral("home"), f.day(0), home.id);
    f.task(QStringLiteral("work 2"), f.day(0), work.id);
    f.task(QStringLiteral("work 1"), f.day(0), work.id);
    f.task(QStringLiteral("loose"), f.day(0));
    f.task(QStringLiteral("done"), f.day(0), std::nullopt, 1);

    TaskListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);
    model.setCompletedOpen(true);
    // Kept as the reference for both returns to one column below, once straight after a switch to
    // two and once after a visit to a project's list.
    const QStringList oneColumn = layout(model);
    model.setColumns(2);
    model.setColumns(1);
    QCOMPARE(layout(model), oneColumn);
    model.setColumns(2);
    const QString inbox = translate(QStringLiteral("inbox"), QStringLiteral("en"));
    // The shorter card is filled out to the other's end; an odd last card
    // stands alone at the left; the completed section spans the width.
    QCOMPARE(layout(model),
             (QStringList{"head:" + inbox + " | head:Work", "loose | work 1", "filler | work 2", "end | end",
                          "head:Home | none", "home | none", "end | none", "toggle:1", "done:done"}));
    // Keys and rows go card by card as in one column.
    const auto id = [&](const char *title) {
        // Looks the id up in the store, because rowOf reads only the left half of a row and "work
        // 1" and "work 2" stand in the right one.
        for (const Task &t : f.store.tasks()) {
            if (t.title == QLatin1String(title)) return t.id;
        }
        // Has to be a QString like the return in the loop, since the lambda's return type is
        // deduced from both.
        return QString();
    };
    // The next task after "loose" is the one beside it, because its own card ends there. From
    // "work 2" the walk goes on to the card below.
    QCOMPARE(model.adjacentTask(id("loose"), 1), id("work 1"));
    QCOMPARE(model.adjacentTask(id("work 2"), 1), id("home"));
    // Both cards of a pair share row numbers: row 0 holds the heads, "work 2" is beside the filler
    // in row 2, the ends are row 3, and the Home card begins at row 4, which puts "home" in row 5.
    QCOMPARE(model.rowOfTask(id("work 2")), 2);
    QCOMPARE(model.rowOfTask(id("home")), 5);

    // A project's own list has no cards: one column whatever the width.
    f.store.setActiveFilter(work.id);
    // The column count is still 2 here. There is no toggle either, because the completed task
    // belongs to no project.
    QCOMPARE(layout(model), (QStringList{"work 1", "work 2"}));
    f.store.setActiveFilter(QStringLiteral("today"));
    // The comparison includes "done:done", so the completed section must also have stayed open
    // through both filter changes.
    model.setColumns(1);
    QCOMPARE(layout(model), oneColumn);
}

void TestTaskList::projectListIsFlatAndEmptyNoteShows() {
    ScreenFixture f;
    const Project work = f.project(QStringLiteral("Work"));
    // A subproject of Work. Its task must not show up in Work's own list, which holds only tasks
    // filed directly under Work.
    const Project sub = f.project(QStringLiteral("Sub"), work.id);
    f.task(QStringLiteral("in sub"), std::nullopt, sub.id);
    f.task(QStringLiteral("in work"), std::nullopt, work.id);

    TaskListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);
    QCOMPARE(layout(model), QStringList{"empty"});  // "today" has nothing

    f.store.setActiveFilter(work.id);
    QVERIFY(!model.grouped());
    QCOMPARE(layout(model), QStringList{"in work"});
    // The compact form is off for rows in a project's flat list.
    QCOMPARE(model.index(0).data(TaskListModel::CompactRole).toBool(), false);
}

void TestTaskList::structuralChangesKeepTheOtherRows() {
    ScreenFixture f;
    f.store.setActiveFilter(QStringLiteral("inbox"));
    // The store now reads t4, t3, t2, t1, t0.
    for (int i = 0; i < 5; ++i) f.task(QStringLiteral("t%1").arg(i));
    TaskListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);
    int resets = 0;
    // Connected after setStore, so that filling the model for the first time cannot count as a
    // reset.
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });

    f.task(QStringLiteral("new"));
    // With "new" in front the order is new, t4, t3 and so on, so index 2 is t3. It gets completed,
    // and then index 0, "new", is deleted.
    const QString third = f.store.tasks().at(2).id;
    QVERIFY(f.store.toggleTaskStatus(third).ok());
    const QString first = f.store.tasks().at(0).id;
    QVERIFY(f.store.deleteTask(first).ok());
    // Each change has to arrive as changes to single rows. A reset would make a view throw away
    // all its rows and lose its place.
    QCOMPARE(resets, 0);
    // The language is read from the store, since this test does not set one.
    QCOMPARE(layout(model), (QStringList{"head:" + translate("inbox", f.store.language()), "t4", "t2", "t1",
                                         "t0", "end", "toggle:1"}));
}

void TestTaskList::dueLabelAndOverdueRule_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("time");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("overdue");
    const QString en = QStringLiteral("en");
    // Now is Monday 10 March 2025, 09:00.
    QTest::newRow("today, no time") << "2025-03-10"
                                    << "" << qint64(0) << translate("today", en) << false;
    // The time changes only the overdue result, never the label: 08:30 is before 09:00, so the
    // task is overdue but still reads as today.
    QTest::newRow("today, time passed") << "2025-03-10"
                                        << "08:30" << qint64(0) << translate("today", en) << true;
    QTest::newRow("today, time ahead") << "2025-03-10"
                                       << "10:00" << qint64(0) << translate("today", en) << false;
    QTest::newRow("tomorrow") << "2025-03-11"
                              << "" << qint64(0) << translate("tomorrow", en) << false;
    // Past tomorrow, and likewise before today, the label becomes a short date.
    QTest::newRow("in three days") << "2025-03-13"
                                   << "" << qint64(0) << formatShortDate("2025-03-13", en) << false;
    QTest::newRow("yesterday") << "2025-03-09"
                               << "" << qint64(0) << formatShortDate("2025-03-09", en) << true;
    // The same date as the row above, but a completed task is not overdue however old its date is.
    QTest::newRow("yesterday, completed") << "2025-03-09"
                                          << "" << qint64(1) << formatShortDate("2025-03-09", en) << false;
    // Only the date ahead of the T counts, so 2025-03-11 reads as tomorrow and its time part plays
    // no role in either result.
    QTest::newRow("time part after T") << "2025-03-11T00:00:00+00:00"
                                       << "" << qint64(0) << translate("tomorrow", en) << false;
}

void TestTaskList::dueLabelAndOverdueRule() {
    QFETCH(QString, due);
    QFETCH(QString, time);
    QFETCH(qint64, status);
    QFETCH(QString, label);
    QFETCH(bool, overdue);
    // The same moment as the fixture's clock. Both functions take the time as an argument, so no
    // store is needed here.
    const QDateTime now(QDate(2025, 3, 10), QTime(9, 0));
    Task t;
    t.due_date = due;
    // An empty cell leaves due_time without a value, because an empty text inside the optional
    // would be a different state from no time at all.
    if (!time.isEmpty()) t.due_time = time;
    t.status = status;
    QCOMPARE(dueLabel(due, now, QStringLiteral("en")), label);
    QCOMPARE(isRowOverdue(t, now), overdue);
}

void TestTaskList::tagChipsInTheirColours() {
    ScreenFixture f;
    f.store.setActiveFilter(QStringLiteral("inbox"));
    // One tag with a colour and one without, to see both the tag's own colour and the grey
    // fallback on the chips.
    f.tag(QStringLiteral("Home"), QStringLiteral("#ec4899"));
    f.tag(QStringLiteral("work"));
    // "#HOME" matches Home whatever the case, and "#workshop" yields the chip for work, since more
    // letters may follow the tag's name.
    f.task(QStringLiteral("Clean #HOME and #workshop prep"));
    f.task(QStringLiteral("Mentions Home without the sign"));

    TaskListModel model;
    model.setStore(&f.store);
    const QVariantList chips =
        rowOf(model, QStringLiteral("Clean #HOME and #workshop prep")).data(TaskListModel::TagsRole).toList();
    QCOMPARE(chips.size(), 2);
    const QVariantMap home = chips.at(0).toMap();
    // The chip shows the name as the tag has it, not the "HOME" typed in the title.
    QCOMPARE(home.value("name").toString(), QStringLiteral("Home"));
    QCOMPARE(home.value("color").toString(), QStringLiteral("#ec4899"));
    // Qt reads eight digits as alpha first, then the colour. Hex 40 is 64 of 255, about a quarter
    // opaque, and hex 10 is 16 of 255, about a sixteenth, both over the tag's own colour.
    QCOMPARE(home.value("border").toString(), QStringLiteral("#40ec4899"));
    QCOMPARE(home.value("ground").toString(), QStringLiteral("#10ec4899"));
    QCOMPARE(chips.at(1).toMap().value("color").toString(), QStringLiteral("#6b7280"));
    // The name alone makes no chip. The # sign is required.
    QVERIFY(rowOf(model, QStringLiteral("Mentions Home without the sign"))
                .data(TaskListModel::TagsRole)
                .toList()
                .isEmpty());
}

void TestTaskList::addForm_data() {
    QTest::addColumn<QString>("filter");  // "project" stands for the Work project's id
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pickedDate");
    QTest::addColumn<QString>("pickedTime");
    QTest::addColumn<bool>("pickProject");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("inProject");
    // The list named by the notice when the open list does not show the task.
    QTest::addColumn<QString>("elsewhere");

    // The open list supplies what the user left out: under "today" an entry without a date gets
    // today's, so it shows up where it was added.
    QTest::newRow("today dates plain text today") << "today"
                                                  << "Water plants"
                                                  << ""
                                                  << "" << false << "Water plants"
                                                  << "2025-03-10"
                                                  << "" << false << "";
    QTest::newRow("inbox leaves it undated") << "inbox"
                                             << "Water plants"
                                             << ""
                                             << "" << false << "Water plants"
                                             << ""
                                             << "" << false << "";
    // The recognised time is cut from the title. A time needs a day, so today is filled in even
    // though the inbox gives no date.
    QTest::newRow("a time dates it today") << "inbox"
                                           << "Water plants 15:30"
                                           << ""
                                           << "" << false << "Water plants"
                                           << "2025-03-10"
                                           << "15:30" << false << "";
    // "friday" still leaves the title although the picked date replaces it.
    QTest::newRow("picked date wins over typed") << "inbox"
                                                 << "Report friday"
                                                 << "2025-04-01"
                                                 << "" << false << "Report"
                                                 << "2025-04-01"
                                                 << "" << false << "";
    // Text that is nothing but a date can be submitted and gives a task with an empty title.
    QTest::newRow("date word alone") << "inbox"
                                     << "tomorrow"
                                     << ""
                                     << "" << false << ""
                                     << "2025-03-11"
                                     << "" << false << "";
    QTest::newRow("project list takes its project") << "project"
                                                    << "Plan"
                                                    << ""
                                                    << "" << false << "Plan"
                                                    << ""
                                                    << "" << true << "";
    // The overdue list fills in nothing, so the new task would not be visible there. The notice
    // then points to the inbox, where a task with neither date nor project can be found.
    QTest::newRow("overdue gets no project or date") << "overdue"
                                                     << "Plan"
                                                     << ""
                                                     << "" << false << "Plan"
                                                     << ""
                                                     << "" << false << "inbox";
    // The week list does not choose a day by itself. The task stays undated and the notice names
    // the inbox again.
    QTest::newRow("week without date stays undated") << "week"
                                                     << "Plan"
                                                     << ""
                                                     << "" << false << "Plan"
                                                     << ""
                                                     << "" << false << "inbox";
    // The project picked by hand and the date from the open list go together. Today still shows
    // the task, so there is no notice.
    QTest::newRow("picked project") << "today"
                                    << "Plan"
                                    << ""
                                    << "" << true << "Plan"
                                    << "2025-03-10"
                                    << "" << true << "";
    // The typed date beats the one the list would give. That takes the task out of today, and the
    // notice names the week list, which covers tomorrow. "3pm" is stored as 15:00.
    QTest::newRow("tomorrow from today") << "today"
                                         << "Call Anna tomorrow 3pm"
                                         << ""
                                         << "" << false << "Call Anna"
                                         << "2025-03-11"
                                         << "15:00" << false << "week";
    // With a project on the task the notice names that project's list instead of the inbox.
    QTest::newRow("picked project from overdue") << "overdue"
                                                 << "Plan"
                                                 << ""
                                                 << "" << true << "Plan"
                                                 << ""
                                                 << "" << true << "project";
    // A project's list shows its tasks whatever their date, so one far ahead needs no notice.
    QTest::newRow("far date from a project") << "project"
                                             << "Plan"
                                             << "2025-06-01"
                                             << "" << false << "Plan"
                                             << "2025-06-01"
                                             << "" << true << "";
}

void TestTaskList::addForm() {
    QFETCH(QString, filter);
    QFETCH(QString, text);
    QFETCH(QString, pickedDate);
    QFETCH(QString, pickedTime);
    QFETCH(bool, pickProject);
    QFETCH(QString, title);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(bool, inProject);
    QFETCH(QString, elsewhere);

    ScreenFixture f;
    f.store.setLanguage(QStringLiteral("en"));
    const Project work = f.project(QStringLiteral("Work"));
    // The table cannot hold the project's id, since it exists only once the fixture has added the
    // project. The word "project" is swapped for it here, and again for the expected notice.
    f.store.setActiveFilter(filter == QLatin1String("project") ? work.id : filter);
    AddTaskForm form;
    form.setStore(&f.store);
    form.setText(text);
    form.setDate(pickedDate);
    form.setTime(pickedTime);
    // Called only when the row asks for it, so the other rows test the form's own choice of
    // project.
    if (pickProject) form.setProject(work.id);
    QVERIFY(form.submit());

    // The newest task is first in the store, so this is the one just submitted.
    const Task &t = f.store.tasks().constFirst();
    QCOMPARE(t.title, title);
    // The table writes "no value" as an empty string, and value_or brings both to the same form.
    QCOMPARE(t.due_date.value_or(QString()), date);
    QCOMPARE(t.due_time.value_or(QString()), time);
    QCOMPARE(t.project_id.value_or(QString()), inProject ? work.id : QString());
    QCOMPARE(t.description.value_or(QString()), QString());
    QVERIFY(!t.reminder_2.has_value());

    const QString target = elsewhere == QLatin1String("project") ? work.id : elsewhere;
    // Without a notice the map is empty and its filter reads as an empty string, so this one
    // comparison also checks the rows that expect none.
    QCOMPARE(form.addedElsewhere().value(QStringLiteral("filter")).toString(), target);
    if (!target.isEmpty()) {
        // The project's name comes along only when the notice points to a project. For a smart
        // list it is empty.
        QCOMPARE(form.addedElsewhere().value(QStringLiteral("projectName")).toString(),
                 elsewhere == QLatin1String("project") ? work.name : QString());
        // Copied before the next call, because t refers into the store's list and that call
        // changes the store.
        const QString id = t.id;
        // Following the notice opens the named list, selects the new task there and clears the
        // notice.
        form.showAddedElsewhere();
        QCOMPARE(f.store.activeFilter(), target);
        QCOMPARE(f.store.selectedTaskId(), id);
        QVERIFY(form.addedElsewhere().isEmpty());
    }
}

void TestTaskList::addFormResetsAndPreviews() {
    ScreenFixture f;
    f.store.setLanguage(QStringLiteral("en"));
    AddTaskForm form;
    form.setStore(&f.store);

    // Blanks alone count as empty: the form says so beforehand, and submit refuses without adding
    // anything.
    form.setText(QStringLiteral("   "));
    QVERIFY(!form.canSubmit());
    QVERIFY(!form.submit());
    QVERIFY(f.store.tasks().isEmpty());

    form.setText(QStringLiteral("Buy milk"));
    QVERIFY(!form.hasPreview());
    // "at 10" is read as 10:00, and "tomorrow" from 10 March is the 11th. The preview appears only
    // once something in the text was recognised.
    form.setText(QStringLiteral("Buy milk tomorrow at 10"));
    QVERIFY(form.hasPreview());
    QCOMPARE(form.previewDate(), formatShortDate(QStringLiteral("2025-03-11"), QStringLiteral("en")));
    QCOMPARE(form.previewTime(), QStringLiteral("10:00"));

    // Sets each of these fields to something other than its default, so that the checks after
    // submit can see both that it was stored and that the form let go of it.
    form.setPriority(3);
    form.setRecurrence(QStringLiteral("custom"));
    form.setIntervalText(QStringLiteral("3"));
    form.setUntil(QStringLiteral("2025-04-01"));
    form.setReminder(QStringLiteral("30"));
    QVERIFY(form.submit());
    const Task &t = f.store.tasks().constFirst();
    QCOMPARE(t.priority, 3);
    QCOMPARE(t.recurrence, QStringLiteral("custom"));
    QCOMPARE(t.recurrence_interval, 3);
    QCOMPARE(t.recurrence_end_date, OptText(QStringLiteral("2025-04-01")));
    QCOMPARE(t.reminder_1, OptInt(30));

    // A successful submit returns the form to its defaults, so nothing chosen for one task carries
    // over to the next.
    QCOMPARE(form.text(), QString());
    QCOMPARE(form.priority(), 0);
    QCOMPARE(form.recurrence(), QStringLiteral("none"));
    QCOMPARE(form.interval(), 1);
    QCOMPARE(form.until(), QString());
    QCOMPARE(form.reminder(), QString());
    QVERIFY(!form.hasPreview());
}

// Priority, project and recurrence typed in the text: shown before adding,
// stored, and switched off for the entry by the part's position.
void TestTaskList::addFormTakesWhatTheTextNames() {
    ScreenFixture f;
    f.store.setLanguage(QStringLiteral("en"));
    const Project work = f.project(QStringLiteral("Work"));
    const Project casa = f.project(QStringLiteral("Casa Nuova"));
    // The open list would supply Work as the project, which lets the test show that a project
    // typed in the text comes first.
    f.store.setActiveFilter(work.id);
    AddTaskForm form;
    form.setStore(&f.store);

    // "+casanuova" finds "Casa Nuova", so neither case nor the blank in the name matters.
    form.setText(QStringLiteral("Paint every 2 weeks !!! +casanuova"));
    QVERIFY(form.hasPreview());
    QCOMPARE(form.parsedPriority(), 3);
    QCOMPARE(form.parsedProjectName(), casa.name);
    QCOMPARE(form.parsedRecurrence(), QStringLiteral("custom"));
    // "Every 2 weeks" is held as a custom recurrence counted in days: 2 times 7 is 14.
    QCOMPARE(form.parsedInterval(), 14);
    // One part each for the recurrence, the priority marks and the project.
    QCOMPARE(form.parts().size(), 3);
    QVERIFY(form.submit());
    // A copy, not a reference, because the second submit below puts another task at the front of
    // the list.
    const Task painted = f.store.tasks().constFirst();
    QCOMPARE(painted.title, QStringLiteral("Paint"));
    QCOMPARE(painted.priority, 3);
    QCOMPARE(painted.project_id, OptText(casa.id));  // the typed project wins over the list's
    QCOMPARE(painted.recurrence, QStringLiteral("custom"));
    QCOMPARE(painted.recurrence_interval, 14);
    // No date was typed and a project's list gives none, so the recurring task starts today.
    QCOMPARE(painted.due_date, OptText(QStringLiteral("2025-03-10")));

    // "every day" switched off stays text, also while the user types on.
    form.setText(QStringLiteral("Meet Paris every day"));
    QCOMPARE(form.parsedRecurrence(), QStringLiteral("daily"));
    QVERIFY(!form.keepAsText(2));  // no part there
    // The first "day" is at position 17, inside "every day", which starts at 11. A position
    // anywhere within a part switches off the whole part.
    QVERIFY(form.keepAsText(int(form.text().indexOf(QStringLiteral("day")))));
    QCOMPARE(form.parsedRecurrence(), QStringLiteral("none"));
    QVERIFY(form.parts().isEmpty());
    // Typing on parses the text again. The switched-off part must stay off, while the newly typed
    // time is still recognised.
    form.setText(QStringLiteral("Meet Paris every day 15:30"));
    QCOMPARE(form.parsedRecurrence(), QStringLiteral("none"));
    QCOMPARE(form.previewTime(), QStringLiteral("15:30"));
    form.setPriority(1);  // picked by hand: wins over a typed mark
    // "p3" is recognised and leaves the title even though the priority picked by hand, 1, is the
    // one stored.
    form.setText(QStringLiteral("Meet Paris every day 15:30 p3"));
    QVERIFY(form.submit());
    const Task met = f.store.tasks().constFirst();
    // "15:30" and "p3" are cut out, but "every day" stays because it was kept as text.
    QCOMPARE(met.title, QStringLiteral("Meet Paris every day"));
    QCOMPARE(met.recurrence, QStringLiteral("none"));
    QCOMPARE(met.priority, 1);
    // No project was typed this time, so the task takes the open list's.
    QCOMPARE(met.project_id, OptText(work.id));
}

void TestTaskList::intervalFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("number") << "4" << qint64(4);
    // The fraction is cut off, not rounded: 3.7 gives 3 and not 4.
    QTest::newRow("decimal") << "3.7" << qint64(3);
    // The lowest interval is 1. Zero, negative numbers and text that is no number all end up
    // there, so a recurrence cannot stand still or run backwards.
    QTest::newRow("zero") << "0" << qint64(1);
    QTest::newRow("negative") << "-2" << qint64(1);
    QTest::newRow("not a number") << "abc" << qint64(1);
    QTest::newRow("empty") << "" << qint64(1);
}

void TestTaskList::intervalFromText() {
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    // The namespace has to be written out, because inside the class the plain name means this test
    // slot, which hides the function under test.
    QCOMPARE(vantrel::intervalFromText(text), expected);
}

// Models and forms are tested without a window, so a QCoreApplication is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestTaskList)
#include "test_tasklist.moc"
