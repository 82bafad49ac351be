/*
 * Checks when reminders are shown, what they say and how often, by driving an AppStore with a
 * settable clock and a notifier that records what it is sent. Typically a test adds a task, runs
 * checkUpcomingTasks() at a chosen moment and looks at the recorded messages and at
 * notifiedTaskIds(). A reminder is due from its offset before the due moment until five minutes
 * later, both ends included. Shown reminders are remembered by the store object and not by its
 * records, so an edit, a reload and a restart are each tested inside such a window.
 */
#include "reminders.h"
#include "storefixture.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

using Sent = QList<QPair<QString, QString>>;

// Adds a task with the given reminders; "" leaves a field absent.
Task remindingTask(StoreFixture &f, const QString &due, const QString &time, const OptInt &r1,
                   const OptInt &r2, const QString &title = QStringLiteral("Dentist")) {
    // The default title "Dentist" is quoted in the bodies window_data() expects. The returned task
    // carries the id that later calls on the store need.
    NewTask args;
    args.title = title;
    if (!due.isEmpty()) args.due_date = due;
    if (!time.isEmpty()) args.due_time = time;
    args.reminder_1 = r1;
    args.reminder_2 = r2;
    return f.store->addTask(args).value();
}

}  // namespace

class TestReminders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void window_data() {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("time");
        QTest::addColumn<OptInt>("r1");
        QTest::addColumn<OptInt>("r2");
        QTest::addColumn<QDateTime>("checkAt");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("bodies");

