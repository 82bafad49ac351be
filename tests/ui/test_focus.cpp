// The focus timer screen's derived values and its task card.
#include "catalogue.h"
#include "focustimermodel.h"
#include "test_sidebar_fixture.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::testing;

// Checks the focus screen's free functions against fixed tables, then drives a FocusTimerModel
// bound to the fixture's store. QtTest runs each slot that has a _data partner once per row, and
// QFETCH picks the row's values by column name. The last test changes state through the store and
// through the model in turn, and reads the model after each change without any refresh call.
class TestFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timeText_data();
    void timeText();
    void ring();
    void statusWord_data();
    void statusWord();
    void taskCardFollowsTheAssociation();
};

void TestFocus::timeText_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("work") << 1500 << "25:00";
    QTest::newRow("under a minute") << 59 << "00:59";
    QTest::newRow("long break") << 900 << "15:00";
    QTest::newRow("last second") << 1 << "00:01";
    // Minutes do not roll over into hours: 3725 = 62 * 60 + 5, so the text is "62:05".
    QTest::newRow("over an hour") << 3725 << "62:05";
}

void TestFocus::timeText() {
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    QCOMPARE(focusTimeText(seconds), expected);
}

void TestFocus::ring() {
    const double c = focusRingCircumference();
    // The literal is rounded to seven decimals, so it needs this absolute tolerance; QCOMPARE on
    // doubles would be too strict.
    QVERIFY(qAbs(c - 565.4866776) < 1e-6);
    QCOMPARE(focusDashOffset(1500, 1500), 0.0);   // full interval: closed ring
    QCOMPARE(focusDashOffset(750, 1500), c / 2);  // half way: half the ring
    QCOMPARE(focusDashOffset(0, 300), c);
}

void TestFocus::statusWord_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("key");
    QTest::newRow("focusing") << "running"
                              << "work"
                              << "pomodoro_status_focusing";
    QTest::newRow("short break") << "running"
                                 << "shortBreak"
                                 << "pomodoro_status_break";
    QTest::newRow("long break") << "running"
                                << "longBreak"
                                << "pomodoro_status_break";
    QTest::newRow("paused") << "paused"
                            << "work"
                            << "pomodoro_status_paused";
    // The mode is a break on purpose: a lookup that tested the mode before the status would answer
    // with the break key here.
    QTest::newRow("idle") << "idle"
                          << "shortBreak"
                          << "pomodoro_status_ready";
}

void TestFocus::statusWord() {
    QFETCH(QString, status);
    QFETCH(QString, mode);
    QFETCH(QString, key);
    QCOMPARE(focusStatusKey(status, mode), key);
}

void TestFocus::taskCardFollowsTheAssociation() {
    ScreenFixture f;
    FocusTimerModel timer;
    timer.setStore(&f.store);
    QVERIFY(!timer.hasTask());
    QCOMPARE(timer.timeText(), QStringLiteral("25:00"));
    QCOMPARE(timer.dashOffset(), 0.0);

    Task t = f.task(QStringLiteral("Deep work"));
    // Starting with a task id both runs the timer and links the task to it.
    f.store.startPomodoro(t.id);
    QVERIFY(timer.running());
    QVERIFY(timer.hasTask());
    QCOMPARE(timer.taskTitle(), QStringLiteral("Deep work"));

    // Pause and start again from the screen: the task stays.
    timer.startOrPause();
    QCOMPARE(f.store.pomodoroState().status, QStringLiteral("paused"));
    timer.startOrPause();
    QVERIFY(timer.running());
    QCOMPARE(timer.taskTitle(), QStringLiteral("Deep work"));

    // A work interval run to its end counts for the task.
    for (int i = 0; i < 1500; ++i) f.store.tickPomodoro();
    // 1500 ticks use up the 25:00 exactly, and the last one switches to the break.
    QCOMPARE(timer.mode(), QStringLiteral("shortBreak"));
    QCOMPARE(timer.timeText(), QStringLiteral("05:00"));
    QCOMPARE(timer.taskPomodoroCount(), 1);
    // The break waits to be started, so the word is the ready one, looked up in the store's own
    // language.
    QCOMPARE(timer.statusWord(), translate(QStringLiteral("pomodoro_status_ready"), f.store.language()));

    // Deleting the linked task must empty the card too.
    QVERIFY(f.store.deleteTask(t.id).ok());
    QVERIFY(!timer.hasTask());
}

QTEST_GUILESS_MAIN(TestFocus)
#include "test_focus.moc"
