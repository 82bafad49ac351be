// The date and time fields' rules: what is committed, what is undone, the
// month grid's cursor and the list of times; and the forms refusing dates
// and times that are not real.
#include "addtaskform.h"
#include "pickerentry.h"
#include "quickaddcontroller.h"
#include "taskdetailcontroller.h"
#include "test_sidebar_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using namespace vantrel::testing;

// The entries (DateEntry, TimeEntry) are driven on their own first, through their common base
// PickerEntry where the rule is the same for both. The last two slots then go through the forms
// and the detail panel, and check what reaches the store's tasks.
class TestPickers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedEntries_data();
    void typedEntries();
    void gridCursor();
    void gridShortcuts();
    void timeList_data();
    void timeList();
    void formsRefuseWhatIsNotReal();
    void detailKeepsTheStoredValues();
};

// held is the stored value before typing, invalid the state while the text is still being typed,
// and shownAfter the text once the field is left. "-" is needed beside the empty string because
// emptying a field is a commit of its own, with an empty value.
void TestPickers::typedEntries_data() {
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<QString>("committed");  // "-": nothing committed
    QTest::addColumn<QString>("shownAfter");

    QTest::newRow("date typed") << true << ""
                                << "2025-03-14" << false << "2025-03-14"
                                << "2025-03-14";
    QTest::newRow("date changed") << true << "2025-03-11"
                                  << "2025-03-12" << false << "2025-03-12"
                                  << "2025-03-12";
    // Deleting one digit of 31 leaves "2026-12-3", which must not be read as 3 December: the day
    // needs two digits, so leaving the field brings the held date back.
    QTest::newRow("date shortened") << true << "2026-12-31"
                                    << "2026-12-3" << true << "-"
                                    << "2026-12-31";
    QTest::newRow("impossible date") << true << ""
                                     << "2025-02-31" << true << "-"
                                     << "";
    QTest::newRow("date emptied") << true << "2025-03-11"
                                  << "" << false << ""
                                  << "";
    QTest::newRow("date unchanged") << true << "2025-03-11"
                                    << "2025-03-11" << false << "-"
                                    << "2025-03-11";
    // The one row that is invalid and still commits: the blanks count against the text while it is
    // typed, and leaving the field trims them before judging it again.
    QTest::newRow("blanks trimmed") << true << ""
                                    << " 2025-03-14 " << true << "2025-03-14"
                                    << "2025-03-14";
    QTest::newRow("time typed") << false << ""
                                << "07:45" << false << "07:45"
                                << "07:45";
    QTest::newRow("time 99:99") << false << "10:00"
                                << "99:99" << true << "-"
                                << "10:00";
    QTest::newRow("time half typed") << false << ""
                                     << "9:" << true << "-"
                                     << "";
    QTest::newRow("time emptied") << false << "10:00"
                                  << "" << false << ""
                                  << "";
}

void TestPickers::typedEntries() {
    QFETCH(bool, date);
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(bool, invalid);
    QFETCH(QString, committed);
    QFETCH(QString, shownAfter);

    ScreenFixture f;
    DateEntry dateEntry;
    TimeEntry timeEntry;
    // The cast gives both branches the type PickerEntry, so the reference binds to the chosen
    // entry itself and the signals come from that object. Without it the two unrelated subclasses
    // have no common type and the line does not compile.
    PickerEntry &entry = date ? static_cast<PickerEntry &>(dateEntry) : timeEntry;
    entry.setStore(&f.store);
    entry.setValue(held);
    // Created after setValue(), so that the count covers only what edit() and leave() emit.
    QSignalSpy spy(&entry, &PickerEntry::committed);

    entry.edit(typed);
    QCOMPARE(entry.text(), typed);
    QCOMPARE(entry.invalid(), invalid);
    QCOMPARE(entry.message().isEmpty(), !invalid);
    // Leaving settles the text: a valid new value is committed once, an unchanged one is not
    // committed, and an invalid one is undone. In each case the field ends up valid, whatever was
    // typed.
    entry.leave();
    QCOMPARE(entry.text(), shownAfter);
    QVERIFY(!entry.invalid());
    if (committed == QLatin1String("-")) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), committed);
    }
    // A pick is held to the same rule.
    QVERIFY(!entry.pick(date ? QStringLiteral("2025-13-01") : QStringLiteral("24:00")));
}

