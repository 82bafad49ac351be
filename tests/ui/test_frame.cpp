// Theme colours, the frame's timers and the quick-add form's rules, on the
// real services (temporary VANTREL_HOME, SQLite file, fixed clock).
#include "appframecontroller.h"
#include "appstore.h"
#include "clock.h"
#include "fallbackhost.h"
#include "notifier.h"
#include "quickaddcontroller.h"
#include "quicktestsetup.h"
#include "theme.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

namespace {
// Grants permission and counts what is shown.
class GrantingNotifier final : public Notifier {
public:
    bool isPermissionGranted() override { return true; }
    QString requestPermission() override { return QStringLiteral("granted"); }
    // Keeps one title per notification, so the size of the list is the number shown.
    void notify(const QString &title, const QString &) override { shown.append(title); }
    QStringList shown;
};
}  // namespace

// Each test builds its own controller or form on the services of one shared QuickTestSupport, acts
// through the public setters, and then reads back the stored task, the host's hidden windows or
// the timer flags. The expected dates rest on the fixed clock, whose today is 2025-03-10.
class FrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_support = new QuickTestSupport(this); }
    // QtTest calls this before each test function and each data row, so a task, language or hidden
    // window left by one case does not reach the next.
    void init() { m_support->reset(); }

    void shadesConvertFromOklch_data() {
        QTest::addColumn<QString>("hue");
        QTest::addColumn<int>("shade");
        QTest::addColumn<QString>("hex");
        // Reference values of the palette's published sRGB fallbacks.
        QTest::newRow("indigo-600") << "indigo" << 600 << "#4f39f6";
        QTest::newRow("zinc-900") << "zinc" << 900 << "#18181b";
        QTest::newRow("zinc-950") << "zinc" << 950 << "#09090b";
        QTest::newRow("zinc-50 (achromatic)") << "zinc" << 50 << "#fafafa";
        QTest::newRow("zinc-400") << "zinc" << 400 << "#9f9fa9";
        QTest::newRow("rose-500 (clamped to gamut)") << "rose" << 500 << "#ff2056";
        QTest::newRow("emerald-500") << "emerald" << 500 << "#00bc7d";
        QTest::newRow("amber-500") << "amber" << 500 << "#fe9a00";
        QTest::newRow("white") << "white" << 0 << "#ffffff";
    }
    void shadesConvertFromOklch() {
        QFETCH(QString, hue);
        QFETCH(int, shade);
        QFETCH(QString, hex);
        const QColor c = namedShade(hue, shade);
        QVERIFY(c.isValid());
        // One step of rounding either way is the conversion's own precision.
        const QColor want(hex);
        // Channels are compared as 8-bit integers: for a wanted red of 0x4f, 0x4e to 0x50 pass and
        // 0x51 fails.
        QVERIFY2(std::abs(c.red() - want.red()) <= 1 && std::abs(c.green() - want.green()) <= 1 &&
                     std::abs(c.blue() - want.blue()) <= 1,
                 qPrintable(c.name() + QStringLiteral(" != ") + hex));
    }

    void shadeOpacityAndUnknownNames() {
        // alphaF() returns a float in Qt 6, hence the float literal.
        QCOMPARE(namedShade(QStringLiteral("zinc"), 900, 0.6).alphaF(), 0.6f);
        // An unknown shade or hue gives an invalid colour, which a caller can detect, and not a
        // default such as black.
        QVERIFY(!namedShade(QStringLiteral("zinc"), 123).isValid());
        QVERIFY(!namedShade(QStringLiteral("purple"), 500).isValid());
        Theme theme;
        QVERIFY(theme.dark());  // the windows ask for dark colours
        QSignalSpy spy(&theme, &Theme::darkChanged);
        // Read before the switch, because background() follows the dark flag.
        const QColor darkBackground = theme.background();
        theme.setDark(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(theme.background(), QColor(Qt::white));
        QCOMPARE(darkBackground.name(), QStringLiteral("#09090b"));
    }

    void startChecksRemindersAtOnceAndEvery30s() {
        GrantingNotifier notifier;
        AppStore &store = m_support->store();
        // The store now reports to an object on this function's stack, so the last line has to
        // hand it the host again before that object is gone.
        store.setNotifier(&notifier);
        NewTask due;
        due.title = QStringLiteral("Call the bank");
        due.due_date = QStringLiteral("2025-03-10");
        due.due_time = QStringLiteral("09:00");
        // Zero lead time puts the reminder at the due moment itself, 09:00.
        due.reminder_1 = 0;
        QVERIFY(store.addTask(due).ok());
        m_support->clock().advanceSecs(60);  // one minute after the due moment

        AppFrameController frame(store);
        // Constructing the frame starts no timer and shows nothing; both wait for start().
        QVERIFY(!frame.reminderTimerActive());
        QVERIFY(notifier.shown.isEmpty());
        frame.start();
        // No event loop has run since start(), so this reminder comes from the check inside
        // start() and not from the timer.
        QCOMPARE(notifier.shown.size(), 1);
        QVERIFY(frame.reminderTimerActive());
        frame.start();  // a second start changes nothing
        QCOMPARE(notifier.shown.size(), 1);
        store.setNotifier(&m_support->host());
    }

    void focusTickRunsOnlyWhileTheTimerRuns() {
        AppStore &store = m_support->store();
        AppFrameController frame(store);
        store.startPomodoro();
        QVERIFY2(!frame.focusTickActive(), "no tick before the frame has started");
        // The focus timer is already running at this point, so start() has to look at the current
        // state as well as follow later changes.
        frame.start();
        QVERIFY(frame.focusTickActive());
        const int before = store.pomodoroState().timeLeft;
        // The tick is a real timer that the fixed clock does not drive. The macro runs the event
        // loop and returns as soon as the time left drops, or fails after 2500 ms.
        QTRY_VERIFY_WITH_TIMEOUT(store.pomodoroState().timeLeft < before, 2500);

        store.pausePomodoro();
        QVERIFY(!frame.focusTickActive());
        const int paused = store.pomodoroState().timeLeft;
        // qWait keeps handling events, so a one-second tick that was still alive would fire in
        // this time and lower the value compared below.
        QTest::qWait(1200);
        QCOMPARE(store.pomodoroState().timeLeft, paused);

        store.startPomodoro();
        QVERIFY(frame.focusTickActive());
        store.resetPomodoro();
        QVERIFY(!frame.focusTickActive());
    }

    void quickAddSavesByTheFormRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("title");
        // A QVariant column can hold "no value". An invalid QVariant differs from an empty string,
        // so a task saved with "" as its due date would fail the rows that expect none.
        QTest::addColumn<QVariant>("dueDate");
        QTest::addColumn<QVariant>("dueTime");
        const QVariant none;
        QTest::newRow("plain text: no date, no time") << "Buy milk"
                                                      << ""
                                                      << ""
                                                      << "Buy milk" << none << none;
        // The time is taken out of the title, and a time without a date falls on the clock's
        // today.
        QTest::newRow("time only: due today") << "Standup 15:30"
                                              << ""
                                              << ""
                                              << "Standup" << QVariant("2025-03-10") << QVariant("15:30");
        // The picked date replaces the parsed one, but "tomorrow" still leaves the title.
        QTest::newRow("picked date wins over the text") << "Dentist tomorrow"
                                                        << "2025-04-02"
                                                        << ""
                                                        << "Dentist" << QVariant("2025-04-02") << none;
        // An unfinished date does not block saving; the task is stored as if the field were empty.
        QTest::newRow("half-typed date is no date") << "Report"
                                                    << "2025-04-"
                                                    << ""
                                                    << "Report" << none << none;
        // This one has the full year-month-day form, but February 2025 ends on the 28th, so
        // checking the form alone would let it through.
        QTest::newRow("impossible date is no date") << "Report"
                                                    << "2025-02-30"
                                                    << ""
                                                    << "Report" << none << none;
        // The ignored time must not bring in today's date either, so both values stay empty.
        QTest::newRow("half-typed time is no time") << "Report"
                                                    << ""
                                                    << "9:"
                                                    << "Report" << none << none;
        QTest::newRow("picked time, no date: today")
            << "Report"
            << ""
            << "08:15"
            << "Report" << QVariant("2025-03-10") << QVariant("08:15");
    }
    void quickAddSavesByTheFormRules() {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, title);
        QFETCH(QVariant, dueDate);
        QFETCH(QVariant, dueTime);

        QuickAddController form;
        form.setStore(&m_support->store());
        form.setHost(&m_support->host());
        form.setText(text);
        form.setDate(date);
        form.setTime(time);
        // Counted first, so the check after submit() proves that exactly one task was added.
        const int before = m_support->storedTaskCount();
        QVERIFY(form.submit());
        QCOMPARE(m_support->storedTaskCount(), before + 1);
        const QVariantMap task = m_support->newestTask();
        QCOMPARE(task.value("title").toString(), title);
        QCOMPARE(task.value("due_date"), dueDate);
        QCOMPARE(task.value("due_time"), dueTime);
        // With no project typed or picked, the field is null and not an empty id.
        QVERIFY(task.value("project_id").isNull());
        // Saved: the form is empty again and the window hidden.
        QCOMPARE(form.text(), QString());
        QCOMPARE(form.date(), QString());
        // The whole list is compared, so a second hide or another window's name would fail as
        // well.
        QCOMPARE(m_support->host().hiddenWindows(), QStringList{QStringLiteral("quick-add")});
    }

    void quickAddOptionsReachTheTask() {
        QuickAddController form;
        // No host is set in this test: submit() has to save and return true without one.
        form.setStore(&m_support->store());
        form.setText(QStringLiteral("Water the plants"));
        form.setPriority(3);
        form.setRecurrence(QStringLiteral("custom"));
        form.setIntervalText(QStringLiteral("0"));  // not at least 1: becomes 1
        // The value is corrected as it is set, before any submit.
        QCOMPARE(form.interval(), 1);
        form.setIntervalText(QStringLiteral("3"));
        form.setUntil(QStringLiteral("2025-06-30"));
        form.setReminder(QStringLiteral("30"));
        // Both fields show for the custom recurrence; once the form is back to "none", the until
        // field is hidden again.
        QVERIFY(form.showInterval() && form.showUntil());
        QVERIFY(form.submit());
        const QVariantMap task = m_support->newestTask();
        QCOMPARE(task.value("priority").toInt(), 3);
        QCOMPARE(task.value("recurrence").toString(), QStringLiteral("custom"));
        QCOMPARE(task.value("recurrence_interval").toInt(), 3);
        QCOMPARE(task.value("recurrence_end_date").toString(), QStringLiteral("2025-06-30"));
        // The form holds the reminder as text, while the task stores it as a number. The second
        // reminder stays null because the form was given only one.
        QCOMPARE(task.value("reminder_1").toInt(), 30);
        QVERIFY(task.value("reminder_2").isNull());
        // Everything back to its initial value.
        QCOMPARE(form.priority(), 0);
        QCOMPARE(form.recurrence(), QStringLiteral("none"));
        QCOMPARE(form.interval(), 1);
        QCOMPARE(form.reminder(), QString());
        QVERIFY(!form.showUntil());
    }

    // The window takes the project the text names, and a picked one over it.
    void quickAddTakesTheTypedProject() {
        QuickAddController form;
        form.setStore(&m_support->store());
        // Four parts are read from this text: "every monday" gives weekly, "p2" priority 2,
        // "+WORK" the project id "work" whatever its case, and the rest, "Call the bank", is the
        // title.
        form.setText(QStringLiteral("Call the bank every monday p2 +WORK"));
        QCOMPARE(form.parsedProject(), QStringLiteral("work"));
        QVERIFY(form.hasPreview());
        QVERIFY(form.submit());
        QVariantMap task = m_support->newestTask();
        QCOMPARE(task.value("title").toString(), QStringLiteral("Call the bank"));
        QCOMPARE(task.value("project_id").toString(), QStringLiteral("work"));
        QCOMPARE(task.value("priority").toInt(), 2);
        QCOMPARE(task.value("recurrence").toString(), QStringLiteral("weekly"));

        // The same form is used again after a save, so this also shows that submit() leaves it
        // ready for the next task.
        form.setText(QStringLiteral("Buy bread +work"));
        form.setProject(QStringLiteral("shopping"));
        // The list opens with an entry whose value is empty, the same value project() has when
        // nothing is picked.
        QCOMPARE(form.projectOptions().first().toMap().value("value").toString(), QString());
        QVERIFY(form.submit());
        task = m_support->newestTask();
        // "+work" is removed from the title even though the picked project overrules it.
        QCOMPARE(task.value("title").toString(), QStringLiteral("Buy bread"));
        QCOMPARE(task.value("project_id").toString(), QStringLiteral("shopping"));
        QCOMPARE(form.project(), QString());
    }

    void quickAddKeepsTheTextWhenTheStoreRefuses() {
        QuickAddController form;
        form.setStore(&m_support->store());
        form.setHost(&m_support->host());
        form.setText(QStringLiteral("Pay rent"));
        const int before = m_support->taskCount();
        // From here the store cannot write, so submit() has to return false and leave the form as
        // it was.
        m_support->setDatabaseReadOnly(true);
        QVERIFY(!form.submit());
        // Writable again before the comparisons, since a failed one leaves the function at once.
        m_support->setDatabaseReadOnly(false);
        QCOMPARE(form.text(), QStringLiteral("Pay rent"));
        QCOMPARE(m_support->taskCount(), before);
        // The window stays open, so the kept text is still in front of the user.
        QVERIFY(m_support->host().hiddenWindows().isEmpty());
        // Blank text saves nothing at all.
        form.setText(QStringLiteral("   "));
        QVERIFY(!form.canSave());
        QVERIFY(!form.submit());
    }

    void quickAddPreviewFollowsTextAndLanguage() {
        QuickAddController form;
        form.setStore(&m_support->store());
        // With today at 2025-03-10, "tomorrow" is 11 March and "at 10" becomes 10:00.
        form.setText(QStringLiteral("Call the dentist tomorrow at 10"));
        QVERIFY(form.hasPreview());
        QCOMPARE(form.previewTime(), QStringLiteral("10:00"));
        // Only parts of the date are checked, because its layout depends on the language; the
        // second argument prints the real text on failure.
        QVERIFY2(form.previewDate().contains(QStringLiteral("11")), qPrintable(form.previewDate()));
        QVERIFY2(form.previewDate().contains(QStringLiteral("Mar")), qPrintable(form.previewDate()));
        // The text is not set again, so the preview has to pick up the new language by itself:
        // "Mar" turns into "März".
        m_support->store().setLanguage(QStringLiteral("de"));
        QVERIFY2(form.previewDate().contains(QStringLiteral("März")), qPrintable(form.previewDate()));
        form.setText(QStringLiteral("Buy milk"));
        // Text with nothing to recognise has no preview, and the earlier date must not linger.
        QVERIFY(!form.hasPreview());
        QCOMPARE(form.previewDate(), QString());
    }

private:
    // Null until initTestCase() runs; the test object is its parent and deletes it.
    QuickTestSupport *m_support = nullptr;
};

// Creates the application object before the tests run; the timers and the waiting macros need it.
QTEST_MAIN(FrameTest)
#include "test_frame.moc"