        const OptInt none;
        const QString today = QStringLiteral("2025-03-05");
        const QStringList atDueTime{QStringLiteral("It is time to complete: \"Dentist\"")};
        QTest::newRow("at the due moment")
            << today << "10:00" << none << none << localTime(2025, 3, 5, 10, 0, 0) << "en" << atDueTime;
        // Pins the closing edge together with the next row: 10:05:00 still reminds, 10:05:01 does
        // not.
        QTest::newRow("five minutes after, included")
            << today << "10:00" << none << none << localTime(2025, 3, 5, 10, 5, 0) << "en" << atDueTime;
        QTest::newRow("one second too late")
            << today << "10:00" << none << none << localTime(2025, 3, 5, 10, 5, 1) << "en" << QStringList();
        QTest::newRow("one second early")
            << today << "10:00" << none << none << localTime(2025, 3, 5, 9, 59, 59) << "en" << QStringList();
        // 10:00 less 30 minutes opens the window at 9:30, so 9:31 is inside it for both fields,
        // yet one message is expected.
        QTest::newRow("same offset twice reminds once")
            << today << "10:00" << OptInt(30) << OptInt(30) << localTime(2025, 3, 5, 9, 31) << "en"
            << QStringList{QStringLiteral("Upcoming task in 30 minutes: \"Dentist\"")};
        // With no offsets at all, offset 0 is implied. One set offset, even in the second field,
        // replaces it, and the window from 9:00 to 9:05 is over by 10:01.
        QTest::newRow("second reminder alone: no due-time reminder")
            << today << "10:00" << none << OptInt(60) << localTime(2025, 3, 5, 10, 1) << "en"
            << QStringList();
        QTest::newRow("second reminder alone, an hour before")
            << today << "10:00" << none << OptInt(60) << localTime(2025, 3, 5, 9, 0) << "es"
            << QStringList{QStringLiteral("Próxima tarea en 1 hora: \"Dentist\"")};
        // 1440 minutes before 09:00 on 6 March is 09:00 on 5 March, so tasks due on a later day
        // must be looked at too.
        QTest::newRow("a day before a task due tomorrow")
            << "2025-03-06"
            << "09:00" << OptInt(1440) << none << localTime(2025, 3, 5, 9, 3) << "en"
            << QStringList{QStringLiteral("Upcoming task in 1 day: \"Dentist\"")};
        // Offset 0 covers 10:00 to 10:05 and offset 3 covers 9:57 to 10:02, so 10:01 lies in both.
        // The bodies are compared in order, reminder_1 first.
        QTest::newRow("two windows at once")
            << today << "10:00" << OptInt(0) << OptInt(3) << localTime(2025, 3, 5, 10, 1) << "it"
            << QStringList{QStringLiteral("È giunta l'ora di completare: \"Dentist\""),
                           QStringLiteral("Attività in scadenza tra 3 min: \"Dentist\"")};
        // The clocks go from 02:00 to 03:00 on this day, so one elapsed hour before 03:10 is 01:10
        // and the check comes two minutes later. Subtracting on the wall clock would give 02:10,
        // which does not exist that day.
        QTest::newRow("across the change to summer time")
            << "2025-03-30"
            << "03:10" << OptInt(60) << none << localTime(2025, 3, 30, 1, 12) << "en"
            << QStringList{QStringLiteral("Upcoming task in 1 hour: \"Dentist\"")};
        QTest::newRow("a time skipped by summer time reminds an hour later")
            << "2025-03-30"
            << "02:30" << none << none << localTime(2025, 3, 30, 3, 31) << "en" << atDueTime;
        QTest::newRow("due date with a time part")
            << "2025-03-05T00:00:00"
            << "10:00" << none << none << localTime(2025, 3, 5, 10, 2) << "en" << atDueTime;
        // The check is at 00:01 because a missing time read as midnight would fall inside the
        // window and show a reminder.
        QTest::newRow("no due time: never")
            << today << "" << none << none << localTime(2025, 3, 5, 0, 1) << "en" << QStringList();
        // 25 hours after the start of 5 March is 01:00 on 6 March, the moment of the check, so a
        // time that rolled over would show up here.
        QTest::newRow("not a time: never")
            << today << "25:00" << none << none << localTime(2025, 3, 6, 1, 0) << "en" << QStringList();
        // 2^50 minutes is about 6.8e19 milliseconds, more than a signed 64-bit integer holds
        // (about 9.2e18). The check is at the due moment, so ignoring the offset would show a
        // reminder as well.
        QTest::newRow("offset beyond any calendar: never")
            << today << "10:00" << OptInt(qint64(1) << 50) << none << localTime(2025, 3, 5, 10, 0) << "en"
            << QStringList();
        QTest::newRow("year beyond any calendar: never")
            << "123456789-03-05"
            << "10:00" << none << none << localTime(2025, 3, 5, 10, 0) << "en" << QStringList();
        // Counted on past the 28 days of February 2025, the 30th would be 2 March, the day of the
        // check. The date must be refused, not rolled over.
        QTest::newRow("not a date: never")
            << "2025-02-30"
            << "10:00" << none << none << localTime(2025, 3, 2, 10, 0) << "en" << QStringList();
    }

    void window() {
        QFETCH(QString, due);
        QFETCH(QString, time);
        QFETCH(OptInt, r1);
        QFETCH(OptInt, r2);
        QFETCH(QDateTime, checkAt);
        QFETCH(QString, language);
        QFETCH(QStringList, bodies);

        // The clock is set before the store exists and does not move, so the single check sees
        // exactly checkAt.
        StoreFixture f(checkAt);
        f.store->setLanguage(language);
        remindingTask(f, due, time, r1, r2);
        f.store->checkUpcomingTasks();
        QStringList shown;
        for (const auto &n : f.notifier.sent) shown << n.second;
        QCOMPARE(shown, bodies);
        // Ids are recorded per reminder, not per task: the row with two windows expects two for
        // its one task, and rows without a message expect none.
        QCOMPARE(f.store->notifiedTaskIds().size(), bodies.size());
    }

    void texts_data() {
        // The title has quotes of its own, which must come through unescaped. Offsets 5 and 30 are
        // spelled out as minutes, 60 becomes an hour and 1440 a day, while 15 is shortened to
        // "min".
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("en 0") << "en" << qint64(0) << "Task Reminder"
                              << "It is time to complete: \"Pay \"rent\"\"";
        QTest::newRow("en 5") << "en" << qint64(5) << "Task Reminder"
                              << "Upcoming task in 5 minutes: \"Pay \"rent\"\"";
        QTest::newRow("es 30") << "es" << qint64(30) << "Recordatorio de Tarea"
                               << "Próxima tarea en 30 minutos: \"Pay \"rent\"\"";
        QTest::newRow("es 1440") << "es" << qint64(1440) << "Recordatorio de Tarea"
                                 << "Próxima tarea en 1 día: \"Pay \"rent\"\"";
        QTest::newRow("es 0") << "es" << qint64(0) << "Recordatorio de Tarea"
                              << "Es hora de completar: \"Pay \"rent\"\"";
        QTest::newRow("it 60") << "it" << qint64(60) << "Promemoria Attività"
                               << "Attività in scadenza tra 1 ora: \"Pay \"rent\"\"";
        QTest::newRow("fr gets Italian") << "fr" << qint64(1440) << "Promemoria Attività"
                                         << "Attività in scadenza tra 1 giorno: \"Pay \"rent\"\"";
        QTest::newRow("de 5 gets Italian") << "de" << qint64(5) << "Promemoria Attività"
                                           << "Attività in scadenza tra 5 minuti: \"Pay \"rent\"\"";
        QTest::newRow("en 15 min") << "en" << qint64(15) << "Task Reminder"
                                   << "Upcoming task in 15 min: \"Pay \"rent\"\"";
        QTest::newRow("es 15 min") << "es" << qint64(15) << "Recordatorio de Tarea"
                                   << "Próxima tarea en 15 min: \"Pay \"rent\"\"";
    }

    void texts() {
        QFETCH(QString, language);
        QFETCH(qint64, offset);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QCOMPARE(reminderTitle(language), title);
        QCOMPARE(reminderBody(QStringLiteral("Pay \"rent\""), offset, language), body);
    }

    // Needs the fixture's default clock to lie in the window for 10:00 on 5 March. If nothing were
    // sent, value(0) would give an empty pair and the comparison would fail without reading past
    // the end.
    void emptyLanguageSpeaksItalian() {
        StoreFixture f;
        f.store->setLanguage(QString());
        remindingTask(f, QStringLiteral("2025-03-05"), QStringLiteral("10:00"), std::nullopt, std::nullopt);
        f.store->checkUpcomingTasks();
        QCOMPARE(f.notifier.sent.value(0).first, QStringLiteral("Promemoria Attività"));
    }

    // Shown once per run; an edit or a restart lets it show again.
    void shownOnceUntilEditedOrRestarted() {
        StoreFixture f(localTime(2025, 3, 5, 10, 0));
        Task t = remindingTask(f, QStringLiteral("2025-03-05"), QStringLiteral("10:00"), std::nullopt,
                               std::nullopt);
        f.store->checkUpcomingTasks();
        // 10:00:30 is still inside the window, so the count stays at 1 because the reminder is
        // remembered, not because time ran out.
        f.clock.advanceSecs(30);
        f.store->checkUpcomingTasks();
        QCOMPARE(f.notifier.sent.size(), 1);

        // The clock is now at 10:02:00, in the same window. updateTask() must forget the shown
        // reminder, or the new title would not appear.
        f.clock.advanceSecs(90);
        t.title = QStringLiteral("Dentist, bring the card");
        QVERIFY(f.store->updateTask(t).ok());
        f.store->checkUpcomingTasks();
        QCOMPARE(f.notifier.sent.size(), 2);
        QCOMPARE(f.notifier.sent.last().second,
                 QStringLiteral("È giunta l'ora di completare: \"Dentist, bring the card\""));

        // A new store over the same records and clock plays the restarted program. It must load
        // the task before it can check it.
        AppStore restarted(*f.records, f.pages, f.clock);
        RecordingNotifier second;
        restarted.setNotifier(&second);
        QVERIFY(restarted.loadAllData().ok());
        restarted.checkUpcomingTasks();
        QCOMPARE(second.sent.size(), 1);
    }

    // A reload after a change made elsewhere (another copy of the program, the
    // command line) treats a moved due moment or changed reminders as an edit
    // here; other changes keep the reminder shown.
    void outsideChangeOnReload_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("advanceSecs");
        QTest::addColumn<int>("shownAfter");
        // advanceSecs takes the clock to the new window: 10:00 plus 180 seconds is 10:03.
        // shownAfter includes the reminder shown before the change, so 2 means shown again.
        QTest::newRow("due time moved") << QStringLiteral("time") << 180 << 2;
        QTest::newRow("due date moved") << QStringLiteral("date") << 86400 << 2;
        // Starts at 9:55 with an offset of 5. After 120 seconds it is 9:57, which is 10:00 less
        // the new offset of 3.
        QTest::newRow("reminder moved") << QStringLiteral("reminder") << 120 << 2;
        QTest::newRow("recurring completed") << QStringLiteral("done") << 86400 << 2;
        // 10:01 is still in the window, so a reload that forgot shown reminders would make this 2.
        QTest::newRow("title only") << QStringLiteral("title") << 60 << 1;
    }
    void outsideChangeOnReload() {
        QFETCH(QString, change);
        QFETCH(int, advanceSecs);
        QFETCH(int, shownAfter);
        // The reminder row starts five minutes early and moves to three.
        const bool early = change == QLatin1String("reminder");
        StoreFixture f(early ? localTime(2025, 3, 5, 9, 55) : localTime(2025, 3, 5, 10, 0));
        NewTask args;
        args.title = QStringLiteral("Dentist");
        args.due_date = QStringLiteral("2025-03-05");
        args.due_time = QStringLiteral("10:00");
        if (early) args.reminder_1 = 5;
        args.recurrence = change == QLatin1String("done") ? QStringLiteral("daily") : QStringLiteral("none");
        const Task t = f.store->addTask(args).value();
        f.store->checkUpcomingTasks();
        QCOMPARE(f.notifier.sent.size(), 1);

        // Both stores share the same records, but f.store does not learn of a change made here
        // until its loadAllData() below, which must come before the check.
        AppStore elsewhere(*f.records, f.pages, f.clock);
        QVERIFY(elsewhere.loadAllData().ok());
        Task other = *elsewhere.findTask(t.id);
        if (change == QLatin1String("time"))
            other.due_time = QStringLiteral("10:03");
        else if (change == QLatin1String("date"))
            other.due_date = QStringLiteral("2025-03-06");
        else if (change == QLatin1String("reminder"))
            other.reminder_1 = 3;
        else
            other.title = QStringLiteral("Dentist, bring the card");
        // Completion goes through toggleTaskStatus() so that the daily task moves on to 6 March.
        // The changed title in other is not saved in this row.
        if (change == QLatin1String("done"))
            QVERIFY(elsewhere.toggleTaskStatus(t.id).ok());
        else
            QVERIFY(elsewhere.updateTask(other).ok());

        f.clock.advanceSecs(advanceSecs);
        QVERIFY(f.store->loadAllData().ok());
        f.store->checkUpcomingTasks();
        QCOMPARE(f.notifier.sent.size(), shownAfter);
    }

    // Same date, time and default clock as in emptyLanguageSpeaksItalian(), where a reminder is
    // sent, so completion is what keeps this one quiet and unrecorded.
    void completedTaskNeverReminds() {
        StoreFixture f;
        const Task t = remindingTask(f, QStringLiteral("2025-03-05"), QStringLiteral("10:00"), std::nullopt,
                                     std::nullopt);
        QVERIFY(f.store->toggleTaskStatus(t.id).ok());
        f.store->checkUpcomingTasks();
        QVERIFY(f.notifier.sent.isEmpty());
        QVERIFY(f.store->notifiedTaskIds().isEmpty());
    }

    // Without permission nothing is shown, and the reminder is not tried again.
    void withoutPermissionRecordedButNotShown() {
        StoreFixture f;
        f.notifier.granted = false;
        const Task t = remindingTask(f, QStringLiteral("2025-03-05"), QStringLiteral("10:00"), std::nullopt,
                                     std::nullopt);
        f.store->checkUpcomingTasks();
        QVERIFY(f.notifier.sent.isEmpty());
        // The key is the task id, an underscore and the offset, 0 here as no reminder is set. It
        // keeps the check quiet after permission is granted, though the clock has not moved.
        QCOMPARE(f.store->notifiedTaskIds(), QSet<QString>{t.id + QStringLiteral("_0")});
        f.notifier.granted = true;
        f.store->checkUpcomingTasks();
        QVERIFY(f.notifier.sent.isEmpty());
    }

    void permissionAtStart_data() {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("requests");
        // Asking would bring the answer "denied", so a result of true with 0 requests shows that
        // no question was put.
        QTest::newRow("already granted: no question") << true << "denied" << true << 0;
        QTest::newRow("asked and granted") << false << "granted" << true << 1;
        QTest::newRow("asked and denied") << false << "denied" << false << 1;
    }

    void permissionAtStart() {
        QFETCH(bool, granted);
        QFETCH(QString, answer);
        QFETCH(bool, expected);
        QFETCH(int, requests);
        StoreFixture f;
        f.notifier.granted = granted;
        f.notifier.answer = answer;
        QCOMPARE(f.store->setupNotificationPermission(), expected);
        QCOMPARE(f.notifier.requests, requests);

        // Without a notifier the result is false, even in the rows where permission had just been
        // granted.
        f.store->setNotifier(nullptr);
        QCOMPARE(f.store->setupNotificationPermission(), false);
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "test_reminders.moc"