void TestPickers::gridCursor() {
    ScreenFixture f;  // today: Monday 10 March 2025
    DateEntry entry;
    entry.setStore(&f.store);
    // With no held or typed date the grid opens on the store's today.
    entry.openGrid();
    QCOMPARE(entry.cursor(), QStringLiteral("2025-03-10"));

    // Reads the cells anew on each call, since they change with the cursor and the month. A day
    // outside the month on show gives an empty map, whose flags read as false, so the checks below
    // fail plainly instead of reading a wrong cell.
    const auto cellOf = [&](const QString &day) {
        for (const QVariant &c : entry.cells())
            if (c.toMap().value(QStringLiteral("date")) == day) return c.toMap();
        return QVariantMap();
    };
    // March 2025 begins on a Saturday: five empty cells, then the days.
    const QVariantList cells = entry.cells();
    QCOMPARE(cells.size(), 5 + 31);
    // Index 4 is the last of the five empty cells, and 1 March sits at index 5. An empty cell
    // carries no date, which is how it differs from a day.
    QCOMPARE(cells.at(4).toMap().value(QStringLiteral("date")).toString(), QString());
    QVERIFY(cellOf(QStringLiteral("2025-03-10")).value(QStringLiteral("today")).toBool());
    QVERIFY(cellOf(QStringLiteral("2025-03-10")).value(QStringLiteral("cursor")).toBool());

    // Held date: the grid opens on it and marks it selected.
    entry.setValue(QStringLiteral("2025-01-31"));
    entry.openGrid();
    QCOMPARE(entry.cursor(), QStringLiteral("2025-01-31"));
    QVERIFY(cellOf(QStringLiteral("2025-01-31")).value(QStringLiteral("selected")).toBool());
    entry.moveMonths(1);  // no 31 February: its last day
    QCOMPARE(entry.cursor(), QStringLiteral("2025-02-28"));
    // Day steps cross month ends: 28 February + 1 is 1 March, and -7, one row up, leads back to 22
    // February. The grid has to follow the cursor into the other month.
    entry.moveCursor(1);
    QCOMPARE(entry.cursor(), QStringLiteral("2025-03-01"));
    entry.moveCursor(-7);
    QCOMPARE(entry.cursor(), QStringLiteral("2025-02-22"));
    // Two months back from February 2025 also changes the year. The 22nd exists in December, so
    // the day is kept as it is.
    entry.moveMonths(-2);
    QCOMPARE(entry.cursor(), QStringLiteral("2024-12-22"));
    QCOMPARE(entry.title(), QStringLiteral("Dicembre 2024"));

    // A valid typed date wins; a half-typed one does not.
    entry.edit(QStringLiteral("2025-06-05"));
    entry.openGrid();
    QCOMPARE(entry.cursor(), QStringLiteral("2025-06-05"));
    entry.edit(QStringLiteral("2025-06-"));
    entry.openGrid();
    // The unfinished text is passed over in favour of the held 31 January, not of the 5 June typed
    // before it.
    QCOMPARE(entry.cursor(), QStringLiteral("2025-01-31"));

    QSignalSpy spy(&entry, &PickerEntry::committed);
    QVERIFY(entry.pickCursor());
    QCOMPARE(spy.count(), 0);  // the held date again: nothing to save
    // Although nothing was committed, the pick still replaces the unfinished "2025-06-" with the
    // held date. Otherwise the field would go on showing a text the user had just settled.
    QCOMPARE(entry.text(), QStringLiteral("2025-01-31"));
    entry.moveCursor(1);
    QVERIFY(entry.pickCursor());
    QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("2025-02-01"));
}

void TestPickers::gridShortcuts() {
    ScreenFixture f;
    DateEntry entry;
    entry.setStore(&f.store);
    QSignalSpy spy(&entry, &PickerEntry::committed);
    QVERIFY(entry.pickToday());
    QVERIFY(entry.pickTomorrow());
    entry.setValue(QStringLiteral("2025-03-11"));  // as the form binds it
    entry.clear();
    // Today, tomorrow and the clearing make three. setValue() must add none: a value coming from
    // the form that was sent back as a commit would save it a second time.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("2025-03-10"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("2025-03-11"));
    QCOMPARE(spy.at(2).at(0).toString(), QString());

    // Weekday names and title follow the language.
    f.store.setLanguage(QStringLiteral("en"));
    entry.openGrid();
    QCOMPARE(entry.weekdays().constFirst(), QStringLiteral("Mon"));
    QCOMPARE(entry.title(), QStringLiteral("March 2025"));
}

// A complete typed time comes before the held one, and an unfinished one is ignored. A time
// between quarters goes down to the quarter it lies in: 14:50 to 14:45, 07:31 to 07:30.
void TestPickers::timeList_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("highlighted");
    QTest::newRow("nothing: next quarter from 09:00") << ""
                                                      << ""
                                                      << "09:00";
    QTest::newRow("held on a quarter") << "14:45"
                                       << ""
                                       << "14:45";
    QTest::newRow("held between quarters") << "14:50"
                                           << ""
                                           << "14:45";
    QTest::newRow("typed wins") << "14:45"
                                << "07:31"
                                << "07:30";
    QTest::newRow("half typed: held") << "14:45"
                                      << "7:"
                                      << "14:45";
    // Rounding to the nearest or the next quarter would give 24:00, which is not in the list.
    QTest::newRow("last quarter") << "23:59"
                                  << ""
                                  << "23:45";
}

