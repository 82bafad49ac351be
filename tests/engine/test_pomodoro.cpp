/*
 * Drives the store's focus timer by calling its tick directly, one call per second of timer time,
 * so whole intervals run without waiting. Most cases are rows whose short script is carried out by
 * run(); afterwards the timer state and the task's count are compared, in memory and in the
 * database. The remaining tests cover the sync trigger, a failing write, and the signal and map
 * meant for QML. Each test case builds its own StoreFixture, so no timer state or record carries
 * over.
 */
#include "sqliterecordstore.h"
#include "storefixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

class TestPomodoro : public QObject {
    Q_OBJECT

    // Runs a script of steps separated by blanks: "start", "start:T" (with the
    // task), "start:X" (with a task that does not exist), "pause", "reset",
    // "mode:<mode>", "tick" or "tick*<n>", "delete" (removes the task).
    static void run(StoreFixture &f, const QString &taskId, const QString &script) {
        // Empty parts are skipped, so a blank script runs no step at all. QVERIFY and QFAIL below
        // return from this helper only: the test is marked as failed, but transitions() still goes
        // on to its comparisons.
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The start forms are compared whole, so a misspelt one such as start:Y ends in QFAIL
            // instead of passing as a plain start.
            if (step == QLatin1String("start"))
                f.store->startPomodoro();
            else if (step == QLatin1String("start:T"))
                f.store->startPomodoro(taskId);
            else if (step == QLatin1String("start:X"))
                f.store->startPomodoro(QStringLiteral("gone"));
            else if (step == QLatin1String("pause"))
                f.store->pausePomodoro();
            else if (step == QLatin1String("reset"))
                f.store->resetPomodoro();
            else if (step.startsWith(QLatin1String("mode:")))
                f.store->setPomodoroMode(step.mid(5));
            else if (step == QLatin1String("delete"))
                QVERIFY(f.store->deleteTask(taskId).ok());
            else if (step.startsWith(QLatin1String("tick"))) {
                // For tick*1499 the part after the star is the count; a bare tick means one. A
                // count that is not a number converts to 0 and would silently run no ticks.
                const int n = step.contains(QLatin1Char('*')) ? step.section(QLatin1Char('*'), 1).toInt() : 1;
                for (int i = 0; i < n; ++i) f.store->tickPomodoro();
            } else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private Q_SLOTS:
    void transitions_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        // Both durations are in seconds: 1500 for work, 300 for a short break, 900 for a long one.
        QTest::addColumn<int>("timeLeft");
        QTest::addColumn<int>("total");
        // Tells only whether the timer holds a task id, not whether that task exists.
        QTest::addColumn<bool>("associated");
        QTest::addColumn<int>("count");  // the task's pomodoro_count afterwards

        QTest::newRow("initial") << ""
                                 << "work"
                                 << "idle" << 1500 << 1500 << false << 0;
        QTest::newRow("idle ignores ticks") << "tick*5"
                                            << "work"
                                            << "idle" << 1500 << 1500 << false << 0;
        QTest::newRow("one second") << "start tick"
                                    << "work"
                                    << "running" << 1499 << 1500 << false << 0;
        // After 1499 of 1500 ticks one second remains and the timer still runs. The next tick
        // changes the mode in the same call, so callers do not see a work interval standing at 0.
        QTest::newRow("last second shown is 1") << "start tick*1499"
                                                << "work"
                                                << "running" << 1 << 1500 << false << 0;
        // The break is set up at full length but left idle; it has to be started separately. The
        // task stays associated, ready for the next work interval.
        QTest::newRow("work with task ends: credited, short break") << "start:T tick*1500"
                                                                    << "shortBreak"
                                                                    << "idle" << 300 << 300 << true << 1;
        QTest::newRow("work without task ends uncounted") << "start tick*1500"
                                                          << "shortBreak"
                                                          << "idle" << 300 << 300 << false << 0;
        // The ticks add up to 1500, so the interval ends normally although its task is gone. The
        // stale id remains in the timer state, and -1 skips the count check because there is no
        // task left to look up.
        QTest::newRow("task deleted meanwhile: nothing counted") << "start:T tick*10 delete tick*1490"
                                                                 << "shortBreak"
                                                                 << "idle" << 300 << 300 << true << -1;
        // The id matches no record, so the fixture's own task must stay at 0.
        QTest::newRow("unknown task: nothing counted") << "start:X tick*1500"
                                                       << "shortBreak"
                                                       << "idle" << 300 << 300 << true << 0;
        QTest::newRow("short break ends in work") << "mode:shortBreak start tick*300"
                                                  << "work"
                                                  << "idle" << 1500 << 1500 << false << 0;
        QTest::newRow("long break ends in work") << "mode:longBreak start tick*900"
                                                 << "work"
                                                 << "idle" << 1500 << 1500 << false << 0;
        // Five work intervals with four breaks between them: the timer does not move to a long
        // break by itself. Only the first start names the task, yet all five are credited, since
        // the association outlives each change of mode.
        QTest::newRow("fifth interval is still a short break")
            << "start:T tick*1500 start tick*300 start tick*1500 start tick*300 start tick*1500 start "
               "tick*300 "
               "start tick*1500 start tick*300 start tick*1500"
            << "shortBreak"
            << "idle" << 300 << 300 << true << 5;
        // The ten ticks after the pause have no effect: 1500 - 10 = 1490.
        QTest::newRow("pause keeps time and task") << "start:T tick*10 pause tick*10"
                                                   << "work"
                                                   << "paused" << 1490 << 1500 << true << 0;
        QTest::newRow("start again goes on") << "start:T tick*10 pause start tick"
                                             << "work"
                                             << "running" << 1489 << 1500 << true << 0;
        QTest::newRow("start without task keeps the association") << "start:T pause start"
                                                                  << "work"
                                                                  << "running" << 1500 << 1500 << true << 0;
        // Reset restores the full length and stops the timer but does not drop the task.
        QTest::newRow("reset while running") << "start:T tick*100 reset"
                                             << "work"
                                             << "idle" << 1500 << 1500 << true << 0;
        // Choosing the current mode again is not ignored: the 270 seconds left go back to 300 and
        // the timer stops.
        QTest::newRow("same mode again while running") << "mode:shortBreak start tick*30 mode:shortBreak"
                                                       << "shortBreak"
                                                       << "idle" << 300 << 300 << false << 0;
        // The mode is stored as given, without a check; any name other than the known ones falls
        // through to 900 seconds.
        QTest::newRow("unknown mode gets the long length") << "mode:nap"
                                                           << "nap"
                                                           << "idle" << 900 << 900 << false << 0;
        // The break's end credits nothing but keeps the task, so the work interval started without
        // an id is the one that counts.
        QTest::newRow("task picked during a break is credited after the next work")
            << "mode:shortBreak start:T tick*300 start tick*1500"
            << "shortBreak"
            << "idle" << 300 << 300 << true << 1;
        QTest::newRow("break end credits nothing") << "mode:shortBreak start:T tick*300"
                                                   << "work"
                                                   << "idle" << 1500 << 1500 << true << 0;
    }