void TestPickers::timeList() {
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(QString, highlighted);
    ScreenFixture f;
    TimeEntry entry;
    entry.setStore(&f.store);
    entry.setValue(held);
    // An empty column means that nobody typed. Calling edit() with an empty string would instead
    // mean that the user emptied the field.
    if (!typed.isEmpty()) entry.edit(typed);
    const QStringList times = entry.times();
    // Four quarters for each of 24 hours, so a time's index is hour * 4 + minute / 15: 14:45 is 14
    // * 4 + 3 = 59, and the last, 23:45, is 95.
    QCOMPARE(times.size(), 96);
    QCOMPARE(times.constFirst(), QStringLiteral("00:00"));
    QCOMPARE(times.constLast(), QStringLiteral("23:45"));
    QCOMPARE(times.at(entry.currentIndex()), highlighted);
}

void TestPickers::formsRefuseWhatIsNotReal() {
    ScreenFixture f;
    f.store.setActiveFilter(QStringLiteral("inbox"));

    AddTaskForm form;
    form.setStore(&f.store);
    form.setText(QStringLiteral("Report"));
    form.setDate(QStringLiteral("2025-02-31"));
    form.setTime(QStringLiteral("99:99"));
    form.setUntil(QStringLiteral("2025-13-01"));
    // The setters drop a value that is not real and leave the field empty, rather than moving it
    // to a nearby date such as 28 February.
    QCOMPARE(form.date(), QString());
    QCOMPARE(form.time(), QString());
    QCOMPARE(form.until(), QString());
    form.setDate(QStringLiteral("2025-02-28"));
    QCOMPARE(form.date(), QStringLiteral("2025-02-28"));

    // A field still holding an unfinished text blocks adding.
    form.setEntryUnfinished(QStringLiteral("timeField"), true);
    // The text and the date are already good, so the unfinished field is the only thing in the
    // way. It is noted under its name, and the same name with false lifts the block.
    QVERIFY(!form.canSubmit());
    QVERIFY(!form.submit());
    form.setEntryUnfinished(QStringLiteral("timeField"), false);
    QVERIFY(form.submit());
    QCOMPARE(f.store.tasks().constFirst().due_date, OptText(QStringLiteral("2025-02-28")));

    QuickAddController quick;
    quick.setStore(&f.store);
    quick.setText(QStringLiteral("Standup"));
    quick.setTime(QStringLiteral("99:99"));
    QCOMPARE(quick.time(), QString());
    quick.setEntryUnfinished(QStringLiteral("quickAddTime"), true);
    QVERIFY(!quick.canSave());
    // The count is taken before the refused submit(), to show that the refusal adds no task as
    // well as returning false.
    const qsizetype before = f.store.tasks().size();
    QVERIFY(!quick.submit());
    QCOMPARE(f.store.tasks().size(), before);
    QCOMPARE(quick.text(), QStringLiteral("Standup"));  // the form is kept
    quick.setEntryUnfinished(QStringLiteral("quickAddTime"), false);
    quick.setTime(QStringLiteral("08:15"));
    QVERIFY(quick.submit());
    // "Report" is in the store by now, so this reads the right task only because a new one goes to
    // the front of the list.
    QCOMPARE(f.store.tasks().constFirst().due_time, OptText(QStringLiteral("08:15")));
}

void TestPickers::detailKeepsTheStoredValues() {
    ScreenFixture f;
    TaskDetailController detail;
    detail.setStore(&f.store);
    const Task t = f.task(QStringLiteral("Write report"), QStringLiteral("2026-12-31"));
    f.store.setSelectedTaskId(t.id);
    // Looks the task up again on each call and copies it. The local t stays as it was when the
    // fixture made it and would hide any later change.
    const auto current = [&] { return *f.store.findTask(t.id); };

    // Neither date is real in the form yyyy-MM-dd: the first has a one-digit day, and 2025 is not
    // a leap year. The stored due date must stay, and the end date must stay unset rather than
    // become an empty string.
    detail.setDueDate(QStringLiteral("2026-12-3"));
    detail.setEndDate(QStringLiteral("2025-02-29"));
    QCOMPARE(current().due_date, OptText(QStringLiteral("2026-12-31")));
    QVERIFY(!current().recurrence_end_date.has_value());

    // A time goes in two steps: setTimeEntry() takes the text as typed, and commitTime() stores it
    // or, if it is not real, drops it.
    detail.setTimeEntry(QStringLiteral("99:99"));
    detail.commitTime();
    QVERIFY(!current().due_time.has_value());
    QCOMPARE(detail.timeEntry(), QString());  // back to the stored (none)
    detail.setTimeEntry(QStringLiteral("23:59"));
    detail.commitTime();
    QCOMPARE(current().due_time, OptText(QStringLiteral("23:59")));
}

// A guiless main creates a QCoreApplication, so these tests need no display; the entries and forms
// are plain objects here.
QTEST_GUILESS_MAIN(TestPickers)
#include "test_pickers.moc"