    void transitions() {
        QFETCH(QString, script);
        QFETCH(QString, mode);
        QFETCH(QString, status);
        QFETCH(int, timeLeft);
        QFETCH(int, total);
        QFETCH(bool, associated);
        QFETCH(int, count);

        StoreFixture f;
        const Task task = f.addTask(QStringLiteral("Essay"));
        run(f, task.id, script);
        // A reference into the store, taken after the script has run.
        const PomodoroState &p = f.store->pomodoroState();
        QCOMPARE(p.mode, mode);
        QCOMPARE(p.status, status);
        QCOMPARE(p.timeLeft, timeLeft);
        QCOMPARE(p.totalDuration, total);
        QCOMPARE(p.associatedTaskId.has_value(), associated);
        if (count >= 0) {
            QCOMPARE(f.store->findTask(task.id)->pomodoro_count, count);
            // A second store on the same database reads what was really written, so a count kept
            // only in memory would be caught.
            SqliteRecordStore reader(f.db);
            QCOMPARE(reader.getTasks().value().first().pomodoro_count, count);
        }
    }

    void creditFollowsTheSyncRule() {
        StoreFixture f;
        const Task task = f.addTask(QStringLiteral("Essay"));
        int syncCalls = 0;
        // Installed after the task is added, so the fixture's own write is not counted.
        f.store->setSyncTrigger([&] { ++syncCalls; });
        f.store->setUser({{QStringLiteral("id"), QStringLiteral("u")}});
        f.store->startPomodoro(task.id);
        for (int i = 0; i < 1499; ++i) f.store->tickPomodoro();
        QCOMPARE(syncCalls, 0);  // ticks are not record actions
        f.store->tickPomodoro();
        // The 1500th tick credits the task, which is a change to a record, and asks for exactly
        // one sync.
        QCOMPARE(syncCalls, 1);
    }

    // The count is not held back by its write.
    void creditSurvivesFailedWrite() {
        StoreFixture f;
        const Task task = f.addTask(QStringLiteral("Essay"));
        // Has to follow addTask, since the task itself must reach the database for the later read
        // to find it.
        f.failAllWrites();
        f.store->setPomodoroMode(QStringLiteral("work"));
        f.store->startPomodoro(task.id);
        for (int i = 0; i < 1500; ++i) f.store->tickPomodoro();
        QCOMPARE(f.store->findTask(task.id)->pomodoro_count, 1);
        SqliteRecordStore reader(f.db);
        // The stored record still shows 0 while the store already shows 1: the failed write
        // neither undoes nor delays the credit.
        QCOMPARE(reader.getTasks().value().first().pomodoro_count, 0);
    }

    void mapForQml() {
        StoreFixture f;
        // The spy is connected before the first call, so both expected signals, one for the start
        // and one for the first pause, are recorded.
        QSignalSpy changed(f.store.get(), &AppStore::pomodoroChanged);
        f.store->startPomodoro(QStringLiteral("abc"));
        f.store->pausePomodoro();
        f.store->pausePomodoro();  // no change, no signal
        QCOMPARE(changed.count(), 2);
        const QVariantMap m = f.store->pomodoroMap();
        QCOMPARE(m.value(QStringLiteral("status")).toString(), QStringLiteral("paused"));
        QCOMPARE(m.value(QStringLiteral("associatedTaskId")).toString(), QStringLiteral("abc"));
        // No tick has run, so the full work length is still there.
        QCOMPARE(m.value(QStringLiteral("timeLeft")).toInt(), 1500);
    }
};

QTEST_GUILESS_MAIN(TestPomodoro)
#include "test_pomodoro.moc"
